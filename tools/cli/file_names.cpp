// Elsewhere than on Windows the C library takes the UTF-8 names as they are.
#ifndef _WIN32

#include "file_names.h"

namespace bzcli {

FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace bzcli

#endif
