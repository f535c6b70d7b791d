// Windows: PNG, JPEG, GIF and TIFF through the Windows Imaging Component,
// binary PGM through the reader's own code, BMP through the library's
// loader under a name the C runtime can open. Debian ships no Windows
// build of stb_image, and the system's decoders need none.
#ifdef _WIN32

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "file_names.h"
#include "picture_decoding.h"

namespace bzcli {
namespace decoding {

namespace {

// Holds one reference to a COM object.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (object_ != nullptr) object_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** out() { return &object_; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }

private:
    T* object_ = nullptr;
};

// COM for the calling thread while a picture is decoded. A thread that
// already has another apartment keeps it: the imaging factory works in
// either.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

void FreeOwnPixels(unsigned char* pixels) { std::free(pixels); }

uint32_t BigEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

bool SeekTo(FILE* file, int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

int64_t FileLength(FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
}

// The binary PGM's samples as they are, one byte each (CheckPgm has made
// sure that the file holds them all and that maxval is at most 255).
int ReadPgmSamples(FILE* file, const PgmHeader& pgm, HostPixels* out) {
    const size_t count = static_cast<size_t>(pgm.width) * static_cast<size_t>(pgm.height);
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(count));
    if (pixels == nullptr) return BzErrMemory;
    if (!SeekTo(file, pgm.pixelOffset) || std::fread(pixels, 1, count, file) != count) {
        std::free(pixels);
        return BzErrFileRead;
    }
    out->pixels = pixels;
    out->width = pgm.width;
    out->height = pgm.height;
    out->release = FreeOwnPixels;
    return BzOk;
}

// A PNG's layout before any decoding, so that the outcome does not depend
// on how forgiving the system's decoder is: the header chunk must be
// complete (else the header is unusable, 515), its size must suit the
// library (else 771), and the chunks must go on up to the end chunk (a
// file that stops before it ends too early, 514). Chunk contents and
// checksums are the decoder's business.
int CheckPngLayout(FILE* file, std::string* detail) {
    unsigned char chunk[8 + 13 + 4];  // length, type, header fields, checksum
    if (!SeekTo(file, 8) || std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk ||
        BigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) {
        *detail = "the PNG file has no complete header chunk";
        return BzErrBadHeader;
    }
    const uint32_t width = BigEndian32(chunk + 8);
    const uint32_t height = BigEndian32(chunk + 12);
    if (width == 0 || height == 0) {
        *detail = "the PNG header gives a width or height of 0";
        return BzErrBadHeader;
    }
    if (!SizeFits(width, height)) return BzErrImageSize;

    const int64_t length = FileLength(file);
    int64_t at = 8 + static_cast<int64_t>(sizeof chunk);
    for (;;) {
        unsigned char head[8];
        if (length < 0 || at + 12 > length || !SeekTo(file, at) ||
            std::fread(head, 1, sizeof head, file) != sizeof head)
            break;
        const uint32_t dataLength = BigEndian32(head);
        if (dataLength > 0x7FFFFFFFu) {
            *detail = "a PNG chunk's length is out of range";
            return BzErrBadHeader;
        }
        const int64_t next = at + 12 + static_cast<int64_t>(dataLength);
        if (next > length) break;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return BzOk;
        at = next;
    }
    *detail = "the PNG file stops before its end chunk";
    return BzErrFileRead;
}

const char* WicErrorName(HRESULT result) {
    switch (result) {
        case WINCODEC_ERR_COMPONENTNOTFOUND: return "no decoder takes this file";
        case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "unknown picture format";
        case WINCODEC_ERR_BADHEADER: return "bad header";
        case WINCODEC_ERR_BADIMAGE: return "bad picture";
        case WINCODEC_ERR_BADSTREAMDATA: return "bad picture data";
        case WINCODEC_ERR_FRAMEMISSING: return "no picture in the file";
        case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT: return "unsupported pixel format";
        case WINCODEC_ERR_STREAMREAD: return "the file cannot be read to its end";
        case E_OUTOFMEMORY: return "out of memory";
        default: return nullptr;
    }
}

// The result code for a failed step: the same codes as the stb_image path
// uses elsewhere (memory, early end, else an unusable picture), plus the
// file-open code for a file the decoder cannot open.
int WicFailure(const char* step, HRESULT result, std::string* detail) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    const char* name = WicErrorName(result);
    *detail = std::string("Windows Imaging Component: ") + step + " failed (" +
              (name != nullptr ? std::string(name) + ", " : std::string()) + code + ")";
    switch (result) {
        case E_OUTOFMEMORY: return BzErrMemory;
        case WINCODEC_ERR_STREAMREAD:
        case HRESULT_FROM_WIN32(ERROR_HANDLE_EOF): return BzErrFileRead;
        case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
        case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
        case HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION): return BzErrFileOpen;
        default: return BzErrBadHeader;
    }
}

// Grey from red, green and blue with the integer weights stb_image uses
// (77, 150 and 29 over 256), so that colour pictures give the same greys
// on every platform. Equal red, green and blue give that grey exactly.
inline unsigned char GreyOf(unsigned red, unsigned green, unsigned blue) {
    return static_cast<unsigned char>((red * 77 + green * 150 + blue * 29) >> 8);
}

// At most this many pixels go through one colour-converted copy, so that
// the 4 bytes a pixel never need more than 16 MiB at once.
constexpr int64_t kTilePixels = int64_t{1} << 22;

int DecodeWithWic(const std::string& path, HostPixels* out, std::string* detail) {
    std::wstring widePath;
    if (!WideFromUtf8(path, &widePath)) return BzErrFileOpen;
    const ComScope com;
    if (!com.usable()) return WicFailure("starting COM", com.result(), detail);

    ComRef<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.out()));
    if (FAILED(result)) return WicFailure("making the imaging factory", result, detail);
    ComRef<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.out());
    if (FAILED(result)) return WicFailure("opening a decoder", result, detail);
    ComRef<IWICBitmapFrameDecode> frame;
    result = decoder->GetFrame(0, frame.out());
    if (FAILED(result)) return WicFailure("reading the first frame", result, detail);
    UINT width = 0, height = 0;
    result = frame->GetSize(&width, &height);
    if (FAILED(result)) return WicFailure("reading the size", result, detail);
    if (!SizeFits(width, height)) return BzErrImageSize;
    // Straight (not premultiplied) blue, green, red, alpha: the colours as
    // stored, whatever the source format; alpha is not used.
    ComRef<IWICBitmapSource> bgra;
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), bgra.out());
    if (FAILED(result)) return WicFailure("converting to 32-bit BGRA", result, detail);

    const int64_t tileWidth = std::min<int64_t>(width, kTilePixels);
    const int64_t tileRows = std::max<int64_t>(1, kTilePixels / tileWidth);
    std::vector<BYTE> tile;
    unsigned char* pixels =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height));
    if (pixels == nullptr) return BzErrMemory;
    try {
        tile.resize(static_cast<size_t>(tileWidth * std::min<int64_t>(tileRows, height) * 4));
    } catch (const std::bad_alloc&) {
        std::free(pixels);
        return BzErrMemory;
    }
    for (int64_t y = 0; y < height; y += tileRows) {
        const int64_t rows = std::min<int64_t>(tileRows, height - y);
        for (int64_t x = 0; x < width; x += tileWidth) {
            const int64_t columns = std::min<int64_t>(tileWidth, width - x);
            const WICRect rect = {static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(columns),
                                  static_cast<INT>(rows)};
            const UINT stride = static_cast<UINT>(columns * 4);
            result = bgra->CopyPixels(&rect, stride, static_cast<UINT>(stride * rows), tile.data());
            if (FAILED(result)) {
                std::free(pixels);
                return WicFailure("decoding the pixels", result, detail);
            }
            for (int64_t r = 0; r < rows; ++r) {
                const BYTE* source = tile.data() + r * stride;
                unsigned char* target = pixels + (y + r) * static_cast<int64_t>(width) + x;
                for (int64_t c = 0; c < columns; ++c, source += 4)
                    target[c] = GreyOf(source[2], source[1], source[0]);
            }
        }
    }
    out->pixels = pixels;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->release = FreeOwnPixels;
    return BzOk;
}

}  // namespace

bool PlatformDecodes(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png:
        case PictureKind::Jpeg:
        case PictureKind::Gif:
        case PictureKind::Tiff:
        case PictureKind::Pgm: return true;
        default: return false;
    }
}

const char* ReadableKinds() { return "BMP, PNG, JPEG, GIF, TIFF or binary PGM"; }

int LoadBmpThroughLibrary(const std::string& path, BzBarImage* record, std::string* detail) {
    std::string narrow;
    const int result = AnsiFileName(path, &narrow, detail);
    if (result != BzOk) return result;
    return BzLoadBmpfile(narrow.c_str(), record);
}

int DecodePicture(FILE* file, const std::string& path, PictureKind kind, const PgmHeader& pgm,
                  HostPixels* out, std::string* detail) {
    if (kind == PictureKind::Pgm) return ReadPgmSamples(file, pgm, out);
    if (kind == PictureKind::Png) {
        const int layout = CheckPngLayout(file, detail);
        if (layout != BzOk) return layout;
    }
    return DecodeWithWic(path, out, detail);
}

}  // namespace decoding
}  // namespace bzcli

#endif
