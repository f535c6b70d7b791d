#include "picture_binding.h"
#include "unlocked_work.h"

#include <memory>
#include <string>

#include <pybind11/numpy.h>

#include "input_list.h"
#include "picture_input.h"
#include "result_codes.h"

namespace py = pybind11;

namespace bzpy {
namespace {

py::tuple ReadPicture(const py::bytes& path) {
    std::string name = path;
    // The tool takes "-" for standard input; a module call means the file.
    if (name == "-") name = "./-";
    auto picture = std::make_unique<bzcli::Picture>();
    std::string detail;
    int code = 0;
    {
        UnlockedWork unlocked;
        code = picture->Load(name, &detail);
    }
    if (code != BzOk) return py::make_tuple(code, py::none(), bzcli::ExplainResult(code, detail));
    const BzBarImage* record = picture->record();
    const py::ssize_t height = record->height, width = record->width;
    const unsigned char* pixels = record->image;
    // The array owns the picture, whichever allocator holds its pixels.
    py::capsule owner(picture.release(), [](void* held) { delete static_cast<bzcli::Picture*>(held); });
    py::array_t<uint8_t> grey({height, width}, {width, py::ssize_t{1}}, pixels, owner);
    return py::make_tuple(code, grey, std::string());
}

}  // namespace

void AddPictureFunctions(py::module_& module) {
    module.def("read_picture", &ReadPicture, py::arg("path"),
               "The reader tool's picture input: (result code, grey array or None, explanation)");
    module.def(
        "explain_result", [](int code, const std::string& detail) { return bzcli::ExplainResult(code, detail); },
        py::arg("code"), py::arg("detail") = std::string(),
        "The tool's words for a result code: what it means, the detail, what to do");
    module.def(
        "is_picture_name", [](const std::string& name) { return bzcli::HasPictureEnding(name); }, py::arg("name"),
        "Whether the tool's folder walk (-r) takes a file of this name as a picture");
}

}  // namespace bzpy
