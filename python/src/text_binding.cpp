#include "text_binding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload_text.h"

namespace py = pybind11;

namespace bzpy {
namespace {

py::object PayloadText(const py::bytes& payload, const py::iterable& eci) {
    std::vector<bzreader::Eci> designators;
    for (const py::handle designator : eci) {
        bzreader::Eci e;
        const int64_t value = designator.attr("value").cast<int64_t>();
        const int64_t offset = designator.attr("offset").cast<int64_t>();
        // A value outside the table and an offset beyond the payload give
        // no text, as PayloadText says; here only their range is kept.
        e.value = value >= 0 && value <= UINT32_MAX ? static_cast<uint32_t>(value) : UINT32_MAX;
        e.payloadOffset = offset >= 0 ? static_cast<size_t>(offset) : SIZE_MAX;
        designators.push_back(e);
    }
    const std::string bytes = payload;
    std::string text;
    if (!bzcli::PayloadText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), designators, &text))
        return py::none();
    return py::str(text);  // well-formed UTF-8, as PayloadText makes it
}

}  // namespace

void AddTextFunctions(py::module_& module) {
    module.def("payload_text", &PayloadText, py::arg("payload"), py::arg("eci"),
               "bzcli::PayloadText: the payload's text, or None");
}

}  // namespace bzpy
