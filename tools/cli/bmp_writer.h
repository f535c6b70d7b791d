// Writes a 0x00RRGGBB raster as an uncompressed 24-bit BMP file.
#ifndef BZDECODE_TOOLS_CLI_BMP_WRITER_H
#define BZDECODE_TOOLS_CLI_BMP_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace bzcli {

// The whole file: 14-byte file header, 40-byte information header, rows
// bottom row first, each padded to a multiple of 4 bytes, 3 bytes per pixel
// in the order blue, green, red. stride counts pixels from one raster row
// to the next. Empty when the file would exceed 4 GiB or a size is negative.
std::vector<uint8_t> EncodeRgbBmp(const uint32_t* pixels, int32_t width, int32_t height,
                                  int32_t stride);

// False when the file cannot be written completely (or is too large), with
// *reason (when given) saying why in the system's words ("No such file or
// directory").
bool WriteRgbBmp(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride, std::string* reason = nullptr);

}  // namespace bzcli

#endif
