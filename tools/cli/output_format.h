// Turns what the reader read into its printed forms: raw bytes, hex lines
// and JSON objects.
#ifndef BZDECODE_TOOLS_CLI_OUTPUT_FORMAT_H
#define BZDECODE_TOOLS_CLI_OUTPUT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "utf8.h"  // IsValidUtf8, which the formatters use

namespace bzcli {

// Lowercase hex digits, two per byte, nothing between them.
std::string HexDigits(const unsigned char* bytes, size_t length);

// The bytes as a JSON string literal, quotes included. ", \ and the
// control characters below 0x20 are escaped; well-formed UTF-8 sequences
// are copied unchanged; every byte that is not part of one becomes \u00XX
// of its value, so that the result is always valid JSON.
std::string JsonString(const unsigned char* bytes, size_t length);
std::string JsonString(const std::string& text);

// The optional fields of a macro control block as JSON members, each
// after a comma: "segmentCount", "fileName", "timeStamp", "sender",
// "addressee", "fileSize" and "checksum", null where the block has none.
std::string MacroFieldsJson(const bzreader::Macro& macro);

// ECI designators as a JSON array of {"designator", "value", "offset"}.
std::string EciJson(const std::vector<bzreader::Eci>& eci);

// The payload's text (see PayloadText) as a JSON string, or null where
// it has none.
std::string TextJson(const unsigned char* bytes, size_t length, const std::vector<bzreader::Eci>& eci);

// What the reader learnt about one file: the engine's results as it gave
// them, or the five-function decoder's bytes; the formatters below read
// the fields they print from these.
struct FileOutcome {
    std::string file;
    int result = 0;            // the library's result code
    std::string detail;        // extra words for the message, may be empty
    bool decodeRan = false;
    double milliseconds = 0.0; // time spent decoding the picture
    // The symbols the engine read, in its order; looked at only when
    // result is BzOk.
    std::vector<bzreader::ReadResult> symbols;
    // --decoder-only: the decoder's bytes (it reports nothing else); used
    // only when result is BzOk and symbols is empty.
    std::vector<unsigned char> decoderPayload;
};

// The entries the outcome prints, each of them by the functions below
// with entry 0 ... EntryCount - 1: one per symbol the engine read, else
// one (the decoder's bytes, or the failure).
size_t EntryCount(const FileOutcome& outcome);

// numbered: the run reads several symbols per picture, so that each entry
// names its symbol's index in its picture (0 first, in the engine's
// order); unnumbered entries have the form of one symbol per picture.
// An entry past EntryCount prints as the last one would.

// One JSON object on one line, without the line break. Numbered, "symbol"
// follows "file": the index, or null for a failure. A file name that is
// not UTF-8 (whose stray bytes "file" shows as \u00XX) also has
// "fileHex", its bytes as hex, right after "file".
std::string JsonLine(const FileOutcome& outcome, size_t entry = 0, bool numbered = false);

// --hex: "FILE: CODE NAME HEX" (e.g. "a.png: 1 BzOk 414243"), where a
// failure has no HEX ("b.png: 0 BzNotDecoded"); numbered, a symbol's line
// has its index after the file ("a.png:1: 1 BzOk 414243") and a failure's
// line stays as it is. The file name is escaped (EscapedFileName), so
// that a line feed in it cannot break the line. Without the line break.
std::string HexLine(const FileOutcome& outcome, size_t entry = 0, bool numbered = false);

// --text: "FILE: PAYLOAD" with the payload escaped (EscapedText), e.g.
// "a.png: ABC\n"; a failure has its code's name in brackets,
// "b.png: [BzNotDecoded]" (a payload that begins with "[" has it escaped
// as \x5b, so the two never look alike); numbered, a symbol's line has
// its index after the file ("a.png:1: ABC"). The file name is escaped as
// in HexLine. Without the line break.
std::string TextLine(const FileOutcome& outcome, size_t entry = 0, bool numbered = false);

// The default output for one entry: the payload's bytes as decoded, then
// a line feed (a failure gives the line feed alone), so that the Nth line
// belongs to the Nth entry as long as no payload holds a line feed.
std::string RawRecord(const FileOutcome& outcome, size_t entry = 0);

// The sentence for stderr: "FILE: message (Name, code)", the detail, then
// what to do about it.
std::string ErrorLine(const FileOutcome& outcome);

}  // namespace bzcli

#endif
