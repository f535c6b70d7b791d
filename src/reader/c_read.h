// The read behind the C API's read functions, so that BzrRead,
// BzrReadMacro and BzrReadAll fill their C structs in one way.
#ifndef BZDECODE_READER_C_READ_H
#define BZDECODE_READER_C_READ_H

#include <cstdint>

#include "bzreader.h"

namespace bzreader {

// Does all that BzrRead documents with the same arguments and returns its
// status; *engineResult (not null) receives the engine's result the C one
// was made from, left as a failure where the arguments were refused.
int32_t ReadForC(const unsigned char* data, int32_t width, int32_t height, int32_t stride, int32_t effort,
                 double timeBudgetMs, BzrResult* result, ReadResult* engineResult);

// *result (any content, overwritten) as the C form of read, a symbol read
// (status Ok), with a malloc'd payload for BzrFreeResult. False, with
// *result empty and status BzrOutOfMemory, when malloc fails.
bool FillCResult(const ReadResult& read, BzrResult* result);

// *macro (any content, overwritten) as the C form of from: present 0, the
// numbers -1 and the strings NULL when from holds no control block. False,
// with *macro emptied so, when malloc fails.
bool FillCMacro(const Macro& from, BzrMacro* macro);

}  // namespace bzreader

#endif
