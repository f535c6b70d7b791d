// The decode driver: checks the record, lends the stages their working
// set, runs them in order and turns their outcome into one result code.
#include <cstdint>

#include "pipeline/decode_pipeline.h"
#include "bzdecode.h"
#include "core/grey_view.h"
#include "core/limits.h"
#include "core/memory.h"
#include "sampling/symbol_layout.h"

extern "C" BZ_API int BZ_CALL BzPDF417Decode(BzBarImage* record) {
    if (record == nullptr || record->image == nullptr) return BzErrNoImage;
    const int32_t width = record->width;
    if (width <= 0) return BzErrImageSize;
    const int32_t height = record->height;
    if (height <= 0) return BzErrImageSize;
    // Pixel indices inside the stages are 32-bit.
    const int64_t pixelCount = static_cast<int64_t>(width) * height;
    if (pixelCount > INT32_MAX) return BzErrImageSize;

    // The working set: the image copy first, then the three arrays, all
    // released when the call returns, whatever the path.
    bz::ScratchArray<uint8_t> imageCopy(static_cast<size_t>(pixelCount));
    if (!imageCopy) return BzErrMemory;
    bz::ScratchArray<int32_t> patternMatrix(bz::kWorkArrayCapacity);
    bz::ScratchArray<uint32_t> codewords(bz::kWorkArrayCapacity);
    bz::ScratchArray<uint32_t> corrected(bz::kWorkArrayCapacity);
    if (!patternMatrix || !codewords || !corrected) return BzErrMemory;

    // The stages overwrite their picture; the host's pixels stay as they
    // are. The levelling reads them and writes the levelled picture into
    // the copy, so the copy needs no pass of its own and the turn no
    // working picture.
    const bz::GreyView hostPicture{record->image, width, height};
    const bz::GreyImage picture{imageCopy.get(), width, height};

    // Filled by the stages; sampling sets all but ecCount.
    bz::SymbolLayout layout;
    if (bz::SampleSymbol(hostPicture, picture, &layout, patternMatrix.get()) != bz::Status::Ok)
        return BzNotDecoded;
    // The record is written only when this succeeds.
    if (bz::DecodeSampledSymbol(&layout, patternMatrix.get(), codewords.get(), corrected.get(),
                                bz::SequenceOutput{record->data, &record->dataLength}) != bz::Status::Ok)
        return BzNotDecoded;
    return BzOk;
}
