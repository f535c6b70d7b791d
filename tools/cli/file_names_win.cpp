// Windows: UTF-8 names inside the program, UTF-16 towards the system, and
// an ANSI (or short ASCII) name for the library's narrow-name loader.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "bzdecode.h"
#include "file_names.h"

namespace bzcli {

namespace {

// The characters of a narrow name in code page codePage when every one of
// them has an exact form there (no best-fit substitutes such as 'a' for
// 'α', no default character) and the bytes read back as the same name.
bool ExactNarrowName(const std::wstring& wide, UINT codePage, std::string* narrow) {
    if (wide.size() > static_cast<size_t>(INT_MAX)) return false;
    const int wideLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &bytes[0],
                            length, nullptr, &usedDefault) != length ||
        usedDefault)
        return false;
    // A double-byte code page must also give the same name back.
    const int backLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (backLength != wideLength) return false;
    std::wstring back(static_cast<size_t>(backLength), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, &back[0],
                            backLength) != backLength ||
        back != wide)
        return false;
    *narrow = bytes;
    return true;
}

// The short 8.3 form of an existing file's name, when it is plain ASCII.
bool AsciiShortName(const std::wstring& wide, std::string* narrow) {
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return false;
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), &buffer[0], needed);
    if (length == 0 || length >= needed) return false;
    std::string ascii;
    for (DWORD i = 0; i < length; ++i) {
        const wchar_t c = buffer[i];
        if (c == L'\0' || c >= 0x80) return false;
        ascii.push_back(static_cast<char>(c));
    }
    *narrow = ascii;
    return true;
}

UINT g_consoleCodePageBefore = 0;

void RestoreConsoleCodePage() { SetConsoleOutputCP(g_consoleCodePageBefore); }

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool WideFromUtf8(const std::string& utf8, std::wstring* wide) {
    wide->clear();
    if (utf8.empty()) return true;
    if (utf8.size() > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(utf8.size());
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (wideLength <= 0) return false;
    wide->assign(static_cast<size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, &(*wide)[0],
                            wideLength) != wideLength) {
        wide->clear();
        return false;
    }
    return true;
}

std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) return std::string();
    const int wideLength = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], length, nullptr,
                            nullptr) != length)
        return std::string();
    return utf8;
}

FILE* OpenFile(const std::string& path, const char* mode) {
    std::wstring widePath;
    if (!WideFromUtf8(path, &widePath) || widePath.find(L'\0') != std::wstring::npos) return nullptr;
    std::wstring wideMode;
    for (const char* c = mode; *c != '\0'; ++c) wideMode.push_back(static_cast<wchar_t>(*c));
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

bool Utf8Arguments(std::vector<std::string>* arguments) {
    arguments->clear();
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return false;
    for (int i = 0; i < count; ++i) arguments->push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return true;
}

int AnsiFileName(const std::string& path, std::string* narrow, std::string* detail) {
    std::wstring wide;
    if (!WideFromUtf8(path, &wide)) {
        *detail = "the file name is not well-formed UTF-8";
        return BzErrFileOpen;
    }
    const UINT codePage = GetACP();
    // With UTF-8 as the ANSI code page the runtime reads the name as it is.
    if (codePage == CP_UTF8) {
        *narrow = path;
        return BzOk;
    }
    if (ExactNarrowName(wide, codePage, narrow)) return BzOk;
    if (AsciiShortName(wide, narrow)) return BzOk;
    *detail = "the file name has characters outside the ANSI code page (" +
              std::to_string(codePage) +
              ") and no short ASCII name, so the BMP loader cannot open it";
    return BzErrFileOpen;
}

void UseUtf8Console() {
    if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) return;
    const UINT before = GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) {
        g_consoleCodePageBefore = before;
        std::atexit(RestoreConsoleCodePage);
    }
}

}  // namespace bzcli

#endif
