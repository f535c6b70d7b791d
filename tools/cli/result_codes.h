// Names and plain-language messages for the library's result codes, so that
// every outcome the reader meets can be told to a person and to a program.
#ifndef BZDECODE_TOOLS_CLI_RESULT_CODES_H
#define BZDECODE_TOOLS_CLI_RESULT_CODES_H

#include <string>

namespace bzcli {

// The reader engine's time budget ran out before a symbol was read: the
// tool's own code, beside the library's (bzdecode.h has none for it).
constexpr int kTimedOut = 0x400;

// --merge: a macro file that could not be joined, the tool's own codes too.
constexpr int kMacroIncomplete = 0x401;  // segments are missing
constexpr int kMacroConflict = 0x402;    // segments disagree
constexpr int kMacroMismatch = 0x403;    // the joined bytes fail the checksum or size field

// "BzOk", "BzNotDecoded", "BzErrFileOpen" ...; "BzUnknown" for a code the
// library does not define.
const char* ResultCodeName(int code);

// A short sentence without a trailing full stop, e.g. "cannot open the file".
const char* ResultCodeMessage(int code);

// What the user can do about it, e.g. "check the name and that you may
// read it"; empty for BzOk.
const char* ResultCodeAdvice(int code);

// A failure told in full, as every interface words it: "the file ends too
// early (BzErrFileRead, 514): DETAIL - ADVICE", the advice left out when
// the detail already says what to do (": use ...", ": convert ...",
// ": scale ...").
std::string ExplainResult(int code, const std::string& detail);

// The codes for --help, one per line: "  513 BzErrFileOpen     cannot
// open the file" (the manual page takes code and name as the term).
std::string ResultCodeList();

// The whole table as Markdown, one row per code, as README shows it.
std::string ResultCodeTable();

}  // namespace bzcli

#endif
