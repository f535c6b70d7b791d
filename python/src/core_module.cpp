// bzdecode._core: the compiled half of the Python package. The package's
// Python half checks and converts pictures and raises the exceptions; this
// half hands pixels to the libraries and gives back their codes and results.
#include <pybind11/pybind11.h>

#include "decoder_binding.h"
#include "merge_binding.h"
#include "picture_binding.h"
#include "reader_binding.h"
#include "text_binding.h"
#include "unlocked_work.h"

PYBIND11_MODULE(_core, module) {
    module.doc() = "The libraries' calls behind the bzdecode package";
    // The project's version, the same one the libraries and the tool carry.
    module.attr("__version__") = BZDECODE_VERSION;
    bzpy::AddDecoderFunctions(module);
    bzpy::AddReaderFunctions(module);
    bzpy::AddMergeFunctions(module);
    bzpy::AddTextFunctions(module);
    bzpy::AddGateFunctions(module);
    bzpy::AddPictureFunctions(module);
}
