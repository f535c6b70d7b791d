#include "reader_binding.h"
#include "unlocked_work.h"

#include <bzreader.h>

#include <cstdint>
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

// The engine's status as the value of bzreader::Status, and the symbols.
py::tuple ReadAll(const GreyArray& pixels, int effort, double timeBudgetMs, int maxSymbols) {
    if (pixels.ndim() != 2) throw py::value_error("read_all takes a 2-D grey array");
    if (effort < 0 || effort > 2) throw py::value_error("effort is 0, 1 or 2");
    if (pixels.shape(0) > INT32_MAX || pixels.shape(1) > INT32_MAX)
        throw py::value_error("read_all takes at most 2147483647 pixels a side");
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = static_cast<int32_t>(pixels.shape(1));
    view.height = static_cast<int32_t>(pixels.shape(0));
    bzreader::ReadOptions options;
    options.effort = static_cast<bzreader::Effort>(effort);
    options.timeBudgetMs = timeBudgetMs;
    options.maxSymbols = maxSymbols;
    std::vector<bzreader::ReadResult> results;
    bzreader::Status status = bzreader::Status::NotFound;
    {
        UnlockedWork unlocked;
        results = bzreader::ReadAll(view, options, &status);
    }
    py::list symbols;
    for (const bzreader::ReadResult& result : results) {
        if (result.status == bzreader::Status::Ok) symbols.append(ResultAsDict(result));
    }
    return py::make_tuple(static_cast<int>(status), symbols);
}

double DefaultTimeBudgetMs(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return 1000.0;
    return bzreader::DefaultTimeBudgetMs(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace

void AddReaderFunctions(py::module_& module) {
    module.def("read_all", &ReadAll, py::arg("pixels").noconvert(), py::arg("effort"), py::arg("time_budget_ms"),
               py::arg("max_symbols"), "bzreader::ReadAll: (status, one dict per symbol read)");
    module.def("default_time_budget_ms", &DefaultTimeBudgetMs, py::arg("width"), py::arg("height"),
               "bzreader::DefaultTimeBudgetMs: 1000 ms plus 50 ms per megapixel");
}

}  // namespace bzpy
