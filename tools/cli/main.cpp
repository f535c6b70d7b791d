// bzdecode: prints the payload of the PDF417 symbol (with --max-symbols,
// of the symbols) in each picture given, with --merge the macro files their
// segments join to, or paints one picture through the library's display
// (--show).
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "annotate.h"
#include "bmp_writer.h"
#include "bzdecode.h"
#include "decode_input.h"
#include "file_names.h"
#include "input_list.h"
#include "merge_output.h"
#include "options.h"
#include "output_format.h"
#include "picture_input.h"
#include "png_writer.h"
#include "result_codes.h"
#include "run_in_order.h"
#include "show_picture.h"

#ifndef BZDECODE_VERSION
#define BZDECODE_VERSION "unknown"
#endif

namespace {

constexpr int kExitAllDecoded = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTimedOut = 3;  // every FILE not decoded ran out of its budget

bool StderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// The progress line of a batch on a terminal: rewritten in place, and
// cleared before any other message and at the end.
struct Progress {
    bool shown = false;
    size_t total = 0;
    void Clear() {
        if (shown) std::fputs("\r\033[K", stderr);
    }
    void Show(size_t done) {
        if (!shown) return;
        std::fprintf(stderr, "\rbzdecode: %zu of %zu pictures read", done, total);
        std::fflush(stderr);
    }
};

void ReportFailure(const bzcli::FileOutcome& outcome) {
    std::fprintf(stderr, "bzdecode: %s\n", bzcli::ErrorLine(outcome).c_str());
}

// Every entry of the outcome: one per symbol read, else one. numbered:
// each names its symbol's index in its picture. skipSegments (--merge):
// the macro segments are left to their files' entries, and a picture that
// holds only segments prints nothing of its own.
void PrintOutcome(bzcli::OutputMode mode, bool numbered, bool skipSegments, const bzcli::FileOutcome& outcome) {
    const size_t entries = bzcli::EntryCount(outcome);
    for (size_t k = 0; k < entries; ++k) {
        if (skipSegments && outcome.result == BzOk && k < outcome.symbols.size() &&
            bzcli::IsMacroSegment(outcome.symbols[k]))
            continue;
        switch (mode) {
            case bzcli::OutputMode::Raw: {
                const std::string record = bzcli::RawRecord(outcome, k);
                std::fwrite(record.data(), 1, record.size(), stdout);
                break;
            }
            case bzcli::OutputMode::Hex:
                std::printf("%s\n", bzcli::HexLine(outcome, k, numbered).c_str());
                break;
            case bzcli::OutputMode::Json:
                std::printf("%s\n", bzcli::JsonLine(outcome, k, numbered).c_str());
                break;
            case bzcli::OutputMode::Text:
                std::printf("%s\n", bzcli::TextLine(outcome, k, numbered).c_str());
                break;
        }
    }
}

// One entry per macro file that the segments join to; false when any
// could not be joined (each such is explained on stderr).
bool PrintMergedFiles(bzcli::OutputMode mode, const bzcli::MacroSegments& segments) {
    bool allJoined = true;
    for (const bzcli::MergedEntry& entry : bzcli::MergeSegments(segments)) {
        if (entry.result != BzOk) {
            std::fprintf(stderr, "bzdecode: %s\n", bzcli::MergedErrorLine(entry).c_str());
            allJoined = false;
        }
        switch (mode) {
            case bzcli::OutputMode::Raw: {
                const std::string record = bzcli::MergedRawRecord(entry);
                std::fwrite(record.data(), 1, record.size(), stdout);
                break;
            }
            case bzcli::OutputMode::Hex:
                std::printf("%s\n", bzcli::MergedHexLine(entry).c_str());
                break;
            case bzcli::OutputMode::Json:
                std::printf("%s\n", bzcli::MergedJsonLine(entry).c_str());
                break;
            case bzcli::OutputMode::Text:
                std::printf("%s\n", bzcli::MergedTextLine(entry).c_str());
                break;
        }
    }
    std::fflush(stdout);
    return allJoined;
}

// How a batch ended, for the summary line on standard error.
struct BatchCounts {
    size_t read = 0;      // a symbol was read
    size_t notRead = 0;   // the picture was read, no symbol in it (or not within the budget)
    size_t timedOut = 0;  // of those, ran out of time
    size_t errors = 0;    // the file could not be read as a picture

    void Count(int result) {
        if (result == BzOk) ++read;
        else if (result == BzNotDecoded || result == bzcli::kTimedOut) ++notRead;
        else ++errors;
        if (result == bzcli::kTimedOut) ++timedOut;
    }
    // "bzdecode: 20 pictures: 15 read, 4 not read (1 timed out), 1 error"
    std::string Line() const {
        std::string line = "bzdecode: " + std::to_string(read + notRead + errors) + " pictures: " +
                           std::to_string(read) + " read, " + std::to_string(notRead) + " not read";
        if (timedOut > 0) line += " (" + std::to_string(timedOut) + " timed out)";
        line += ", " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
        return line;
    }
};

// Writes --annotate's picture; false (explained on stderr) when it cannot.
bool WriteAnnotation(const std::string& path, const bzcli::RgbPicture& picture) {
#if defined(BZCLI_HAVE_PNG) && !defined(_WIN32)
    if (picture.pixels.empty()) {
        std::fprintf(stderr, "bzdecode: %s: not written: the picture was not read\n", path.c_str());
        return false;
    }
    const std::string failure = bzcli::WritePng(path, picture);
    if (failure.empty()) return true;
    std::fprintf(stderr, "bzdecode: %s: cannot write the picture: %s - check that its folder exists and "
                         "that you may write there\n", path.c_str(), failure.c_str());
#else
    (void)picture;
    std::fprintf(stderr, "bzdecode: %s: this bzdecode writes no PNG\n", path.c_str());
#endif
    return false;
}

int DecodeAll(const bzcli::ReaderOptions& options) {
    std::vector<bzcli::Input> inputs;
    std::string error;
    if (!bzcli::ListInputs(options.files, options.recursive, &inputs, &error)) {
        std::fprintf(stderr, "bzdecode: %s\nTry 'bzdecode --help' for more information.\n", error.c_str());
        return kExitUsage;
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "bzdecode: no picture found in the FILEs given (a folder walk takes "
                             "files named .bmp, .png, .jpg, .gif, .tif, .pgm, .ppm and the like)\n");
        return kExitSomeFailed;
    }
    const bool annotate = !options.annotatePath.empty();
    if (annotate && inputs.size() != 1) {
        std::fprintf(stderr, "bzdecode: --annotate draws on exactly one picture, and the FILE given names %zu\n"
                             "Try 'bzdecode --help' for more information.\n", inputs.size());
        return kExitUsage;
    }
    bzcli::RgbPicture annotated;
    BatchCounts counts;
    Progress progress;
    progress.total = inputs.size();
    progress.shown = inputs.size() > 1 && !options.quiet && StderrIsTerminal();
    std::mutex decoderLock;
    int status = kExitAllDecoded;
    bzcli::MacroSegments segments;  // --merge: every picture's, in input order
    bzcli::RunInOrder(
        inputs.size(), options.jobs,
        [&](size_t i) {
            return bzcli::DecodeInput(inputs[i], options.decoderOnly, options.timeBudgetMs,
                                      options.maxSymbols, &decoderLock, options.effort,
                                      annotate ? &annotated : nullptr);
        },
        [&](size_t i, const bzcli::FileOutcome& outcome) {
            counts.Count(outcome.result);
            if (outcome.result != BzOk) {
                progress.Clear();
                ReportFailure(outcome);
                if (outcome.result != bzcli::kTimedOut) status = kExitSomeFailed;
                else if (status == kExitAllDecoded) status = kExitTimedOut;
            }
            if (options.merge && outcome.result == BzOk) segments.Add(outcome.file, outcome.symbols);
            PrintOutcome(options.mode, options.maxSymbols != 1, options.merge, outcome);
            std::fflush(stdout);
            progress.Show(i + 1);
        });
    progress.Clear();
    if (options.merge && !PrintMergedFiles(options.mode, segments)) status = kExitSomeFailed;
    if (annotate && !WriteAnnotation(options.annotatePath, annotated)) status = kExitSomeFailed;
    if (inputs.size() > 1 && !options.quiet) std::fprintf(stderr, "%s\n", counts.Line().c_str());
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
    std::string reason;
    if (!bzcli::WriteRgbBmp(options.showPath, raster.pixels.data(), raster.width, raster.height,
                               raster.width, &reason)) {
        std::fprintf(stderr, "bzdecode: %s: cannot write the file: %s - check that its folder exists and "
                             "that you may write there\n", options.showPath.c_str(), reason.c_str());
        return kExitSomeFailed;
    }
    return kExitAllDecoded;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // raw payloads must pass unchanged
    _setmode(_fileno(stdin), _O_BINARY);   // and pictures on standard input too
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
