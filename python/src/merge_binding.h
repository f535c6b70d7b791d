// bzreader::MergeSequence as the Python module's core shows it.
#ifndef BZDECODE_PYTHON_MERGE_BINDING_H
#define BZDECODE_PYTHON_MERGE_BINDING_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Adds merge_sequence to module:
//   merge_sequence(symbols: list of bzdecode.Symbol) -> list of dict
// One dict per file id, in the order of the files' first segments, with
// "status" (bzreader::MergeStatus's value), "file_id", "payload" (bytes,
// None unless joined), "segment_count" (None when no segment gives it),
// "missing_segments" (ascending, without the engine's -1), the control
// block's optional fields by their Macro names (None where no segment
// holds one), "eci" (tuple of bzdecode.Eci in the joined bytes), "segments"
// (the Symbol read for each segment, ascending index) and "joined_length"
// (the bytes the segments read would join to). Symbols without a control
// block are passed over. TypeError for a symbol whose fields are not of
// Symbol's types.
void AddMergeFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
