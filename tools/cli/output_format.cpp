#include "output_format.h"

#include <cstdio>

#include "bzdecode.h"
#include "escaped_text.h"
#include "payload_text.h"
#include "result_codes.h"
#include "utf8.h"

namespace bzcli {

namespace {

void AppendUnicodeEscape(std::string* out, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
    *out += buffer;
}

std::string FormatMilliseconds(double milliseconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", milliseconds);
    return buffer;
}

}  // namespace

std::string HexDigits(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string JsonString(const unsigned char* bytes, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length;) {
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            const size_t n = Utf8SequenceLength(bytes, length, i);
            if (n == 0) {
                AppendUnicodeEscape(&out, c);
                ++i;
            } else {
                out.append(reinterpret_cast<const char*>(bytes + i), n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) AppendUnicodeEscape(&out, c);
                else out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    out.push_back('"');
    return out;
}

std::string JsonString(const std::string& text) {
    return JsonString(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string TextJson(const unsigned char* bytes, size_t length, const std::vector<bzreader::Eci>& eci) {
    std::string text;
    return PayloadText(bytes, length, eci, &text) ? JsonString(text) : "null";
}

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The decoder's bytes come with no designators.
const std::vector<bzreader::Eci> kNoEci;

// What one entry prints: its bytes, and the engine's result they belong
// to (null for the decoder's bytes and for a failure, which print no
// engine fields).
struct Entry {
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    const bzreader::ReadResult* symbol = nullptr;
    size_t index = 0;  // the symbol's in its picture
};

Entry EntryOf(const FileOutcome& outcome, size_t entry) {
    Entry view;
    if (outcome.result != BzOk) return view;
    if (!outcome.symbols.empty()) {
        view.index = entry < outcome.symbols.size() ? entry : outcome.symbols.size() - 1;
        view.symbol = &outcome.symbols[view.index];
        view.bytes = view.symbol->payload.data();
        view.length = view.symbol->payload.size();
    } else {
        view.bytes = outcome.decoderPayload.data();
        view.length = outcome.decoderPayload.size();
    }
    return view;
}

std::string NumberOrNull(int64_t value) { return value >= 0 ? std::to_string(value) : "null"; }

std::string StringOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

}  // namespace

std::string MacroFieldsJson(const bzreader::Macro& macro) {
    return ",\"segmentCount\":" + NumberOrNull(macro.segmentCount) + ",\"fileName\":" + StringOrNull(macro.fileName) +
           ",\"timeStamp\":" + NumberOrNull(macro.timeStamp) + ",\"sender\":" + StringOrNull(macro.sender) +
           ",\"addressee\":" + StringOrNull(macro.addressee) + ",\"fileSize\":" + NumberOrNull(macro.fileSize) +
           ",\"checksum\":" + NumberOrNull(macro.checksum);
}

std::string EciJson(const std::vector<bzreader::Eci>& eci) {
    std::string out = "[";
    for (size_t k = 0; k < eci.size(); ++k) {
        if (k > 0) out += ",";
        out += "{\"designator\":" + std::to_string(eci[k].designator) +
               ",\"value\":" + std::to_string(eci[k].value) +
               ",\"offset\":" + std::to_string(eci[k].payloadOffset) + "}";
    }
    return out + "]";
}

namespace {

// The engine's fields, each after a comma.
std::string LocationFields(const bzreader::ReadResult& symbol) {
    std::string out = ",\"path\":";
    out += symbol.path == bzreader::ReadPath::Engine ? "\"engine\"" : "\"decoder\"";
    out += ",\"corners\":[";
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += ",";
        out += "[" + Number(symbol.corners[i].x) + "," + Number(symbol.corners[i].y) + "]";
    }
    out += "],\"rows\":" + std::to_string(symbol.rows);
    out += ",\"dataColumns\":" + std::to_string(symbol.dataColumns);
    out += ",\"ecLevel\":" + std::to_string(symbol.ecLevel);
    out += ",\"eci\":" + EciJson(symbol.eci);
    out += ",\"macro\":";
    if (!symbol.macro.present) {
        out += "null";
    } else {
        out += "{\"segmentIndex\":" + std::to_string(symbol.macro.segmentIndex) +
               ",\"fileId\":" + JsonString(symbol.macro.fileId) +
               ",\"lastSegment\":" + (symbol.macro.lastSegment ? "true" : "false") +
               MacroFieldsJson(symbol.macro) + "}";
    }
    const char* format = bzreader::FormatName(symbol.format);
    out += ",\"format\":" + (format != nullptr ? JsonString(format) : std::string("null"));
    return out;
}

}  // namespace

size_t EntryCount(const FileOutcome& outcome) {
    return outcome.result == BzOk && outcome.symbols.size() > 1 ? outcome.symbols.size() : 1;
}

std::string JsonLine(const FileOutcome& outcome, size_t entry, bool numbered) {
    const bool decoded = outcome.result == BzOk;
    const Entry view = EntryOf(outcome, entry);
    std::string message = ResultCodeMessage(outcome.result);
    if (!outcome.detail.empty()) message += ": " + outcome.detail;

    std::string out = "{\"file\":" + JsonString(outcome.file);
    const auto* name = reinterpret_cast<const unsigned char*>(outcome.file.data());
    if (!IsValidUtf8(name, outcome.file.size()))
        out += ",\"fileHex\":\"" + HexDigits(name, outcome.file.size()) + "\"";
    if (numbered) {
        out += ",\"symbol\":";
        out += view.symbol != nullptr ? std::to_string(view.index) : "null";
    }
    out += ",\"result\":" + std::to_string(outcome.result);
    out += ",\"name\":" + JsonString(std::string(ResultCodeName(outcome.result)));
    out += ",\"message\":" + JsonString(message);
    out += ",\"length\":" + std::to_string(view.length);
    out += ",\"hex\":\"" + HexDigits(view.bytes, view.length) + "\"";
    out += ",\"text\":";
    out += decoded ? TextJson(view.bytes, view.length, view.symbol != nullptr ? view.symbol->eci : kNoEci) : "null";
    out += ",\"milliseconds\":";
    out += outcome.decodeRan ? FormatMilliseconds(outcome.milliseconds) : "null";
    if (view.symbol != nullptr) out += LocationFields(*view.symbol);
    out += "}";
    return out;
}

std::string HexLine(const FileOutcome& outcome, size_t entry, bool numbered) {
    const Entry view = EntryOf(outcome, entry);
    std::string line = EscapedFileName(outcome.file);
    if (numbered && view.symbol != nullptr) line += ":" + std::to_string(view.index);
    line += ": " + std::to_string(outcome.result) + " " + ResultCodeName(outcome.result);
    if (outcome.result == BzOk) line += " " + HexDigits(view.bytes, view.length);
    return line;
}

std::string TextLine(const FileOutcome& outcome, size_t entry, bool numbered) {
    const Entry view = EntryOf(outcome, entry);
    std::string line = EscapedFileName(outcome.file);
    if (numbered && view.symbol != nullptr) line += ":" + std::to_string(view.index);
    line += ": ";
    if (outcome.result != BzOk) return line + "[" + ResultCodeName(outcome.result) + "]";
    std::string text = EscapedText(view.bytes, view.length);
    if (!text.empty() && text[0] == '[') text.replace(0, 1, "\\x5b");
    return line + text;
}

std::string RawRecord(const FileOutcome& outcome, size_t entry) {
    const Entry view = EntryOf(outcome, entry);
    std::string record;
    if (view.length > 0) record.assign(reinterpret_cast<const char*>(view.bytes), view.length);
    record.push_back('\n');
    return record;
}

std::string ErrorLine(const FileOutcome& outcome) {
    return outcome.file + ": " + ExplainResult(outcome.result, outcome.detail);
}

}  // namespace bzcli
