// The reader engine's order: a coarse scan of the engine's locator that
// serves both polarities (cheap, and it finds most symbols); where nothing
// was read, the frames whose row indicators count the rows from the
// outline's bottom read once more as mirrored symbols' (seen from behind);
// then per polarity, where the coarse scan saw guard patterns it did not
// read, the decoder's own stages and the full scan; when nothing was read,
// a coarse look at the picture at twice its size (modules under about 1.6
// pixels). Each frame goes through the grid sampler, correction and
// payload. Stages that cannot stop half-way begin only where the time
// budget affords them.
#ifndef BZDECODE_READER_ENGINE_H
#define BZDECODE_READER_ENGINE_H

#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"

namespace bz {
namespace engine {

struct ReadOutcome {
    bool timedOut = false;
};

// Every symbol read from picture (packed rows), at most
// options.maxSymbols, first read first. Never reports bytes that the
// correction's margin and the length descriptor do not vouch for.
std::vector<bzreader::ReadResult> ReadSymbols(GreyView picture,
                                              const bzreader::ReadOptions& options,
                                              ReadOutcome* outcome = nullptr);

}  // namespace engine
}  // namespace bz

#endif
