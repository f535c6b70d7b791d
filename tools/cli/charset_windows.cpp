// ConvertToUtf8 through the Windows API: the set's code page into UTF-16
// (MultiByteToWideChar), then UTF-8 (WideCharToMultiByte), each refusing
// what is not valid. The UTF-16 and UTF-32 forms, for which Windows has no
// code page that MultiByteToWideChar takes, are read into UTF-16 here.
#if defined(_WIN32)

#include "charset_convert.h"

#include <windows.h>

#include <climits>
#include <cstdint>

namespace bzcli {

namespace {

// Two bytes per unit, in either order; false for an odd count.
bool Utf16Units(const unsigned char* bytes, size_t length, bool bigEndian, std::wstring* wide) {
    if (length % 2 != 0) return false;
    for (size_t i = 0; i < length; i += 2) {
        const unsigned high = bigEndian ? bytes[i] : bytes[i + 1];
        const unsigned low = bigEndian ? bytes[i + 1] : bytes[i];
        wide->push_back(static_cast<wchar_t>(high << 8 | low));
    }
    return true;
}

// Four bytes per code point; false for a count not a multiple of 4, a
// surrogate or a value beyond U+10FFFF.
bool Utf32Units(const unsigned char* bytes, size_t length, bool bigEndian, std::wstring* wide) {
    if (length % 4 != 0) return false;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t code = 0;
        for (int k = 0; k < 4; ++k) code = code << 8 | bytes[i + (bigEndian ? k : 3 - k)];
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code < 0x10000) {
            wide->push_back(static_cast<wchar_t>(code));
        } else {
            code -= 0x10000;
            wide->push_back(static_cast<wchar_t>(0xD800 | code >> 10));
            wide->push_back(static_cast<wchar_t>(0xDC00 | (code & 0x3FF)));
        }
    }
    return true;
}

bool CodePageUnits(UINT codePage, const unsigned char* bytes, size_t length, std::wstring* wide) {
    if (codePage == 0 || length > INT_MAX) return false;
    const char* in = reinterpret_cast<const char*>(bytes);
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(length), nullptr, 0);
    if (count <= 0) return false;
    wide->resize(static_cast<size_t>(count));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(length), &(*wide)[0], count) ==
           count;
}

}  // namespace

bool ConvertToUtf8(const Charset& set, const unsigned char* bytes, size_t length, std::string* utf8) {
    if (length == 0) return true;
    std::wstring wide;
    bool read = false;
    switch (set.kind) {
        case CharsetKind::Utf16Be: read = Utf16Units(bytes, length, true, &wide); break;
        case CharsetKind::Utf16Le: read = Utf16Units(bytes, length, false, &wide); break;
        case CharsetKind::Utf32Be: read = Utf32Units(bytes, length, true, &wide); break;
        case CharsetKind::Utf32Le: read = Utf32Units(bytes, length, false, &wide); break;
        case CharsetKind::Converted: read = CodePageUnits(set.windowsCodePage, bytes, length, &wide); break;
        default: read = false; break;
    }
    if (!read || wide.size() > INT_MAX) return false;
    const int units = static_cast<int>(wide.size());
    // A lone surrogate from UTF-16 is refused here.
    const int count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return false;
    std::string out(static_cast<size_t>(count), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, &out[0], count, nullptr, nullptr) != count)
        return false;
    utf8->append(out);
    return true;
}

}  // namespace bzcli

#endif
