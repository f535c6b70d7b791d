// The reader engine's entry: one read of a picture within a budget, and
// what the read tells about its steps. The steps and their order are
// ReadSession's (reader/read_session.h): a coarse scan serving both
// polarities, mirrored frames, more directions, the decoder's own stages
// and the full scan, the look at twice the size. Stages that cannot stop
// half-way begin only where the time budget affords them.
#ifndef BZDECODE_READER_ENGINE_H
#define BZDECODE_READER_ENGINE_H

#include <cstdint>
#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/budget.h"
#include "reader/read_outcome.h"

namespace bz {
namespace engine {

// Every symbol read from picture (packed rows), at most
// options.maxSymbols, first read first, within `budget` (options'
// timeBudgetMs is not looked at: the caller made the budget from it, on
// the clock it chose). Never reports bytes that the correction's margin
// and the length descriptor do not vouch for. options must be valid (see
// ValidOptions).
std::vector<bzreader::ReadResult> ReadSymbols(GreyView picture,
                                              const bzreader::ReadOptions& options,
                                              const Budget& budget,
                                              ReadOutcome* outcome = nullptr);

// Whether options are ones the engine takes: an effort of the enum, a
// time budget finite and not negative, at most Budget::kMaxMilliseconds,
// at least one symbol wanted, and a set of formats neither empty nor
// with a bit outside kAllFormats.
bool ValidOptions(const bzreader::ReadOptions& options);

}  // namespace engine
}  // namespace bz

#endif
