#include "engine_fields.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace bztest {
namespace {

const char* const kStatusNames[] = {"ok", "not-found", "invalid-argument", "out-of-memory",
                                    "timed-out", "invalid-option"};

// A double's bits, so that two builds' corners compare exactly.
std::string Bits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    return text;
}

std::string SymbolFields(const bzreader::ReadResult& r) {
    std::string out = std::to_string(static_cast<int>(r.format)) + "," + std::to_string(r.rows) + "," +
                      std::to_string(r.dataColumns) + "," + std::to_string(r.ecLevel) + "," +
                      std::to_string(r.codewordsCorrected) + "," + std::to_string(r.erasures) + "," +
                      (r.path == bzreader::ReadPath::Decoder ? "0" : "1") + "," + (r.mirrored ? "1" : "0");
    for (const bzreader::Point& p : r.corners) out += "," + Bits(p.x) + "," + Bits(p.y);
    out += "," + Hex(r.payload.data(), r.payload.size()) + ",eci";
    for (const bzreader::Eci& e : r.eci)
        out += ":" + std::to_string(e.designator) + "/" + std::to_string(e.value) + "/" +
               std::to_string(e.payloadOffset);
    const bzreader::Macro& m = r.macro;
    out += ",macro";
    if (m.present)
        out += ":" + std::to_string(m.segmentIndex) + ":" + Hex(m.fileId) + ":" +
               (m.lastSegment ? "1" : "0") + ":" + std::to_string(m.segmentCount) + ":" +
               Hex(m.fileName) + ":" + std::to_string(m.timeStamp) + ":" + Hex(m.sender) + ":" +
               Hex(m.addressee) + ":" + std::to_string(m.fileSize) + ":" + std::to_string(m.checksum);
    return out;
}

}  // namespace

std::string Hex(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string Hex(const std::string& text) { return Hex(text.data(), text.size()); }

std::string EngineFields(bzreader::Status status, const std::vector<bzreader::ReadResult>& results) {
    const size_t code = static_cast<size_t>(status);
    std::string line = std::string("engine:") +
                       (code < sizeof kStatusNames / sizeof kStatusNames[0] ? kStatusNames[code] : "?") + ":" +
                       std::to_string(results.size());
    for (const bzreader::ReadResult& r : results) line += "\t" + SymbolFields(r);
    return line;
}

}  // namespace bztest
