#include "result_codes.h"

#include <cstdio>
#include <string>

#include "bzdecode.h"

namespace bzcli {

namespace {

struct ResultCodeEntry {
    int code;
    const char* name;
    const char* message;
    const char* advice;  // what the user can do about it
};

// The one table of the reader's outcomes: one row per code of bzdecode.h,
// and the tool's own time-out and --merge outcomes.
// The loader's codes (513 to 517) also stand for the same faults in
// pictures that the tool's other readers take: the file is missing, short,
// not a picture, or unusable. README's "Command-line reader" section shows
// this table.
constexpr ResultCodeEntry kResultCodes[] = {
    {BzOk, "BzOk", "decoded", ""},
    {BzNotDecoded, "BzNotDecoded", "no decodable PDF417 symbol was found in the picture",
     "make sure the whole symbol is in the picture, sharp, evenly lit and at least 2 pixels a module"},
    {BzErrFileOpen, "BzErrFileOpen", "cannot open the file",
     "check the name and that you may read it"},
    {BzErrFileRead, "BzErrFileRead", "the file ends too early",
     "the file is cut short or damaged: copy or save it again"},
    {BzErrBadHeader, "BzErrBadHeader",
     "not a picture the reader understands, or its width or height is unusable",
     "save the picture as PNG or BMP and try again"},
    {BzErrBitCount, "BzErrBitCount", "the BMP file has other than 1, 4 or 8 bits per pixel",
     "save the picture as PNG or as an 8-bit BMP"},
    {BzErrCompressed, "BzErrCompressed",
     "the BMP file is compressed; only uncompressed BMP files can be read",
     "save the picture as PNG or as an uncompressed BMP"},
    {BzErrMemory, "BzErrMemory", "not enough memory", "scale the picture down or use fewer jobs (-j)"},
    {BzErrNoImage, "BzErrNoImage", "there is no picture to work on", "report this as a bug of the reader"},
    {BzErrNoDC, "BzErrNoDC", "there is no device context to paint into", "report this as a bug of the reader"},
    {BzErrImageSize, "BzErrImageSize", "the picture's width or height is not positive or too large",
     "scale the picture down (at most 134217728 pixels)"},
    {kTimedOut, "BzTimedOut", "the time budget ran out before a symbol was read",
     "give the read more time with --time-budget MS (0 for no limit)"},
    {kMacroIncomplete, "BzMacroIncomplete", "the macro file is incomplete",
     "add the pictures that hold the missing segments"},
    {kMacroConflict, "BzMacroConflict", "the segments of the macro file do not agree",
     "give the pictures of one file at a time: two files may share a file id"},
    {kMacroMismatch, "BzMacroMismatch", "the joined macro file does not match its checksum or size field",
     "read the segments again from sharper pictures"},
};

const ResultCodeEntry* FindEntry(int code) {
    for (const ResultCodeEntry& entry : kResultCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace

const char* ResultCodeName(int code) {
    const ResultCodeEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->name : "BzUnknown";
}

const char* ResultCodeMessage(int code) {
    const ResultCodeEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->message : "the library returned an unexpected result code";
}

const char* ResultCodeAdvice(int code) {
    const ResultCodeEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->advice : "report this as a bug of the reader";
}

std::string ExplainResult(int code, const std::string& detail) {
    std::string line = std::string(ResultCodeMessage(code)) + " (" + ResultCodeName(code) + ", " +
                       std::to_string(code) + ")";
    if (!detail.empty()) line += ": " + detail;
    const std::string advice = ResultCodeAdvice(code);
    // A detail that already says what to do needs no general advice.
    if (!advice.empty() && detail.find(": use ") == std::string::npos &&
        detail.find(": convert") == std::string::npos && detail.find(": scale") == std::string::npos)
        line += " - " + advice;
    return line;
}

std::string ResultCodeList() {
    std::string list;
    for (const ResultCodeEntry& entry : kResultCodes) {
        char line[200];
        std::snprintf(line, sizeof line, "  %d %-17s%s\n", entry.code, entry.name, entry.message);
        list += line;
    }
    return list;
}

std::string ResultCodeTable() {
    std::string table = "| code | name | meaning | what to do |\n| --- | --- | --- | --- |\n";
    for (const ResultCodeEntry& entry : kResultCodes)
        table += "| " + std::to_string(entry.code) + " | `" + entry.name + "` | " + entry.message + " | " +
                 entry.advice + " |\n";
    return table;
}

}  // namespace bzcli
