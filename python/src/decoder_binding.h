// The five-function decoder as the Python module's core shows it: loading a
// BMP file and decoding host pixels, each returning the library's own
// result code so that the Python layer raises with it.
#ifndef BZDECODE_PYTHON_DECODER_BINDING_H
#define BZDECODE_PYTHON_DECODER_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds load_bmp and decode to module.
//   load_bmp(path: bytes) -> (code, numpy uint8 array height x width, or None)
//   decode(pixels: C-contiguous 2-D uint8 array) -> (code, bytes)
// Both release the GIL while the library works.
void AddDecoderFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
