#include "escaped_text.h"

#include "utf8.h"

namespace bzcli {

namespace {

void AppendByteEscape(std::string* out, unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    out->append("\\x");
    out->push_back(kDigits[byte >> 4]);
    out->push_back(kDigits[byte & 0x0F]);
}

// U+0080 ... U+009F, the C1 controls, are 0xC2 0x80 ... 0xC2 0x9F in UTF-8.
bool IsC1Control(const unsigned char* sequence, size_t length) {
    return length == 2 && sequence[0] == 0xC2 && sequence[1] <= 0x9F;
}

std::string Escaped(const unsigned char* bytes, size_t length, bool escapeBackslash) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            const size_t n = Utf8SequenceLength(bytes, length, i);
            if (n == 0 || IsC1Control(bytes + i, n)) {
                const size_t escaped = n == 0 ? 1 : n;
                for (size_t k = 0; k < escaped; ++k) AppendByteEscape(&out, bytes[i + k]);
                i += escaped;
            } else {
                out.append(reinterpret_cast<const char*>(bytes + i), n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '\\': out += escapeBackslash ? "\\\\" : "\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) AppendByteEscape(&out, c);
                else out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    return out;
}

}  // namespace

std::string EscapedText(const unsigned char* bytes, size_t length) { return Escaped(bytes, length, true); }

std::string EscapedText(const std::string& bytes) {
    return EscapedText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string EscapedFileName(const std::string& name) {
    return Escaped(reinterpret_cast<const unsigned char*>(name.data()), name.size(), false);
}

}  // namespace bzcli
