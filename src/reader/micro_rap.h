// MicroPDF417's row address patterns read from measured element widths,
// and which rows of which version a read pattern can stand for.
#ifndef BZDECODE_READER_MICRO_RAP_H
#define BZDECODE_READER_MICRO_RAP_H

#include <cstdint>

#include "core/micro_facts.h"

namespace bz {
namespace engine {

// Which of the two sets a row address pattern belongs to.
enum class RapSet : uint8_t { Side, Centre };

// The pattern (1 ... 52) of six element widths (bar, space, ... space) in
// any unit, scaled to 10 modules and rounded with the total kept; 0 when
// the widths are no pattern of the set (an element under half a module or
// wider than the set allows).
int32_t RapFromWidths(const double widths[kRapElements], RapSet set);

// The row of version v whose pattern at that place is `rap` (1 ... 52);
// -1 when no row of v has it. place: 0 left, 1 centre, 2 right.
int32_t RowOfRap(const MicroVersion& v, int32_t place, int32_t rap);

}  // namespace engine
}  // namespace bz

#endif
