#include "payload_text.h"

#include <algorithm>

#include "charset_convert.h"
#include "utf8.h"

namespace bzcli {

namespace {

using K = CharsetKind;

// The character sets of the public ECI register (AIM's list of ECI
// assignments) that name one; the values between, 14 and 19 among them,
// are reserved. Shift JIS is read as Windows code page 932 on every
// platform (0x5C a backslash, 0x7E a tilde, as most readers take them,
// where strict JIS X 0201 has the yen sign and the overline), so that the
// text is the same everywhere. Windows has no code page for ISO 8859-10,
// -11, -14 and -16: there, their text is null. GB 2312 and EUC-KR go
// through Windows' code pages 936 and 949, which hold them whole (byte for
// byte the same characters) and are there on every Windows and in Wine,
// where 20936 and 51949 are not.
const std::vector<Charset> kCharsets = {
    {0, K::Converted, "Code page 437", "CP437", 437},
    {1, K::Converted, "ISO/IEC 8859-1", "ISO-8859-1", 28591},
    {2, K::Converted, "Code page 437", "CP437", 437},
    {3, K::Converted, "ISO/IEC 8859-1", "ISO-8859-1", 28591},
    {4, K::Converted, "ISO/IEC 8859-2", "ISO-8859-2", 28592},
    {5, K::Converted, "ISO/IEC 8859-3", "ISO-8859-3", 28593},
    {6, K::Converted, "ISO/IEC 8859-4", "ISO-8859-4", 28594},
    {7, K::Converted, "ISO/IEC 8859-5", "ISO-8859-5", 28595},
    {8, K::Converted, "ISO/IEC 8859-6", "ISO-8859-6", 28596},
    {9, K::Converted, "ISO/IEC 8859-7", "ISO-8859-7", 28597},
    {10, K::Converted, "ISO/IEC 8859-8", "ISO-8859-8", 28598},
    {11, K::Converted, "ISO/IEC 8859-9", "ISO-8859-9", 28599},
    {12, K::Converted, "ISO/IEC 8859-10", "ISO-8859-10", 0},
    {13, K::Converted, "ISO/IEC 8859-11", "ISO-8859-11", 0},
    {15, K::Converted, "ISO/IEC 8859-13", "ISO-8859-13", 28603},
    {16, K::Converted, "ISO/IEC 8859-14", "ISO-8859-14", 0},
    {17, K::Converted, "ISO/IEC 8859-15", "ISO-8859-15", 28605},
    {18, K::Converted, "ISO/IEC 8859-16", "ISO-8859-16", 0},
    {20, K::Converted, "Shift JIS", "CP932", 932},
    {21, K::Converted, "Windows-1250", "CP1250", 1250},
    {22, K::Converted, "Windows-1251", "CP1251", 1251},
    {23, K::Converted, "Windows-1252", "CP1252", 1252},
    {24, K::Converted, "Windows-1256", "CP1256", 1256},
    {25, K::Utf16Be, "UTF-16BE", "UTF-16BE", 0},
    {26, K::Utf8, "UTF-8", "UTF-8", 0},
    {27, K::Ascii, "US-ASCII", "ASCII", 0},
    {28, K::Converted, "Big5", "BIG5", 950},
    {29, K::Converted, "GB 2312", "GB2312", 936},
    {30, K::Converted, "EUC-KR", "EUC-KR", 949},
    {31, K::Converted, "GBK", "GBK", 936},
    {32, K::Converted, "GB 18030", "GB18030", 54936},
    {33, K::Utf16Le, "UTF-16LE", "UTF-16LE", 0},
    {34, K::Utf32Be, "UTF-32BE", "UTF-32BE", 0},
    {35, K::Utf32Le, "UTF-32LE", "UTF-32LE", 0},
    {170, K::Invariant, "ISO/IEC 646 invariant", "ASCII", 0},
    {899, K::Binary, "8-bit binary data", "", 0},
};

// The ASCII characters that ISO/IEC 646's national versions may replace,
// outside its invariant set.
bool Invariant(unsigned char c) {
    static const char kVariant[] = "#$@[\\]^`{|}~";
    return c < 0x80 && std::find(kVariant, kVariant + sizeof kVariant - 1, static_cast<char>(c)) ==
                           kVariant + sizeof kVariant - 1;
}

// The bytes without any designator: as they are where they are UTF-8,
// otherwise each byte the ISO 8859-1 character of its value.
void DefaultText(const unsigned char* bytes, size_t length, std::string* out) {
    if (IsValidUtf8(bytes, length)) {
        out->append(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    for (size_t i = 0; i < length; ++i) AppendUtf8(bytes[i], out);
}

// The bytes in the set of ECI value, appended to *out; false where that
// set gives no text for them.
bool SetText(uint32_t value, const unsigned char* bytes, size_t length, std::string* out) {
    const Charset* set = CharsetOfEci(value);
    if (set == nullptr) return false;
    switch (set->kind) {
        case K::Binary:
            return false;
        case K::Utf8:
            if (!IsValidUtf8(bytes, length)) return false;
            out->append(reinterpret_cast<const char*>(bytes), length);
            return true;
        case K::Ascii:
        case K::Invariant:
            for (size_t i = 0; i < length; ++i)
                if (bytes[i] >= 0x80 || (set->kind == K::Invariant && !Invariant(bytes[i]))) return false;
            out->append(reinterpret_cast<const char*>(bytes), length);
            return true;
        default:
            return ConvertToUtf8(*set, bytes, length, out);
    }
}

}  // namespace

const Charset* CharsetOfEci(uint32_t value) {
    const auto row = std::lower_bound(kCharsets.begin(), kCharsets.end(), value,
                                      [](const Charset& c, uint32_t v) { return c.eci < v; });
    return row != kCharsets.end() && row->eci == value ? &*row : nullptr;
}

const std::vector<Charset>& CharsetTable() { return kCharsets; }

bool PayloadText(const unsigned char* bytes, size_t length, const std::vector<bzreader::Eci>& eci,
                 std::string* text) {
    text->clear();
    const size_t first = eci.empty() ? length : eci.front().payloadOffset;
    if (first > length) return false;
    DefaultText(bytes, first, text);
    for (size_t k = 0; k < eci.size(); ++k) {
        const size_t start = eci[k].payloadOffset;
        const size_t end = k + 1 < eci.size() ? eci[k + 1].payloadOffset : length;
        if (end < start || end > length) {
            text->clear();
            return false;
        }
        // A designator over no bytes (another follows at once) says nothing.
        if (start == end) continue;
        if (!SetText(eci[k].value, bytes + start, end - start, text)) {
            text->clear();
            return false;
        }
    }
    return true;
}

}  // namespace bzcli
