// Names and plain-language messages for the library's result codes, so that
// every outcome the reader meets can be told to a person and to a program.
#ifndef BZDECODE_TOOLS_CLI_RESULT_CODES_H
#define BZDECODE_TOOLS_CLI_RESULT_CODES_H

namespace bzcli {

// "BzOk", "BzNotDecoded", "BzErrFileOpen" ...; "BzUnknown" for a code the
// library does not define.
const char* ResultCodeName(int code);

// A short sentence without a trailing full stop, e.g. "cannot open the file".
const char* ResultCodeMessage(int code);

}  // namespace bzcli

#endif
