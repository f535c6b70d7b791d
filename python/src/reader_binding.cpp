#include "reader_binding.h"
#include "unlocked_work.h"

#include <bzreader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

namespace py = pybind11;
using namespace pybind11::literals;

namespace bzpy {
namespace {

using GreyArray = py::array_t<uint8_t, py::array::c_style>;

// The package's result types (bzdecode/_symbols.py), looked up once a call.
struct SymbolTypes {
    py::object symbol, eci, macro;
};

SymbolTypes LoadSymbolTypes() {
    const py::module_ symbols = py::module_::import("bzdecode._symbols");
    return SymbolTypes{symbols.attr("Symbol"), symbols.attr("Eci"), symbols.attr("Macro")};
}

}  // namespace

py::str MacroText(const std::string& text) {
    // The control block's text fields hold what text compaction makes,
    // ASCII, where ISO 8859-1 and UTF-8 agree; as 8859-1 any byte decodes.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

py::object TextOrNone(const std::string& text) {
    return text.empty() ? py::object(py::none()) : py::object(MacroText(text));
}

py::object NumberOrNone(int64_t value) { return value >= 0 ? py::object(py::int_(value)) : py::object(py::none()); }

namespace {

// The engine's result as the package's Symbol: the one conversion between
// the two, field by field here and nowhere else.
py::object SymbolOf(const SymbolTypes& types, const bzreader::ReadResult& result) {
    py::tuple corners(4);
    for (size_t i = 0; i < 4; ++i) corners[i] = py::make_tuple(result.corners[i].x, result.corners[i].y);
    py::tuple eci(result.eci.size());
    for (size_t i = 0; i < result.eci.size(); ++i) {
        const bzreader::Eci& designator = result.eci[i];
        eci[i] = types.eci("designator"_a = designator.designator, "value"_a = designator.value,
                           "offset"_a = designator.payloadOffset);
    }
    py::object macro = py::none();
    if (result.macro.present) {
        const bzreader::Macro& m = result.macro;
        macro = types.macro("segment_index"_a = m.segmentIndex, "file_id"_a = MacroText(m.fileId),
                            "last_segment"_a = m.lastSegment, "segment_count"_a = NumberOrNone(m.segmentCount),
                            "file_name"_a = TextOrNone(m.fileName), "time_stamp"_a = NumberOrNone(m.timeStamp),
                            "sender"_a = TextOrNone(m.sender), "addressee"_a = TextOrNone(m.addressee),
                            "file_size"_a = NumberOrNone(m.fileSize), "checksum"_a = NumberOrNone(m.checksum));
    }
    return types.symbol(
        "payload"_a = py::bytes(reinterpret_cast<const char*>(result.payload.data()), result.payload.size()),
        "corners"_a = corners, "rows"_a = result.rows, "columns"_a = result.dataColumns,
        "ec_level"_a = result.ecLevel, "codewords_corrected"_a = result.codewordsCorrected,
        "erasures"_a = result.erasures,
        "path"_a = result.path == bzreader::ReadPath::Decoder ? "decoder" : "engine", "eci"_a = eci,
        "macro"_a = macro, "format"_a = bzreader::FormatName(result.format));
}

// The engine's status as the value of bzreader::Status, and the symbols.
py::tuple ReadAll(const GreyArray& pixels, int effort, double timeBudgetMs, int maxSymbols) {
    if (pixels.ndim() != 2) throw py::value_error("read_all takes a 2-D grey array");
    if (effort < 0 || effort > 2) throw py::value_error("effort is 0, 1 or 2");
    if (maxSymbols < 0) throw py::value_error("max_symbols is 0 (every symbol) or more");
    if (pixels.shape(0) > INT32_MAX || pixels.shape(1) > INT32_MAX)
        throw py::value_error("read_all takes at most 2147483647 pixels a side");
    // Looked up before the read, so that a package without its types fails
    // before any work.
    const SymbolTypes types = LoadSymbolTypes();
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = static_cast<int32_t>(pixels.shape(1));
    view.height = static_cast<int32_t>(pixels.shape(0));
    bzreader::ReadOptions options;
    options.effort = static_cast<bzreader::Effort>(effort);
    options.timeBudgetMs = timeBudgetMs;
    // The engine takes a count of at least 1; every symbol is as many as a
    // count can say.
    options.maxSymbols = maxSymbols > 0 ? maxSymbols : INT32_MAX;
    std::vector<bzreader::ReadResult> results;
    bzreader::Status status = bzreader::Status::NotFound;
    {
        UnlockedWork unlocked;
        results = bzreader::ReadAll(view, options, &status);
    }
    py::list symbols;
    for (const bzreader::ReadResult& result : results) {
        if (result.status == bzreader::Status::Ok) symbols.append(SymbolOf(types, result));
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
               py::arg("max_symbols"), "bzreader::ReadAll: (status, one bzdecode.Symbol per symbol read)");
    module.def("default_time_budget_ms", &DefaultTimeBudgetMs, py::arg("width"), py::arg("height"),
               "bzreader::DefaultTimeBudgetMs: 1000 ms plus 50 ms per megapixel");
}

}  // namespace bzpy
