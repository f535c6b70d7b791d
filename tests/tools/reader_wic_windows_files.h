// Windows helpers for the reader's tests: a scratch directory under the
// user's temporary folder, files written and read by UTF-16 name, and
// pictures encoded by the Windows Imaging Component's own encoders.
#ifndef BZDECODE_TESTS_TOOLS_READER_WIC_WINDOWS_FILES_H
#define BZDECODE_TESTS_TOOLS_READER_WIC_WINDOWS_FILES_H

#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "file_names.h"
#include "reader_test_files.h"

namespace wintest {

// A fresh directory for one test, removed with everything in it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        EXPECT_GT(length, 0u) << "no temporary folder";
        if (length == 0) return;
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::wstring candidate = std::wstring(temp, length) + L"bzdecode-reader-" +
                                           std::to_wstring(GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(++counter);
            if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
        }
        EXPECT_FALSE(path_.empty()) << "cannot make a scratch directory";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::wstring WideFile(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The same file as the UTF-8 name the reader works with.
    std::string File(const std::wstring& name) const { return bzcli::Utf8FromWide(WideFile(name)); }

private:
    std::wstring path_;
};

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

inline std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

inline void PutLe(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An uncompressed 8-bit BMP with a grey colour table, bottom row first.
inline std::string EncodeGreyBmp(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string out = "BM";
    PutLe(&out, offset + rowBytes * static_cast<uint32_t>(height), 4);
    PutLe(&out, 0, 4);
    PutLe(&out, offset, 4);
    PutLe(&out, 40, 4);
    PutLe(&out, static_cast<uint32_t>(width), 4);
    PutLe(&out, static_cast<uint32_t>(height), 4);
    PutLe(&out, 1, 2);
    PutLe(&out, 8, 2);
    PutLe(&out, 0, 4);
    PutLe(&out, rowBytes * static_cast<uint32_t>(height), 4);
    PutLe(&out, 2835, 4);
    PutLe(&out, 2835, 4);
    PutLe(&out, 256, 4);
    PutLe(&out, 0, 4);
    for (uint32_t level = 0; level < 256; ++level) PutLe(&out, level * 0x010101u, 4);
    for (int32_t y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y) * width,
                   static_cast<size_t>(width));
        out.append(rowBytes - static_cast<uint32_t>(width), '\0');
    }
    return out;
}

// Binary PGM (P5), as the portable tests write it.
using readertest::EncodePgm;

// COM on the test's thread for as long as the object lives.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

template <class T>
void ReleaseCom(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Encodes one frame of width x height pixels in the given WIC pixel format
// (rows of stride bytes, top row first) into a file of the given container
// format, through the system's own encoder. An 8bppIndexed frame gets the
// palette of colours (0x00RRGGBB). The encoder must take the pixel format
// as it is; a message says why not otherwise.
inline ::testing::AssertionResult EncodeWithWic(const std::wstring& path, const GUID& container,
                                                const GUID& pixelFormat, UINT width, UINT height,
                                                UINT stride, const std::vector<uint8_t>& bytes,
                                                const std::vector<uint32_t>& palette = {}) {
    ComScope com;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    IWICPalette* colours = nullptr;
    const char* step = "";
    HRESULT result = S_OK;
    // Records the step and its outcome; true when it worked.
    auto ok = [&](const char* what, HRESULT outcome) {
        step = what;
        result = outcome;
        return SUCCEEDED(outcome);
    };
    WICPixelFormatGUID format = pixelFormat;
    std::vector<WICColor> argb;
    for (uint32_t colour : palette) argb.push_back(0xFF000000u | colour);
    do {
        if (!ok("making the imaging factory",
                CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
            break;
        if (!ok("making a stream", factory->CreateStream(&stream))) break;
        if (!ok("opening the file", stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
            break;
        if (!ok("making the encoder", factory->CreateEncoder(container, nullptr, &encoder))) break;
        if (!ok("starting the encoder", encoder->Initialize(stream, WICBitmapEncoderNoCache)))
            break;
        if (!ok("making a frame", encoder->CreateNewFrame(&frame, &options))) break;
        if (!ok("starting the frame", frame->Initialize(options))) break;
        if (!ok("setting the size", frame->SetSize(width, height))) break;
        if (!ok("setting the pixel format", frame->SetPixelFormat(&format))) break;
        if (!IsEqualGUID(format, pixelFormat) && !ok("keeping the pixel format", E_FAIL)) break;
        if (!argb.empty()) {
            if (!ok("making the palette", factory->CreatePalette(&colours))) break;
            if (!ok("filling the palette",
                    colours->InitializeCustom(argb.data(), static_cast<UINT>(argb.size()))))
                break;
            if (!ok("setting the palette", frame->SetPalette(colours))) break;
        }
        if (!ok("writing the pixels",
                frame->WritePixels(height, stride, static_cast<UINT>(bytes.size()),
                                   const_cast<BYTE*>(bytes.data()))))
            break;
        if (!ok("finishing the frame", frame->Commit())) break;
        ok("finishing the file", encoder->Commit());
    } while (false);
    ReleaseCom(colours);
    ReleaseCom(options);
    ReleaseCom(frame);
    ReleaseCom(encoder);
    ReleaseCom(stream);
    ReleaseCom(factory);
    if (SUCCEEDED(result)) return ::testing::AssertionSuccess();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return ::testing::AssertionFailure() << "WIC encoder: " << step << " failed (" << code << ")";
}

}  // namespace wintest

#endif

#endif
