// The reader engine as the Python module's core shows it.
#ifndef BZDECODE_PYTHON_READER_BINDING_H
#define BZDECODE_PYTHON_READER_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds read_all to module:
//   read_all(pixels: C-contiguous 2-D uint8 array, effort: 0 fast, 1 normal,
//            2 thorough, time_budget_ms: float, max_symbols: int) -> list of dict
// One dict per symbol read (none when nothing was read), with the keys
// payload, corners, rows, columns, ec_level, codewords_corrected, erasures,
// path, eci and macro. The GIL is released while the engine reads.
void AddReaderFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
