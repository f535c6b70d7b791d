// TIFF through libtiff: the first page, through its RGBA interface (which
// takes every photometric kind, depth and compression libtiff knows).
// Error and warning handlers are set per file through the open options,
// so that nothing is printed and no process-wide handler is changed; the
// options also bound what libtiff may allocate at once. The page is read
// a band of whole strips (or tiles) at a time, each band made grey before
// the next is read; a strip too large for a band is read a row at a time,
// each row turned into colour by the RGBA interface's own routine for the
// file's layout, so that both ways give the same greys.
#if defined(BZCLI_HAVE_TIFF) && !defined(_WIN32)

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

struct TiffSource {
    ByteSource* file;
    char message[200];  // libtiff's first error
};

tmsize_t ReadFromSource(thandle_t handle, void* out, tmsize_t length) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (length < 0) return 0;
    return static_cast<tmsize_t>(source->file->Read(out, static_cast<size_t>(length)));
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    ByteSource* file = static_cast<TiffSource*>(handle)->file;
    const uint64_t base = whence == SEEK_CUR ? file->position() : whence == SEEK_END ? file->size() : 0;
    // libtiff passes negative offsets for SEEK_CUR and SEEK_END as large
    // unsigned values: the sum wraps as signed arithmetic would.
    file->Seek(base + offset);
    return file->position();
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<TiffSource*>(handle)->file->size(); }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    TiffSource* source = static_cast<TiffSource*>(user);
    if (source->message[0] == '\0') {
        char text[160];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::snprintf(source->message, sizeof source->message, "%s%s%s", module != nullptr ? module : "",
                      module != nullptr ? ": " : "", text);
    }
    return 1;  // handled: libtiff's own handler prints nothing
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandles {
    TIFFOpenOptions* options = nullptr;
    TIFF* tiff = nullptr;
    TIFFRGBAImage rgba;
    bool rgbaBegun = false;
    ~TiffHandles() {
        if (rgbaBegun) TIFFRGBAImageEnd(&rgba);
        if (tiff != nullptr) TIFFClose(tiff);
        if (options != nullptr) TIFFOpenOptionsFree(options);
    }
};

// Pixels of a band, unless one strip (or row of tiles) holds more.
constexpr uint64_t kBandPixels = uint64_t{1} << 20;

// Rows of a band: whole strips or rows of tiles, so that no strip is
// decoded twice, as many as kBandPixels holds; at least one row, at most
// the page.
uint32_t BandRows(TIFF* tiff, uint32_t width, uint32_t height) {
    uint32_t rows = 0;
    if (TIFFIsTiled(tiff)) TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    if (rows == 0 || rows >= height) return height;
    const uint64_t perBand = kBandPixels / (uint64_t{width} * rows);
    const uint64_t band = uint64_t{rows} * (perBand > 1 ? perBand : 1);
    return band < height ? static_cast<uint32_t>(band) : height;
}

// The orientations whose first row is the picture's bottom one, and those
// whose rows run right to left; the RGBA interface takes the transposed
// ones (5 to 8) as their plain twins.
bool StartsAtBottom(uint16_t orientation) {
    return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
           orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}

bool StartsAtRight(uint16_t orientation) {
    return orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT ||
           orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
}

// Colour pixels of the RGBA interface (colour already multiplied by
// alpha) made grey over white: only the white that shows through is added.
void GreyOfRaster(const uint32_t* raster, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        const unsigned alpha = TIFFGetA(p);
        const unsigned grey = GreyOfRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)) + (255 - alpha);
        out[i] = static_cast<uint8_t>(grey > 255 ? 255 : grey);
    }
}

// Whether the page's strips hold more than a band, and its rows can be
// read one by one and turned into colour one by one: strips (not tiles),
// samples packed together, and no colour subsampling (whose conversion
// takes several rows at once).
bool ReadsByRows(TIFF* tiff, const TIFFRGBAImage& rgba, uint32_t width, uint32_t height) {
    if (TIFFIsTiled(tiff) || !rgba.isContig || rgba.photometric == PHOTOMETRIC_YCBCR) return false;
    uint32_t rows = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    if (rows == 0 || rows > height) rows = height;
    return uint64_t{width} * rows > kBandPixels;
}

// The page a row at a time. Returns false after an error of libtiff.
bool ReadRows(TIFF* tiff, TIFFRGBAImage* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>* line,
              std::vector<uint32_t>* raster, GreyImage* image) {
    const bool bottomUp = StartsAtBottom(rgba->orientation), rightToLeft = StartsAtRight(rgba->orientation);
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(tiff, line->data(), row, 0) < 0) return false;
        rgba->put.contig(rgba, raster->data(), 0, row, width, 1, 0, 0, line->data());
        if (rightToLeft) std::reverse(raster->begin(), raster->end());
        const size_t y = bottomUp ? height - 1 - row : row;
        GreyOfRaster(raster->data(), width, image->pixels.data() + y * width);
    }
    return true;
}

}  // namespace

int ReadTiff(ByteSource* file, GreyImage* image, std::string* detail) {
    TiffSource source{file, {0}};
    auto failure = [&](const char* what) {
        *image = GreyImage();
        *detail = std::string("TIFF: ") + (source.message[0] != '\0' ? source.message : what);
        return file->cutShort() ? BzErrFileRead : BzErrBadHeader;
    };
    TiffHandles handles;
    handles.options = TIFFOpenOptionsAlloc();
    if (handles.options == nullptr) return BzErrMemory;
    TIFFOpenOptionsSetMaxSingleMemAlloc(handles.options, tmsize_t{1} << 30);
    TIFFOpenOptionsSetErrorHandlerExtR(handles.options, OnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(handles.options, OnWarning, &source);
    // "m": no memory mapping, every byte comes through ReadFromSource.
    handles.tiff = TIFFClientOpenExt("picture", "rm", &source, ReadFromSource, WriteNothing, Seek,
                                     Close, Size, MapNothing, UnmapNothing, handles.options);
    if (handles.tiff == nullptr) return failure("unreadable header");
    TIFF* tiff = handles.tiff;
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
        return failure("no width or height");
    int result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    char reason[1024] = {0};
    if (TIFFRGBAImageOK(tiff, reason) != 1 || TIFFRGBAImageBegin(&handles.rgba, tiff, 1, reason) != 1) {
        *detail = std::string("TIFF: ") + reason;
        return BzErrBadHeader;
    }
    handles.rgbaBegun = true;
    TIFFRGBAImage& rgba = handles.rgba;
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    const bool byRows = ReadsByRows(tiff, rgba, width, height);
    const uint32_t band = byRows ? 1 : BandRows(tiff, width, height);
    std::vector<uint32_t> raster;
    std::vector<uint8_t> line;
    try {
        raster.resize(size_t{width} * band);
        if (byRows) line.resize(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    result = MakeGreyImage(width, height, image, detail);
    if (result != BzOk) return result;
    if (byRows) {
        if (line.empty() || !ReadRows(tiff, &rgba, width, height, &line, &raster, image))
            return failure("unreadable pixels");
        return BzOk;
    }
    const bool bottomUp = StartsAtBottom(rgba.orientation);
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t rows = band < height - first ? band : height - first;
        rgba.row_offset = static_cast<int>(first);
        rgba.col_offset = 0;
        // Stops at the first damaged strip or tile rather than leaving holes.
        if (TIFFRGBAImageGet(&rgba, raster.data(), width, rows) != 1) return failure("unreadable pixels");
        // The band comes top row first; in a file that starts at the
        // bottom, the band of file rows [first, first + rows) is the
        // picture's rows [height - first - rows, height - first).
        const size_t top = bottomUp ? height - first - rows : first;
        GreyOfRaster(raster.data(), size_t{width} * rows, image->pixels.data() + top * width);
    }
    return BzOk;
}

}  // namespace bzcli

#endif
