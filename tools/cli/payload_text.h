// The text of a payload as the reader's interfaces give it (JSON "text",
// Python's Symbol.text and MergedFile.text): UTF-8 made from the character
// sets that the payload's ECI designators name.
#ifndef BZDECODE_TOOLS_CLI_PAYLOAD_TEXT_H
#define BZDECODE_TOOLS_CLI_PAYLOAD_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"

namespace bzcli {

// How the bytes of a character set become text.
enum class CharsetKind {
    Converted,  // by the platform's converter: iconvName, windowsCodePage
    Utf16Be,    // the platform's converter where it has one, else by hand into UTF-16
    Utf16Le,
    Utf32Be,
    Utf32Le,
    Utf8,       // checked, and taken as they are
    Ascii,      // 0x00 ... 0x7F
    Invariant,  // the ASCII characters of ISO/IEC 646's invariant set
    Binary,     // 8-bit data, no text
};

// One row of the public ECI register (AIM's list of assignments).
struct Charset {
    uint32_t eci;
    CharsetKind kind;
    const char* name;          // as README's table names it
    const char* iconvName;     // as glibc's iconv knows it (Converted and the UTF kinds)
    uint32_t windowsCodePage;  // Converted: the Windows code page, 0 where Windows has none
};

// The row for an ECI value, or null for a value that names no character
// set the register lists (reserved, user-defined, general purpose).
const Charset* CharsetOfEci(uint32_t value);

// Every row, ascending by ECI value, for README and the tests.
const std::vector<Charset>& CharsetTable();

// The payload's text in *text (replaced): from each ECI designator's
// offset to the next one's, the bytes in the set it names; before the
// first designator (all of them without one) the bytes themselves where
// they are valid UTF-8, otherwise as ISO 8859-1. False, with *text empty,
// where that cannot be said for certain: a designator that names no
// character set here (binary data, a value not in the table, a set this
// platform has no converter for) over bytes, bytes the set does not
// define, or offsets that do not ascend within the payload.
bool PayloadText(const unsigned char* bytes, size_t length, const std::vector<bzreader::Eci>& eci,
                 std::string* text);

}  // namespace bzcli

#endif
