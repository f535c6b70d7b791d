// Turns decoded payloads into the reader's printed forms: hex digits and
// JSON objects.
#ifndef BZDECODE_TOOLS_CLI_OUTPUT_FORMAT_H
#define BZDECODE_TOOLS_CLI_OUTPUT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bzcli {

// Lowercase hex digits, two per byte, nothing between them.
std::string HexDigits(const unsigned char* bytes, size_t length);

// True when bytes[0 ... length) is well-formed UTF-8: no overlong forms,
// no surrogates (U+D800 ... U+DFFF), nothing above U+10FFFF, no cut-off
// sequence. A zero byte is U+0000 and therefore valid.
bool IsValidUtf8(const unsigned char* bytes, size_t length);

// The bytes as a JSON string literal, quotes included. ", \ and the
// control characters below 0x20 are escaped; well-formed UTF-8 sequences
// are copied unchanged; every byte that is not part of one becomes \u00XX
// of its value, so that the result is always valid JSON.
std::string JsonString(const unsigned char* bytes, size_t length);
std::string JsonString(const std::string& text);

// What the reader learnt about one file.
struct FileOutcome {
    std::string file;
    int result = 0;            // the library's result code
    std::string detail;        // extra words for the message, may be empty
    const unsigned char* payload = nullptr;
    size_t payloadLength = 0;  // used only when result is BzOk
    bool decodeRan = false;
    double milliseconds = 0.0; // time spent decoding

    // What the engine reported beside the bytes; located stays false for
    // the five-function decoder, which reports none of it.
    bool located = false;
    bool readByEngine = false;       // else by the decoder's stages
    double corners[8] = {};          // x, y of top-left, top-right, bottom-right, bottom-left
    int32_t rows = 0;
    int32_t dataColumns = 0;
    int32_t ecLevel = -1;
    struct Eci {
        uint32_t designator;
        uint32_t value;
        size_t offset;
    };
    std::vector<Eci> eci;
    bool macro = false;
    int32_t macroSegmentIndex = -1;
    std::string macroFileId;
    bool macroLastSegment = false;
    // The engine's bytes; payload points into it. A move keeps the buffer.
    std::vector<unsigned char> ownedPayload;
};

// One JSON object on one line, without the line break.
std::string JsonLine(const FileOutcome& outcome);

// --hex: "FILE: CODE NAME HEX" (e.g. "a.png: 1 BzOk 414243"), where a
// failure has no HEX ("b.png: 0 BzNotDecoded"); without the line break.
std::string HexLine(const FileOutcome& outcome);

// The default output for one input: the payload's bytes as decoded, then
// a line feed (a failure gives the line feed alone), so that the Nth line
// belongs to the Nth input as long as no payload holds a line feed.
std::string RawRecord(const FileOutcome& outcome);

// The sentence for stderr: "FILE: message (Name, code)", the detail, then
// what to do about it.
std::string ErrorLine(const FileOutcome& outcome);

}  // namespace bzcli

#endif
