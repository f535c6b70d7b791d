// Windows: PNG, JPEG, GIF and TIFF through the Windows Imaging Component,
// from the file's bytes, taken whole into memory first. Debian ships no Windows builds of
// libpng, libjpeg-turbo, giflib or libtiff, and the system's decoders need
// none. Colour becomes grey by the same rule as elsewhere (grey_image.h).
#ifdef _WIN32

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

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

uint32_t BigEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// A PNG's layout before any decoding, so that the outcome does not depend
// on how forgiving the system's decoder is: the header chunk must be
// complete (else the header is unusable, 515), its size must suit the
// library (else 771), and the chunks must go on up to the end chunk (a
// file that stops before it ends too early, 514). Chunk contents and
// checksums are the decoder's business.
int CheckPngLayout(const uint8_t* bytes, size_t size, std::string* detail) {
    // length, type, header fields, checksum after the signature
    if (size < 8 + 25 || BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        *detail = "the PNG file has no complete header chunk";
        return size < 8 + 25 ? BzErrFileRead : BzErrBadHeader;
    }
    const uint32_t width = BigEndian32(bytes + 16);
    const uint32_t height = BigEndian32(bytes + 20);
    int result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    for (uint64_t at = 8 + 25; at + 12 <= size;) {
        const uint32_t dataLength = BigEndian32(bytes + at);
        if (dataLength > 0x7FFFFFFFu) {
            *detail = "a PNG chunk's length is out of range";
            return BzErrBadHeader;
        }
        const uint64_t next = at + 12 + dataLength;
        if (next > size) break;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return BzOk;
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

// The result code for a failed step: the same codes as the libraries give
// elsewhere (memory, early end, else an unusable picture).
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
        default: return BzErrBadHeader;
    }
}

// At most this many pixels go through one colour-converted copy, so that
// the 4 bytes a pixel never need more than 16 MiB at once.
constexpr int64_t kTilePixels = int64_t{1} << 22;

int DecodeWithWic(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    if (size > 0xFFFFFFFFu) return BzErrImageSize;
    const ComScope com;
    if (!com.usable()) return WicFailure("starting COM", com.result(), detail);

    ComRef<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.out()));
    if (FAILED(result)) return WicFailure("making the imaging factory", result, detail);
    ComRef<IWICStream> stream;
    result = factory->CreateStream(stream.out());
    if (FAILED(result)) return WicFailure("making a stream", result, detail);
    // The stream only reads the caller's bytes, which outlive it.
    result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size));
    if (FAILED(result)) return WicFailure("reading from memory", result, detail);
    ComRef<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out());
    if (FAILED(result)) return WicFailure("opening a decoder", result, detail);
    ComRef<IWICBitmapFrameDecode> frame;
    result = decoder->GetFrame(0, frame.out());
    if (FAILED(result)) return WicFailure("reading the first frame", result, detail);
    UINT width = 0, height = 0;
    result = frame->GetSize(&width, &height);
    if (FAILED(result)) return WicFailure("reading the size", result, detail);
    const int checked = CheckPictureSize(width, height, detail);
    if (checked != BzOk) return checked;
    // Straight (not premultiplied) blue, green, red, alpha, whatever the
    // source format.
    ComRef<IWICBitmapSource> bgra;
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), bgra.out());
    if (FAILED(result)) return WicFailure("converting to 32-bit BGRA", result, detail);

    const int made = MakeGreyImage(width, height, image, detail);
    if (made != BzOk) return made;
    const int64_t tileWidth = std::min<int64_t>(width, kTilePixels);
    const int64_t tileRows = std::max<int64_t>(1, kTilePixels / tileWidth);
    std::vector<BYTE> tile;
    try {
        tile.resize(static_cast<size_t>(tileWidth * std::min<int64_t>(tileRows, height) * 4));
    } catch (const std::bad_alloc&) {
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
            if (FAILED(result)) return WicFailure("decoding the pixels", result, detail);
            for (int64_t r = 0; r < rows; ++r) {
                const BYTE* source = tile.data() + r * stride;
                uint8_t* target = image->pixels.data() + (y + r) * static_cast<int64_t>(width) + x;
                for (int64_t c = 0; c < columns; ++c, source += 4)
                    target[c] = GreyOverWhite(GreyOfRgb(source[2], source[1], source[0]), source[3]);
            }
        }
    }
    return BzOk;
}

// The whole file, for a stream over memory.
int WholeFile(ByteSource* source, std::vector<uint8_t>* bytes, std::string* detail) {
    if (source->size() > kMaxFileBytes) return BzErrImageSize;
    try {
        bytes->resize(static_cast<size_t>(source->size()));
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    source->Seek(0);
    if (source->Read(bytes->data(), bytes->size()) < bytes->size()) {
        *detail = "reading failed part way";
        return BzErrFileRead;
    }
    return BzOk;
}

int ReadWhole(ByteSource* source, bool png, GreyImage* image, std::string* detail) {
    std::vector<uint8_t> bytes;
    int result = WholeFile(source, &bytes, detail);
    if (result != BzOk) return result;
    // A PNG's layout is checked first, so that a cut file gives the same
    // code whichever decoder would have read it.
    if (png) {
        result = CheckPngLayout(bytes.data(), bytes.size(), detail);
        if (result != BzOk) return result;
    }
    return DecodeWithWic(bytes.data(), bytes.size(), image, detail);
}

}  // namespace

int ReadPng(ByteSource* source, GreyImage* image, std::string* detail) {
    return ReadWhole(source, true, image, detail);
}

int ReadJpeg(ByteSource* source, GreyImage* image, std::string* detail) {
    return ReadWhole(source, false, image, detail);
}

int ReadGif(ByteSource* source, GreyImage* image, std::string* detail) {
    return ReadWhole(source, false, image, detail);
}

int ReadTiff(ByteSource* source, GreyImage* image, std::string* detail) {
    return ReadWhole(source, false, image, detail);
}

}  // namespace bzcli

#endif
