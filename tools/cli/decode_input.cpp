#include "decode_input.h"

#include <chrono>

#include "bzdecode.h"
#include "bzreader.h"
#include "picture_input.h"
#include "result_codes.h"

namespace bzcli {

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The engine on the loaded grey picture.
void ReadWithEngine(const BzBarImage& record, double timeBudgetMs, FileOutcome* outcome) {
    bzreader::GreyView view;
    view.data = record.image;
    view.width = record.width;
    view.height = record.height;
    view.stride = record.width;
    bzreader::ReadOptions options;
    options.timeBudgetMs =
        timeBudgetMs >= 0.0 ? timeBudgetMs : bzreader::DefaultTimeBudgetMs(view.width, view.height);
    const auto start = std::chrono::steady_clock::now();
    const bzreader::ReadResult read = bzreader::Read(view, options);
    outcome->milliseconds = MillisecondsSince(start);
    outcome->decodeRan = true;
    if (read.status != bzreader::Status::Ok) {
        outcome->result = read.status == bzreader::Status::OutOfMemory       ? BzErrMemory
                          : read.status == bzreader::Status::InvalidArgument ? BzErrImageSize
                          : read.status == bzreader::Status::TimedOut        ? kTimedOut
                                                                             : BzNotDecoded;
        return;
    }
    outcome->result = BzOk;
    outcome->ownedPayload.assign(read.payload.begin(), read.payload.end());
    outcome->located = true;
    outcome->readByEngine = read.path == bzreader::ReadPath::Engine;
    for (int i = 0; i < 4; ++i) {
        outcome->corners[2 * i] = read.corners[i].x;
        outcome->corners[2 * i + 1] = read.corners[i].y;
    }
    outcome->rows = read.rows;
    outcome->dataColumns = read.dataColumns;
    outcome->ecLevel = read.ecLevel;
    for (const bzreader::Eci& eci : read.eci)
        outcome->eci.push_back(FileOutcome::Eci{eci.designator, eci.value, eci.payloadOffset});
    outcome->macro = read.macro.present;
    outcome->macroSegmentIndex = read.macro.segmentIndex;
    outcome->macroFileId = read.macro.fileId;
    outcome->macroLastSegment = read.macro.lastSegment;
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
    outcome->ownedPayload.assign(record->data, record->data + length);
}

}  // namespace

FileOutcome DecodeInput(const Input& input, bool decoderOnly, double timeBudgetMs,
                        std::mutex* decoderLock) {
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
        else ReadWithEngine(*picture.record(), timeBudgetMs, &outcome);
    }
    outcome.payload = outcome.ownedPayload.data();
    outcome.payloadLength = outcome.ownedPayload.size();
    return outcome;
}

}  // namespace bzcli
