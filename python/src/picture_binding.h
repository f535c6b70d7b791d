// Picture files as the Python module reads them: through the reader tool's
// own picture input (tools/cli), so that a file gives the same grey
// picture, result code and message in Python as in the tool.
#ifndef BZDECODE_PYTHON_PICTURE_BINDING_H
#define BZDECODE_PYTHON_PICTURE_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds read_picture to module:
//   read_picture(path: bytes) -> (code, numpy uint8 array height x width or
//                                 None, explanation: str)
// The file is read as the tool reads it (bzcli::Picture::Load; a path of
// "-" is the file of that name, never standard input). On success the
// array holds the grey picture without a copy and the explanation is
// empty; otherwise the array is None and the explanation is the tool's
// words for the failure ("the file ends too early (BzErrFileRead, 514):
// ... - what to do"). The GIL is released while the file is read.
//   explain_result(code, detail="") -> str
// The same words for any result code (bzcli::ExplainResult).
//   is_picture_name(name: str) -> bool
// Whether the tool's -r takes a file of that name (bzcli::HasPictureEnding).
void AddPictureFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
