// Bytes as one line of printable text, for the reader's --text output and
// for file names in its line-based outputs: a file name or payload that
// holds a line feed or bytes that are not UTF-8 must not break a line or
// a terminal, and the original bytes must stay recoverable.
#ifndef BZDECODE_TOOLS_CLI_ESCAPED_TEXT_H
#define BZDECODE_TOOLS_CLI_ESCAPED_TEXT_H

#include <cstddef>
#include <string>

namespace bzcli {

// The bytes with every byte that is not printable text escaped: a
// backslash as \\, line feed, carriage return and tab as \n, \r and \t,
// every other control character (below 0x20, 0x7F, and the UTF-8 forms of
// U+0080 to U+009F) and every byte that is not part of a well-formed
// UTF-8 sequence as \xNN (two lowercase hex digits) of each byte.
// Well-formed UTF-8 of printable characters is copied unchanged. The
// result never holds a control character, and unescaping it gives the
// bytes back exactly.
std::string EscapedText(const unsigned char* bytes, size_t length);
std::string EscapedText(const std::string& bytes);

// A file name escaped as EscapedText does, except that a backslash stays
// as it is: it separates the folders of a Windows path, and a name holds
// a backslash far more often than the text of an escape.
std::string EscapedFileName(const std::string& name);

}  // namespace bzcli

#endif
