// bzdecode: prints the payload of the PDF417 symbol in each picture given,
// or paints one picture through the library's display (--show).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "bmp_writer.h"
#include "bzdecode.h"
#include "bzreader.h"
#include "file_names.h"
#include "options.h"
#include "output_format.h"
#include "picture_input.h"
#include "show_picture.h"

#ifndef BZDECODE_VERSION
#define BZDECODE_VERSION "unknown"
#endif

namespace {

constexpr int kExitAllDecoded = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

void ReportFailure(const bzcli::FileOutcome& outcome) {
    std::fprintf(stderr, "bzdecode: %s\n", bzcli::ErrorLine(outcome).c_str());
}

// The engine on the loaded grey picture; the bytes stay in the outcome.
void ReadWithEngine(BzBarImage* record, bzcli::FileOutcome* outcome) {
    bzreader::GreyView view;
    view.data = record->image;
    view.width = record->width;
    view.height = record->height;
    view.stride = record->width;
    const auto start = std::chrono::steady_clock::now();
    const bzreader::ReadResult read = bzreader::Read(view);
    const auto stop = std::chrono::steady_clock::now();
    outcome->decodeRan = true;
    outcome->milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
    if (read.status != bzreader::Status::Ok) {
        outcome->result = read.status == bzreader::Status::OutOfMemory   ? BzErrMemory
                          : read.status == bzreader::Status::InvalidArgument ? BzErrImageSize
                                                                             : BzNotDecoded;
        return;
    }
    outcome->result = BzOk;
    outcome->ownedPayload.assign(read.payload.begin(), read.payload.end());
    outcome->payload = outcome->ownedPayload.data();
    outcome->payloadLength = outcome->ownedPayload.size();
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
        outcome->eci.push_back(bzcli::FileOutcome::Eci{eci.designator, eci.value, eci.payloadOffset});
    outcome->macro = read.macro.present;
    outcome->macroSegmentIndex = read.macro.segmentIndex;
    outcome->macroFileId = read.macro.fileId;
    outcome->macroLastSegment = read.macro.lastSegment;
}

// Loads and decodes one file; the payload stays in picture's record (with
// --decoder-only) or in the outcome (the engine).
bzcli::FileOutcome DecodeFile(const std::string& path, bool specOnly, bzcli::Picture* picture) {
    bzcli::FileOutcome outcome;
    outcome.file = path;
    outcome.result = picture->Load(path, &outcome.detail);
    if (outcome.result != BzOk) return outcome;

    BzBarImage* record = picture->record();
    if (!specOnly) {
        ReadWithEngine(record, &outcome);
        return outcome;
    }
    const auto start = std::chrono::steady_clock::now();
    outcome.result = BzPDF417Decode(record);
    const auto stop = std::chrono::steady_clock::now();
    outcome.decodeRan = true;
    outcome.milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
    if (outcome.result == BzOk) {
        // Never trust a length beyond the record's own buffer.
        int32_t length = record->dataLength;
        if (length < 0) length = 0;
        if (length > BZ_DATA_CAPACITY) length = BZ_DATA_CAPACITY;
        outcome.payload = record->data;
        outcome.payloadLength = static_cast<size_t>(length);
    }
    return outcome;
}

void PrintPayload(const bzcli::ReaderOptions& options, const bzcli::FileOutcome& outcome) {
    switch (options.mode) {
        case bzcli::OutputMode::Raw:
            std::fwrite(outcome.payload, 1, outcome.payloadLength, stdout);
            break;
        case bzcli::OutputMode::Hex:
            if (options.files.size() > 1) std::printf("%s: ", outcome.file.c_str());
            std::printf("%s\n", bzcli::HexDigits(outcome.payload, outcome.payloadLength).c_str());
            break;
        case bzcli::OutputMode::Json:
            break;  // the JSON line is printed for every file, decoded or not
    }
}

int DecodeAll(const bzcli::ReaderOptions& options) {
    int status = kExitAllDecoded;
    for (const std::string& path : options.files) {
        bzcli::Picture picture;
        const bzcli::FileOutcome outcome = DecodeFile(path, options.decoderOnly, &picture);
        if (outcome.result == BzOk) {
            PrintPayload(options, outcome);
        } else {
            ReportFailure(outcome);
            status = kExitSomeFailed;
        }
        if (options.mode == bzcli::OutputMode::Json)
            std::printf("%s\n", bzcli::JsonLine(outcome).c_str());
        std::fflush(stdout);
    }
    return status;
}

int ShowPicture(const bzcli::ReaderOptions& options) {
    bzcli::FileOutcome outcome;
    outcome.file = options.files.front();
    bzcli::Picture picture;
    outcome.result = picture.Load(outcome.file, &outcome.detail);
    if (outcome.result != BzOk) {
        ReportFailure(outcome);
        return kExitSomeFailed;
    }
    bzcli::Raster raster;
    outcome.result = bzcli::PaintPicture(picture.record(), options.scale, &raster, &outcome.detail);
    if (outcome.result != BzOk) {
        ReportFailure(outcome);
        return kExitSomeFailed;
    }
    if (!bzcli::WriteRgbBmp(options.showPath, raster.pixels.data(), raster.width, raster.height,
                               raster.width)) {
        std::fprintf(stderr, "bzdecode: %s: cannot write the file\n", options.showPath.c_str());
        return kExitSomeFailed;
    }
    return kExitAllDecoded;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // raw payloads must pass unchanged
    // argv holds the arguments in the ANSI code page, which cannot name
    // every file: the UTF-16 command line can, and the program works in
    // UTF-8 from here on.
    (void)argv;
    std::vector<std::string> arguments;
    if (!bzcli::Utf8Arguments(&arguments) || arguments.empty()) {
        std::fprintf(stderr, "bzdecode: cannot read the command line\n");
        return kExitUsage;
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    argc = static_cast<int>(pointers.size());
    const char* const* const args = pointers.data();
    bzcli::UseUtf8Console();
#else
    const char* const* const args = argv;
#endif
    bzcli::ReaderOptions options;
    std::string error;
    if (!bzcli::ParseArguments(argc, args, &options, &error)) {
        std::fprintf(stderr, "bzdecode: %s\nTry 'bzdecode --help' for more information.\n",
                     error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(bzcli::HelpText().c_str(), stdout);
        return kExitAllDecoded;
    }
    if (options.version) {
        std::printf("bzdecode %s\n", BZDECODE_VERSION);
        return kExitAllDecoded;
    }
    return options.show ? ShowPicture(options) : DecodeAll(options);
}
