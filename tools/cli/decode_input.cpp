#include "decode_input.h"

#include <chrono>
#include <cstdint>

#include "bzdecode.h"
#include "bzreader.h"
#include "picture_input.h"
#include "result_codes.h"

namespace bzcli {

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The engine on the loaded grey picture; its results are kept as they are.
void ReadWithEngine(const BzBarImage& record, double timeBudgetMs, int32_t maxSymbols, bzreader::Effort effort,
                    FileOutcome* outcome) {
    bzreader::GreyView view;
    view.data = record.image;
    view.width = record.width;
    view.height = record.height;
    view.stride = record.width;
    bzreader::ReadOptions options;
    options.effort = effort;
    options.timeBudgetMs =
        timeBudgetMs >= 0.0 ? timeBudgetMs : bzreader::DefaultTimeBudgetMs(view.width, view.height);
    // The engine takes a count of at least 1; "every symbol" is as many as
    // a count can say.
    options.maxSymbols = maxSymbols > 0 ? maxSymbols : INT32_MAX;
    const auto start = std::chrono::steady_clock::now();
    bzreader::Status status = bzreader::Status::NotFound;
    outcome->symbols = bzreader::ReadAll(view, options, &status);
    outcome->milliseconds = MillisecondsSince(start);
    outcome->decodeRan = true;
    outcome->result = status == bzreader::Status::Ok                ? BzOk
                      : status == bzreader::Status::OutOfMemory     ? BzErrMemory
                      : status == bzreader::Status::InvalidArgument ? BzErrImageSize
                      : status == bzreader::Status::TimedOut        ? kTimedOut
                                                                    : BzNotDecoded;
}

void ReadWithDecoder(BzBarImage* record, std::mutex* decoderLock, FileOutcome* outcome) {
    const auto start = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> hold(*decoderLock);
        outcome->result = BzPDF417Decode(record);
    }
    outcome->milliseconds = MillisecondsSince(start);
    outcome->decodeRan = true;
    if (outcome->result != BzOk) return;
    // Never trust a length beyond the record's own buffer.
    int32_t length = record->dataLength;
    if (length < 0) length = 0;
    if (length > BZ_DATA_CAPACITY) length = BZ_DATA_CAPACITY;
    outcome->decoderPayload.assign(record->data, record->data + length);
}

}  // namespace

FileOutcome DecodeInput(const Input& input, bool decoderOnly, double timeBudgetMs, int32_t maxSymbols,
                        std::mutex* decoderLock, bzreader::Effort effort, RgbPicture* annotated) {
    FileOutcome outcome;
    outcome.file = input.path;
    if (input.failure != 0) {
        outcome.result = input.failure;
        outcome.detail = input.detail;
        return outcome;
    }
    Picture picture;
    outcome.result = picture.Load(input.path, &outcome.detail);
    if (outcome.result == BzOk) {
        if (decoderOnly) ReadWithDecoder(picture.record(), decoderLock, &outcome);
        else ReadWithEngine(*picture.record(), timeBudgetMs, maxSymbols, effort, &outcome);
    }
    if (annotated != nullptr && outcome.decodeRan && !decoderOnly) {
        const BzBarImage& record = *picture.record();
        static const std::vector<bzreader::ReadResult> kNothing;
        if (!AnnotatePicture(record.image, record.width, record.height, record.width,
                             outcome.result == BzOk ? outcome.symbols : kNothing, annotated))
            *annotated = RgbPicture();
    }
    return outcome;
}

}  // namespace bzcli
