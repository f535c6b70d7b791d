// The read behind the C API's read functions, so that BzrRead and
// BzrReadMacro fill their BzrResult in one way.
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

}  // namespace bzreader

#endif
