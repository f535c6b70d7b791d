#include "merge_binding.h"
#include "reader_binding.h"

#include <bzreader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace pybind11::literals;

namespace bzpy {
namespace {

// An int field of a symbol, within [low, high]; None gives fallback.
int64_t IntField(const py::handle& owner, const char* name, int64_t low, int64_t high, int64_t fallback) {
    const py::object value = owner.attr(name);
    if (value.is_none()) return fallback;
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error(std::string(name) + " is an int or None");
    const int64_t number = value.cast<int64_t>();
    if (number < low || number > high)
        throw py::value_error(std::string(name) + " is " + std::to_string(low) + " to " + std::to_string(high));
    return number;
}

std::string TextField(const py::handle& owner, const char* name) {
    const py::object value = owner.attr(name);
    if (value.is_none()) return std::string();
    if (!py::isinstance<py::str>(value)) throw py::type_error(std::string(name) + " is a str or None");
    return value.cast<std::string>();
}

// A Symbol's bytes, designators and control block as the engine's result.
bzreader::ReadResult ResultOf(const py::handle& symbol) {
    bzreader::ReadResult result;
    result.status = bzreader::Status::Ok;
    const py::object payload = symbol.attr("payload");
    if (!py::isinstance<py::bytes>(payload)) throw py::type_error("payload is bytes");
    const std::string bytes = payload.cast<std::string>();
    result.payload.assign(bytes.begin(), bytes.end());
    for (const py::handle eci : symbol.attr("eci")) {
        bzreader::Eci designator;
        designator.designator = static_cast<uint32_t>(IntField(eci, "designator", 0, UINT32_MAX, 0));
        designator.value = static_cast<uint32_t>(IntField(eci, "value", 0, UINT32_MAX, 0));
        designator.payloadOffset = static_cast<size_t>(IntField(eci, "offset", 0, INT64_MAX, 0));
        result.eci.push_back(designator);
    }
    const py::object macro = symbol.attr("macro");
    if (macro.is_none()) return result;
    bzreader::Macro& m = result.macro;
    m.present = true;
    m.segmentIndex = static_cast<int32_t>(IntField(macro, "segment_index", 0, INT32_MAX, -1));
    m.fileId = TextField(macro, "file_id");
    m.lastSegment = macro.attr("last_segment").cast<bool>();
    m.segmentCount = static_cast<int32_t>(IntField(macro, "segment_count", 1, INT32_MAX, -1));
    m.fileName = TextField(macro, "file_name");
    m.timeStamp = IntField(macro, "time_stamp", 0, INT64_MAX, -1);
    m.sender = TextField(macro, "sender");
    m.addressee = TextField(macro, "addressee");
    m.fileSize = IntField(macro, "file_size", 0, INT64_MAX, -1);
    m.checksum = static_cast<int32_t>(IntField(macro, "checksum", 0, 0xFFFF, -1));
    return result;
}

py::list MergeSequence(const py::list& symbols) {
    const py::object eciType = py::module_::import("bzdecode._symbols").attr("Eci");
    std::vector<bzreader::ReadResult> results;
    results.reserve(symbols.size());
    for (size_t k = 0; k < symbols.size(); ++k) {
        try {
            results.push_back(ResultOf(symbols[k]));
        } catch (py::error_already_set& error) {
            // An attribute a user-made Symbol lacks, named with its place.
            throw py::type_error("symbol " + std::to_string(k) + ": " + error.what());
        } catch (const py::cast_error& error) {
            throw py::type_error("symbol " + std::to_string(k) + ": " + error.what());
        } catch (const py::builtin_exception& error) {
            if (dynamic_cast<const py::value_error*>(&error) != nullptr)
                throw py::value_error("symbol " + std::to_string(k) + ": " + error.what());
            throw py::type_error("symbol " + std::to_string(k) + ": " + error.what());
        }
    }
    py::list files;
    for (const bzreader::MergedFile& file : bzreader::MergeSequence(results)) {
        py::list missing;
        for (const int32_t index : file.missingSegments)
            if (index >= 0) missing.append(index);
        py::tuple eci(file.eci.size());
        for (size_t k = 0; k < file.eci.size(); ++k)
            eci[k] = eciType("designator"_a = file.eci[k].designator, "value"_a = file.eci[k].value,
                             "offset"_a = file.eci[k].payloadOffset);
        py::tuple segments(file.segments.size());
        size_t joinedLength = 0;
        for (size_t k = 0; k < file.segments.size(); ++k) {
            segments[k] = symbols[file.segments[k].symbol];
            joinedLength += results[file.segments[k].symbol].payload.size();
        }
        const bzreader::Macro& fields = file.fields;
        py::object payload = py::none();
        if (file.status == bzreader::MergeStatus::Ok)
            payload = py::bytes(reinterpret_cast<const char*>(file.payload.data()), file.payload.size());
        files.append(py::dict(
            "status"_a = static_cast<int>(file.status), "file_id"_a = MacroText(file.fileId), "payload"_a = payload,
            "segment_count"_a = NumberOrNone(file.segmentCount), "missing_segments"_a = py::tuple(missing),
            "file_name"_a = TextOrNone(fields.fileName), "time_stamp"_a = NumberOrNone(fields.timeStamp),
            "sender"_a = TextOrNone(fields.sender), "addressee"_a = TextOrNone(fields.addressee),
            "file_size"_a = NumberOrNone(fields.fileSize), "checksum"_a = NumberOrNone(fields.checksum),
            "eci"_a = eci, "segments"_a = segments, "joined_length"_a = joinedLength));
    }
    return files;
}

}  // namespace

void AddMergeFunctions(py::module_& module) {
    module.def("merge_sequence", &MergeSequence, py::arg("symbols"),
               "bzreader::MergeSequence: one dict per macro file of the symbols given");
}

}  // namespace bzpy
