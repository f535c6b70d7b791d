// The payloads' text as the Python module's core shows it.
#ifndef BZDECODE_PYTHON_TEXT_BINDING_H
#define BZDECODE_PYTHON_TEXT_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds payload_text to module:
//   payload_text(payload: bytes, eci: sequence of bzdecode.Eci) -> str or None
// The command-line tool's JSON "text" of the payload (bzcli::PayloadText):
// converted from the sets the designators name, None where it has none.
void AddTextFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
