// The reader engine's order: the decoder's own path first (exact and fast
// where it reads), then the engine's locator, grid sampler, correction and
// payload, on both polarities.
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
