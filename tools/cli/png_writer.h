// Writes an RGB picture as a PNG file through libpng (the tool's
// --annotate). Built where the tool reads PNG through libpng
// (BZCLI_HAVE_PNG, not on Windows).
#ifndef BZDECODE_TOOLS_CLI_PNG_WRITER_H
#define BZDECODE_TOOLS_CLI_PNG_WRITER_H

#include <string>

#include "annotate.h"

namespace bzcli {

// Writes picture to path (UTF-8 on Windows), replacing any file there.
// Returns an empty string on success, else why not in the system's or
// libpng's words ("No such file or directory"); a file that was begun is
// removed.
std::string WritePng(const std::string& path, const RgbPicture& picture);

}  // namespace bzcli

#endif
