#include "reader/engine.h"

#include <cmath>

#include "reader/read_session.h"

namespace bz {
namespace engine {

bool ValidOptions(const bzreader::ReadOptions& options) {
    const bool effort = options.effort == bzreader::Effort::Fast ||
                        options.effort == bzreader::Effort::Normal ||
                        options.effort == bzreader::Effort::Thorough;
    return effort && std::isfinite(options.timeBudgetMs) && options.timeBudgetMs >= 0.0 &&
           options.maxSymbols >= 1 && options.formats != 0 &&
           (options.formats & ~bzreader::kAllFormats) == 0;
}

std::vector<bzreader::ReadResult> ReadSymbols(GreyView picture,
                                              const bzreader::ReadOptions& options,
                                              const Budget& budget, ReadOutcome* outcome) {
    ReadSession session(picture, options, budget);
    return session.Run(outcome);
}

}  // namespace engine
}  // namespace bz
