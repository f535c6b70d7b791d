// --merge: the macro files that the segments read from the pictures join
// to, in the printed forms of the other entries (raw bytes, hex lines,
// JSON objects).
#ifndef BZDECODE_TOOLS_CLI_MERGE_OUTPUT_H
#define BZDECODE_TOOLS_CLI_MERGE_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "bzreader.h"

namespace bzcli {

// True for a symbol that MergeSequence joins: read, with a control block
// that gives its segment index.
bool IsMacroSegment(const bzreader::ReadResult& symbol);

// The segments of every picture, in the order the pictures were given,
// and where each was read.
struct MacroSegments {
    struct Origin {
        std::string file;   // the picture's name
        size_t symbol = 0;  // its index in the picture
    };
    std::vector<bzreader::ReadResult> symbols;
    std::vector<Origin> origins;  // one per symbol

    // Keeps the segments among a picture's symbols.
    void Add(const std::string& file, const std::vector<bzreader::ReadResult>& pictureSymbols);
};

// One joined file and the segments it was made of.
struct MergedEntry {
    bzreader::MergedFile file;
    int result = 0;      // BzOk, kMacroIncomplete, kMacroConflict or kMacroMismatch
    std::string detail;  // for a failure: what is missing or wrong, e.g. "segments 1 and 3 of 4 were not read"
    // A JSON array of the segments read: {"segmentIndex", "file", "symbol"}.
    std::string segmentsJson;
};

// The files the segments join to, in the order of their first segments.
std::vector<MergedEntry> MergeSegments(const MacroSegments& segments);

// The entry's name where a picture's would stand: "macro:" and the file id.
std::string MergedName(const MergedEntry& entry);

// One JSON object on one line, without the line break: "macroFile" (the
// file id), "result", "name", "message", "length", "hex", "text", the
// optional fields as MacroFieldsJson gives them ("segmentCount" null when
// no segment says it or is marked last: then more may be missing than
// listed), "missingSegments", "eci" (in the joined bytes) and "segments".
std::string MergedJsonLine(const MergedEntry& entry);

// "macro:ID: CODE NAME HEX", without HEX for a failure; no line break.
std::string MergedHexLine(const MergedEntry& entry);

// --text: "macro:ID: PAYLOAD" escaped as TextLine escapes a picture's
// payload, or "macro:ID: [BzMacroIncomplete]" for a file not joined.
std::string MergedTextLine(const MergedEntry& entry);

// The joined bytes and a line feed; a failure gives the line feed alone.
std::string MergedRawRecord(const MergedEntry& entry);

// The sentence for stderr: "macro file ID: message (Name, code): DETAIL - ADVICE".
std::string MergedErrorLine(const MergedEntry& entry);

}  // namespace bzcli

#endif
