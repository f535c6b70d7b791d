// File names inside the reader are UTF-8 strings on every platform. On
// Windows they come from the UTF-16 command line and go back to UTF-16 to
// open files, so that any name the file system holds can be read; the
// library's BMP loader takes a narrow name, for which the reader finds an
// equivalent in the ANSI code page.
#ifndef BZDECODE_TOOLS_CLI_FILE_NAMES_H
#define BZDECODE_TOOLS_CLI_FILE_NAMES_H

#include <cstdio>
#include <string>
#include <vector>

namespace bzcli {

// std::fopen with a UTF-8 name. On Windows the name is opened as UTF-16;
// a name that is not well-formed UTF-8 cannot be opened (null).
FILE* OpenFile(const std::string& path, const char* mode);

#ifdef _WIN32

// UTF-8 to UTF-16. False for bytes that are not well-formed UTF-8.
bool WideFromUtf8(const std::string& utf8, std::wstring* wide);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& wide);

// The program's arguments, argv[0] included, from the UTF-16 command line,
// as UTF-8. False when the command line cannot be split.
bool Utf8Arguments(std::vector<std::string>* arguments);

// A narrow name for the file at path that the C runtime (which reads
// narrow names in the ANSI code page) opens as the same file: the name
// itself when every character has an exact ANSI form, else the file's
// short 8.3 name when that is plain ASCII. Returns BzOk, or BzErrFileOpen
// with *detail saying why there is no such name.
int AnsiFileName(const std::string& path, std::string* narrow, std::string* detail);

// When stdout or stderr is a console, switches its output code page to
// UTF-8 until the program ends, so that the UTF-8 file names the reader
// prints show as the characters they are.
void UseUtf8Console();

#endif

}  // namespace bzcli

#endif
