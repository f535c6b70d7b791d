#include "decoder_binding.h"
#include "unlocked_work.h"

#include <bzdecode.h>

#include <cstring>
#include <string>

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace bzpy {
namespace {

using GreyArray = py::array_t<uint8_t, py::array::c_style>;

py::tuple LoadBmp(const py::bytes& path) {
    const std::string name = path;
    BzBarImage record;
    BzPDF417Init(&record);
    int code = 0;
    {
        UnlockedWork unlocked;
        code = BzLoadBmpfile(name.c_str(), &record);
    }
    if (code != BzOk || record.image == nullptr) {
        // Whatever a failed load left in the record is released with it.
        BzPDF417MemoryFree(&record);
        return py::make_tuple(code, py::none());
    }
    GreyArray grey({record.height, record.width});
    std::memcpy(grey.mutable_data(), record.image,
                static_cast<size_t>(record.width) * static_cast<size_t>(record.height));
    BzPDF417MemoryFree(&record);
    return py::make_tuple(code, grey);
}

py::tuple Decode(const GreyArray& pixels) {
    if (pixels.ndim() != 2) throw py::value_error("decode takes a 2-D grey array");
    BzBarImage record;
    BzPDF417Init(&record);
    // The host's pixels, as a host program hands them over: the decoder
    // never writes into them, so a read-only array is safe here.
    record.image = const_cast<unsigned char*>(pixels.data());
    record.width = static_cast<int32_t>(pixels.shape(1));
    record.height = static_cast<int32_t>(pixels.shape(0));
    int code = 0;
    {
        UnlockedWork unlocked;
        code = BzPDF417Decode(&record);
    }
    const int32_t length = code == BzOk ? record.dataLength : 0;
    py::bytes payload(reinterpret_cast<const char*>(record.data), static_cast<size_t>(length));
    // The pixels are the host's: the record lets go of them unreleased.
    BzPDF417Init(&record);
    return py::make_tuple(code, payload);
}

}  // namespace

void AddDecoderFunctions(py::module_& module) {
    module.def("load_bmp", &LoadBmp, py::arg("path"),
               "BzLoadBmpfile: (result code, grey array or None)");
    module.def("decode", &Decode, py::arg("pixels").noconvert(),
               "BzPDF417Init, the host's pixels, BzPDF417Decode: (result code, payload)");
}

}  // namespace bzpy
