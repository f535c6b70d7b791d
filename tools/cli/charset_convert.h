// The platform's character-set converter behind PayloadText: iconv where
// the C library has it (glibc), the Windows API (MultiByteToWideChar) on
// Windows. One source each, each compiling to nothing elsewhere.
#ifndef BZDECODE_TOOLS_CLI_CHARSET_CONVERT_H
#define BZDECODE_TOOLS_CLI_CHARSET_CONVERT_H

#include <cstddef>
#include <string>

#include "payload_text.h"

namespace bzcli {

// Appends bytes[0 ... length), in set (of kind Converted or one of the
// UTF-16 and UTF-32 kinds), to *utf8 as UTF-8. False, with *utf8 as it
// was, where the platform cannot convert the set or the bytes are not
// valid in it (a cut-off sequence included).
bool ConvertToUtf8(const Charset& set, const unsigned char* bytes, size_t length, std::string* utf8);

}  // namespace bzcli

#endif
