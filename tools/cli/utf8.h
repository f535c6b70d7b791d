// Well-formed UTF-8, as the reader's printed forms and its text need it.
#ifndef BZDECODE_TOOLS_CLI_UTF8_H
#define BZDECODE_TOOLS_CLI_UTF8_H

#include <cstddef>
#include <string>

namespace bzcli {

// Length of the well-formed UTF-8 sequence at bytes[i] (i < length), or 0
// when none starts there.
size_t Utf8SequenceLength(const unsigned char* bytes, size_t length, size_t i);

// True when bytes[0 ... length) is well-formed UTF-8: no overlong forms,
// no surrogates (U+D800 ... U+DFFF), nothing above U+10FFFF, no cut-off
// sequence. A zero byte is U+0000 and therefore valid.
bool IsValidUtf8(const unsigned char* bytes, size_t length);

// Appends code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(char32_t code, std::string* out);

}  // namespace bzcli

#endif
