// The entry points the JavaScript package calls in the WebAssembly build:
// an engine read whose results come back as one flat little-endian buffer
// (read by web/lib/results.js), and the layout of the five functions'
// record, which JavaScript fills itself. The five functions themselves are
// exported from the module under their own names.
//
// Buffer of bzw_read, every integer 32 bits unless said otherwise:
//   status (bzreader::Status), count, then per symbol:
//   format, rows, dataColumns, ecLevel, codewordsCorrected, erasures,
//   path (0 decoder, 1 engine), mirrored (0/1),
//   8 doubles (corners x, y: top-left, top-right, bottom-right, bottom-left),
//   payload length and bytes,
//   ECI count, then designator, value, payloadOffset each,
//   macro present, segmentIndex, lastSegment, segmentCount, checksum,
//   timeStamp and fileSize as doubles (-1 where absent),
//   fileId, fileName, sender, addressee: length and bytes each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "bzdecode.h"
#include "bzreader.h"

namespace {

// Appends values in the byte order of WebAssembly (little-endian), which
// is also this build's own.
class Writer {
public:
    void Int(int32_t value) { Raw(&value, sizeof value); }
    void Uint(uint32_t value) { Raw(&value, sizeof value); }
    void Double(double value) { Raw(&value, sizeof value); }
    void Bytes(const void* data, size_t size) {
        Uint(static_cast<uint32_t>(size));
        Raw(data, size);
    }
    void Text(const std::string& text) { Bytes(text.data(), text.size()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void Raw(const void* data, size_t size) {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    std::vector<uint8_t> bytes_;
};

void WriteResult(const bzreader::ReadResult& result, Writer* out) {
    out->Int(static_cast<int32_t>(result.format));
    out->Int(result.rows);
    out->Int(result.dataColumns);
    out->Int(result.ecLevel);
    out->Int(result.codewordsCorrected);
    out->Int(result.erasures);
    out->Int(result.path == bzreader::ReadPath::Decoder ? 0 : 1);
    out->Int(result.mirrored ? 1 : 0);
    for (const bzreader::Point& corner : result.corners) {
        out->Double(corner.x);
        out->Double(corner.y);
    }
    out->Bytes(result.payload.data(), result.payload.size());
    out->Uint(static_cast<uint32_t>(result.eci.size()));
    for (const bzreader::Eci& eci : result.eci) {
        out->Uint(eci.designator);
        out->Uint(eci.value);
        out->Uint(static_cast<uint32_t>(eci.payloadOffset));
    }
    const bzreader::Macro& macro = result.macro;
    out->Int(macro.present ? 1 : 0);
    out->Int(macro.segmentIndex);
    out->Int(macro.lastSegment ? 1 : 0);
    out->Int(macro.segmentCount);
    out->Int(macro.checksum);
    // Both fit a double exactly: a time stamp or size from a symbol is far
    // below 2^53.
    out->Double(static_cast<double>(macro.timeStamp));
    out->Double(static_cast<double>(macro.fileSize));
    out->Text(macro.fileId);
    out->Text(macro.fileName);
    out->Text(macro.sender);
    out->Text(macro.addressee);
}

}  // namespace

extern "C" {

// Reads the symbols of a packed grey picture (width x height bytes) and
// returns a buffer of the layout above, from malloc, for bzw_free; its
// size goes to *size. effort 0, 1 or 2 and the rest as ReadOptions takes
// them (out-of-range values give the status InvalidOption). Null only
// where the buffer itself cannot be had.
EMSCRIPTEN_KEEPALIVE uint8_t* bzw_read(const uint8_t* grey, int32_t width, int32_t height,
                                       int32_t effort, double timeBudgetMs, int32_t maxSymbols,
                                       uint32_t formats, uint32_t* size) {
    bzreader::GreyView view;
    view.data = grey;
    view.width = width;
    view.height = height;
    bzreader::ReadOptions options;
    options.effort = static_cast<bzreader::Effort>(effort);
    options.timeBudgetMs = timeBudgetMs;
    options.maxSymbols = maxSymbols;
    options.formats = formats;
    bzreader::Status status = bzreader::Status::InvalidOption;
    std::vector<bzreader::ReadResult> results;
    // An effort outside the three is refused here: the enum is not to be
    // given a value it does not name.
    if (effort >= 0 && effort <= 2) results = bzreader::ReadAll(view, options, &status);
    Writer out;
    out.Int(static_cast<int32_t>(status));
    out.Int(static_cast<int32_t>(results.size()));
    for (const bzreader::ReadResult& result : results) WriteResult(result, &out);
    const std::vector<uint8_t>& bytes = out.bytes();
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    *size = static_cast<uint32_t>(bytes.size());
    return copy;
}

EMSCRIPTEN_KEEPALIVE void bzw_free(void* buffer) { std::free(buffer); }

// Where JavaScript finds the fields of BzBarImage: its size, then the
// offsets of image, width, height, data and dataLength.
EMSCRIPTEN_KEEPALIVE void bzw_record_layout(int32_t* out) {
    out[0] = static_cast<int32_t>(sizeof(BzBarImage));
    out[1] = static_cast<int32_t>(offsetof(BzBarImage, image));
    out[2] = static_cast<int32_t>(offsetof(BzBarImage, width));
    out[3] = static_cast<int32_t>(offsetof(BzBarImage, height));
    out[4] = static_cast<int32_t>(offsetof(BzBarImage, data));
    out[5] = static_cast<int32_t>(offsetof(BzBarImage, dataLength));
}

}  // extern "C"
