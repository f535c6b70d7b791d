#include "output_format.h"

#include <cstdio>

#include "bzdecode.h"
#include "result_codes.h"

namespace bzcli {

namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when none
// starts there.
size_t Utf8SequenceLength(const unsigned char* bytes, size_t length, size_t i) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) return 1;
    size_t need;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;  // continuation byte, C0, C1 or F5 ... FF
    }
    if (length - i < need) return 0;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return 0;
    for (size_t k = 2; k < need; ++k)
        if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return 0;
    return need;
}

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

bool IsValidUtf8(const unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length;) {
        const size_t n = Utf8SequenceLength(bytes, length, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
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

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The engine's fields, each after a comma.
std::string LocationFields(const FileOutcome& outcome) {
    std::string out = ",\"path\":";
    out += outcome.readByEngine ? "\"engine\"" : "\"decoder\"";
    out += ",\"corners\":[";
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += ",";
        out += "[" + Number(outcome.corners[2 * i]) + "," + Number(outcome.corners[2 * i + 1]) + "]";
    }
    out += "],\"rows\":" + std::to_string(outcome.rows);
    out += ",\"dataColumns\":" + std::to_string(outcome.dataColumns);
    out += ",\"ecLevel\":" + std::to_string(outcome.ecLevel);
    out += ",\"eci\":[";
    for (size_t k = 0; k < outcome.eci.size(); ++k) {
        if (k > 0) out += ",";
        out += "{\"designator\":" + std::to_string(outcome.eci[k].designator) +
               ",\"value\":" + std::to_string(outcome.eci[k].value) +
               ",\"offset\":" + std::to_string(outcome.eci[k].offset) + "}";
    }
    out += "],\"macro\":";
    if (!outcome.macro) {
        out += "null";
    } else {
        out += "{\"segmentIndex\":" + std::to_string(outcome.macroSegmentIndex) +
               ",\"fileId\":" + JsonString(outcome.macroFileId) +
               ",\"lastSegment\":" + (outcome.macroLastSegment ? "true" : "false") + "}";
    }
    return out;
}

}  // namespace

std::string JsonLine(const FileOutcome& outcome) {
    const bool decoded = outcome.result == BzOk;
    const unsigned char* payload = decoded ? outcome.payload : nullptr;
    const size_t length = decoded ? outcome.payloadLength : 0;
    std::string message = ResultCodeMessage(outcome.result);
    if (!outcome.detail.empty()) message += ": " + outcome.detail;

    std::string out = "{\"file\":" + JsonString(outcome.file);
    out += ",\"result\":" + std::to_string(outcome.result);
    out += ",\"name\":" + JsonString(std::string(ResultCodeName(outcome.result)));
    out += ",\"message\":" + JsonString(message);
    out += ",\"length\":" + std::to_string(length);
    out += ",\"hex\":\"" + HexDigits(payload, length) + "\"";
    out += ",\"text\":";
    out += decoded && IsValidUtf8(payload, length) ? JsonString(payload, length) : "null";
    out += ",\"milliseconds\":";
    out += outcome.decodeRan ? FormatMilliseconds(outcome.milliseconds) : "null";
    if (decoded && outcome.located) out += LocationFields(outcome);
    out += "}";
    return out;
}

std::string HexLine(const FileOutcome& outcome) {
    std::string line = outcome.file + ": " + std::to_string(outcome.result) + " " + ResultCodeName(outcome.result);
    if (outcome.result == BzOk) line += " " + HexDigits(outcome.payload, outcome.payloadLength);
    return line;
}

std::string RawRecord(const FileOutcome& outcome) {
    std::string record;
    if (outcome.result == BzOk) record.assign(reinterpret_cast<const char*>(outcome.payload), outcome.payloadLength);
    record.push_back('\n');
    return record;
}

std::string ErrorLine(const FileOutcome& outcome) {
    return outcome.file + ": " + ExplainResult(outcome.result, outcome.detail);
}

}  // namespace bzcli
