// BzrReadAll: every symbol of a picture through the C API, each with its
// result, control block, format and place, in one malloc'd array that
// BzrFreeSymbols releases. An allocation failure anywhere gives
// BzrOutOfMemory with nothing handed out.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "bzreader.h"
#include "reader/c_read.h"

namespace bzreader {
namespace {

// The engine's options from the caller's, or false where one is out of its
// range; the engine checks the budget itself.
bool OptionsOf(const BzrOptions* given, ReadOptions* options) {
    BzrOptions c{};
    c.effort = 1;
    if (given != nullptr) c = *given;
    if (c.effort < 0 || c.effort > 2 || c.maxSymbols < 0 || (c.formats & ~BZR_ALL_FORMATS) != 0)
        return false;
    options->effort = c.effort == 0 ? Effort::Fast : c.effort == 1 ? Effort::Normal : Effort::Thorough;
    options->timeBudgetMs = c.timeBudgetMs;
    // "All" is as many as a picture can hold and more.
    options->maxSymbols = c.maxSymbols == 0 ? std::numeric_limits<int32_t>::max() : c.maxSymbols;
    options->formats = c.formats == 0 ? kAllFormats : c.formats;
    return true;
}

void EmptySymbol(BzrSymbol* symbol) {
    std::memset(symbol, 0, sizeof *symbol);
    symbol->result.ecLevel = -1;
    symbol->result.macroSegmentIndex = -1;
    FillCMacro(Macro(), &symbol->macro);
}

// The C array of what was read; false (nothing handed out) when memory
// runs out.
bool FillSymbols(const std::vector<ReadResult>& read, BzrSymbol** symbols, size_t* count) {
    BzrSymbol* out = static_cast<BzrSymbol*>(std::calloc(read.size(), sizeof(BzrSymbol)));
    if (out == nullptr) return false;
    for (size_t k = 0; k < read.size(); ++k) EmptySymbol(&out[k]);
    for (size_t k = 0; k < read.size(); ++k) {
        BzrSymbol& symbol = out[k];
        if (!FillCResult(read[k], &symbol.result) || !FillCMacro(read[k].macro, &symbol.macro)) {
            BzrFreeSymbols(out, read.size());
            return false;
        }
        symbol.format = static_cast<int32_t>(read[k].format);
        symbol.mirrored = read[k].mirrored ? 1 : 0;
        symbol.index = static_cast<int32_t>(k);
    }
    *symbols = out;
    *count = read.size();
    return true;
}

int32_t ReadAllForC(const unsigned char* data, int32_t width, int32_t height, int32_t stride,
                    const BzrOptions* given, BzrSymbol** symbols, size_t* count) {
    ReadOptions options;
    if (!OptionsOf(given, &options)) return BzrInvalidOption;
    GreyView picture;
    picture.data = data;
    picture.width = width;
    picture.height = height;
    picture.stride = stride;
    Status status = Status::NotFound;
    const std::vector<ReadResult> read = ReadAll(picture, options, &status);
    if (status != Status::Ok || read.empty()) return static_cast<int32_t>(status);
    return FillSymbols(read, symbols, count) ? BzrOk : BzrOutOfMemory;
}

}  // namespace
}  // namespace bzreader

extern "C" {

BZR_API int32_t BZR_CALL BzrReadAll(const unsigned char* data, int32_t width, int32_t height,
                                    int32_t stride, const BzrOptions* options, BzrSymbol** symbols,
                                    size_t* count) {
    if (symbols == nullptr || count == nullptr) return BzrInvalidArgument;
    *symbols = nullptr;
    *count = 0;
    try {
        return bzreader::ReadAllForC(data, width, height, stride, options, symbols, count);
    } catch (const std::bad_alloc&) {
        return BzrOutOfMemory;
    }
}

BZR_API void BZR_CALL BzrFreeSymbols(BzrSymbol* symbols, size_t count) {
    if (symbols == nullptr) return;
    for (size_t k = 0; k < count; ++k) {
        BzrFreeResult(&symbols[k].result);
        BzrFreeMacro(&symbols[k].macro);
    }
    std::free(symbols);
}

}  // extern "C"
