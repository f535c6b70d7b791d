// The public entry points: argument checks, the time budget, the paths in
// order, and the conversion of what they read into ReadResult. Allocation
// failures inside the engine surface as std::bad_alloc and are reported
// as OutOfMemory; nothing is thrown across the API. The budget starts as
// the call does, before any copy of the picture.
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "bzreader.h"
#include "reader/budget.h"
#include "reader/c_read.h"
#include "reader/engine.h"

namespace bzreader {

namespace {

bool ValidPicture(const GreyView& picture) {
    if (picture.data == nullptr || picture.width <= 0 || picture.height <= 0) return false;
    if (picture.stride != 0 && picture.stride < picture.width) return false;
    // Pixel indices inside the stages are 32-bit.
    return static_cast<int64_t>(picture.width) * picture.height <= INT32_MAX;
}

ReadResult Failure(Status status) {
    ReadResult result;
    result.status = status;
    return result;
}

// The host's picture as the stages see it, rows with their padding: the
// engine reads it in place through row(), never writes to it (the
// decoder's stages, which do, work on a copy of their own), and a copy of
// 20000 x 20000 pixels would take half a second before the time budget
// could start.
bz::GreyView StageView(const GreyView& picture) {
    return bz::GreyView{picture.data, picture.width, picture.height, picture.stride};
}

}  // namespace

std::vector<ReadResult> ReadAll(const GreyView& picture, const ReadOptions& options,
                                Status* status) {
    const bz::engine::Budget budget(options.timeBudgetMs);
    std::vector<ReadResult> results;
    Status ended = Status::NotFound;
    if (!ValidPicture(picture)) {
        ended = Status::InvalidArgument;
    } else if (!bz::engine::ValidOptions(options)) {
        ended = Status::InvalidOption;
    } else {
        try {
            bz::engine::ReadOutcome outcome;
            results = bz::engine::ReadSymbols(StageView(picture), options, budget, &outcome);
            ended = !results.empty() ? Status::Ok : outcome.timedOut ? Status::TimedOut : Status::NotFound;
        } catch (const std::bad_alloc&) {
            results.clear();
            ended = Status::OutOfMemory;
        }
    }
    if (status != nullptr) *status = ended;
    return results;
}

std::vector<ReadResult> ReadAll(const GreyView& picture, const ReadOptions& options) {
    return ReadAll(picture, options, nullptr);
}

ReadResult Read(const GreyView& picture, const ReadOptions& options) {
    ReadOptions one = options;
    // Checked as given: a caller's maxSymbols of 0 is a mistake here too.
    if (one.maxSymbols >= 1) one.maxSymbols = 1;
    Status status = Status::NotFound;
    std::vector<ReadResult> found = ReadAll(picture, one, &status);
    if (!found.empty()) return std::move(found.front());
    return Failure(status);
}

bool FillCResult(const ReadResult& read, BzrResult* result) {
    std::memset(result, 0, sizeof *result);
    result->status = BzrOk;
    result->macroSegmentIndex = -1;
    result->ecLevel = -1;
    // One byte more than the payload, so that the bytes can also be used
    // as a zero-terminated string.
    result->payload = static_cast<unsigned char*>(std::malloc(read.payload.size() + 1));
    if (result->payload == nullptr) {
        result->status = BzrOutOfMemory;
        return false;
    }
    if (!read.payload.empty()) std::memcpy(result->payload, read.payload.data(), read.payload.size());
    result->payload[read.payload.size()] = 0;
    result->payloadLength = read.payload.size();
    for (int i = 0; i < 4; ++i) {
        result->corners[2 * i] = read.corners[i].x;
        result->corners[2 * i + 1] = read.corners[i].y;
    }
    result->rows = read.rows;
    result->dataColumns = read.dataColumns;
    result->ecLevel = read.ecLevel;
    result->codewordsCorrected = read.codewordsCorrected;
    result->erasures = read.erasures;
    result->path = read.path == bzreader::ReadPath::Decoder ? 0 : read.mirrored ? 2 : 1;
    result->macroSegmentIndex = read.macro.present ? read.macro.segmentIndex : -1;
    result->macroLastSegment = read.macro.lastSegment ? 1 : 0;
    return true;
}

int32_t ReadForC(const unsigned char* data, int32_t width, int32_t height, int32_t stride, int32_t effort,
                 double timeBudgetMs, BzrResult* result, ReadResult* engineResult) {
    if (result == nullptr) return BzrInvalidArgument;
    std::memset(result, 0, sizeof *result);
    result->macroSegmentIndex = -1;
    result->ecLevel = -1;
    bzreader::GreyView picture;
    picture.data = data;
    picture.width = width;
    picture.height = height;
    picture.stride = stride;
    bzreader::ReadOptions options;
    // An effort other than 0, 1 or 2 is refused as the engine refuses a
    // budget that is negative or not finite.
    if (effort < 0 || effort > 2) {
        result->status = BzrInvalidOption;
        return result->status;
    }
    options.effort = effort == 0   ? bzreader::Effort::Fast
                     : effort == 1 ? bzreader::Effort::Normal
                                   : bzreader::Effort::Thorough;
    options.timeBudgetMs = timeBudgetMs;
    *engineResult = bzreader::Read(picture, options);
    // The C codes follow the C++ status values one for one.
    result->status = static_cast<int32_t>(engineResult->status);
    if (engineResult->status != bzreader::Status::Ok) return result->status;
    if (!FillCResult(*engineResult, result)) result->status = BzrOutOfMemory;
    return result->status;
}

}  // namespace bzreader

extern "C" {

BZR_API int32_t BZR_CALL BzrRead(const unsigned char* data, int32_t width, int32_t height,
                                 int32_t stride, int32_t effort, double timeBudgetMs,
                                 BzrResult* result) {
    bzreader::ReadResult read;
    return bzreader::ReadForC(data, width, height, stride, effort, timeBudgetMs, result, &read);
}

BZR_API void BZR_CALL BzrFreeResult(BzrResult* result) {
    if (result == nullptr) return;
    std::free(result->payload);
    std::memset(result, 0, sizeof *result);
    result->macroSegmentIndex = -1;
    result->ecLevel = -1;
}

}  // extern "C"
