#include "reader_binding.h"
#include "unlocked_work.h"

#include <bzreader.h>

#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace bzpy {
namespace {

using GreyArray = py::array_t<uint8_t, py::array::c_style>;

py::dict ResultAsDict(const bzreader::ReadResult& result) {
    py::list corners;
    for (const bzreader::Point& corner : result.corners) corners.append(py::make_tuple(corner.x, corner.y));
    py::list eci;
    for (const bzreader::Eci& designator : result.eci) {
        eci.append(py::make_tuple(designator.designator, designator.value, designator.payloadOffset));
    }
    py::object macro = py::none();
    if (result.macro.present) {
        macro = py::make_tuple(result.macro.segmentIndex, py::str(result.macro.fileId),
                               result.macro.lastSegment);
    }
    py::dict fields;
    fields["payload"] = py::bytes(reinterpret_cast<const char*>(result.payload.data()), result.payload.size());
    fields["corners"] = corners;
    fields["rows"] = result.rows;
    fields["columns"] = result.dataColumns;
    fields["ec_level"] = result.ecLevel;
    fields["codewords_corrected"] = result.codewordsCorrected;
    fields["erasures"] = result.erasures;
    fields["path"] = result.path == bzreader::ReadPath::Decoder ? "decoder" : "engine";
    fields["eci"] = eci;
    fields["macro"] = macro;
    return fields;
}

py::list ReadAll(const GreyArray& pixels, int effort, double timeBudgetMs, int maxSymbols) {
    if (pixels.ndim() != 2) throw py::value_error("read_all takes a 2-D grey array");
    if (effort < 0 || effort > 2) throw py::value_error("effort is 0, 1 or 2");
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = static_cast<int32_t>(pixels.shape(1));
    view.height = static_cast<int32_t>(pixels.shape(0));
    bzreader::ReadOptions options;
    options.effort = static_cast<bzreader::Effort>(effort);
    options.timeBudgetMs = timeBudgetMs;
    options.maxSymbols = maxSymbols;
    std::vector<bzreader::ReadResult> results;
    {
        UnlockedWork unlocked;
        results = bzreader::ReadAll(view, options);
    }
    py::list symbols;
    for (const bzreader::ReadResult& result : results) {
        if (result.status == bzreader::Status::Ok) symbols.append(ResultAsDict(result));
    }
    return symbols;
}

}  // namespace

void AddReaderFunctions(py::module_& module) {
    module.def("read_all", &ReadAll, py::arg("pixels").noconvert(), py::arg("effort"), py::arg("time_budget_ms"),
               py::arg("max_symbols"), "bzreader::ReadAll: one dict per symbol read");
}

}  // namespace bzpy
