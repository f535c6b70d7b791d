// GIF through giflib: the first frame, laid on a white canvas of the
// screen's size (so transparent pixels and the canvas outside the frame
// are white). giflib reports by return values and prints nothing; the
// frame is read record by record, so later frames are never decoded. The
// frame itself must be within the reader's pixel cap, since its every
// pixel is decoded even where the screen does not show it.
#if defined(BZCLI_HAVE_GIF) && !defined(_WIN32)

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

int ReadFromSource(GifFileType* gif, GifByteType* out, int length) {
    ByteSource* source = static_cast<ByteSource*>(gif->UserData);
    return static_cast<int>(source->Read(out, length > 0 ? static_cast<size_t>(length) : 0));
}

struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle() {
        int ignored = 0;
        if (gif != nullptr) DGifCloseFile(gif, &ignored);
    }
};

// giflib's error, which after a short read is a consequence of it.
int Failure(const ByteSource& source, int error, GreyImage* image, std::string* detail) {
    *image = GreyImage();
    const char* text = GifErrorString(error);
    *detail = std::string("GIF: ") + (text != nullptr ? text : "unreadable file");
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) return BzErrMemory;
    return source.cutShort() || error == D_GIF_ERR_EOF_TOO_SOON ? BzErrFileRead : BzErrBadHeader;
}

// The transparent index of a graphic control extension, or -1.
int TransparentIndex(int code, const GifByteType* block) {
    if (code != GRAPHICS_EXT_FUNC_CODE || block == nullptr || block[0] < 4) return -1;
    return (block[1] & 1) != 0 ? block[4] : -1;
}

}  // namespace

int ReadGif(ByteSource* file, GreyImage* image, std::string* detail) {
    const ByteSource& source = *file;
    int error = 0;
    GifHandle handle;
    handle.gif = DGifOpen(file, ReadFromSource, &error);
    if (handle.gif == nullptr) return Failure(source, error, image, detail);
    GifFileType* gif = handle.gif;

    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Failure(source, gif->Error, image, detail);
        if (type == TERMINATE_RECORD_TYPE) {
            *detail = "GIF: the file holds no picture";
            return BzErrBadHeader;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Failure(source, gif->Error, image, detail);
            const int index = TransparentIndex(code, block);
            if (index >= 0) transparent = index;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Failure(source, gif->Error, image, detail);
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Failure(source, gif->Error, image, detail);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
        *detail = "GIF: the picture has no colour table";
        return BzErrBadHeader;
    }
    // Grey of every index; indices past the table, and the transparent
    // one, are white like the canvas.
    std::array<uint8_t, 256> greys;
    greys.fill(255);
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        greys[i] = GreyOfRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    if (transparent >= 0 && transparent < 256) greys[transparent] = 255;

    if (frame.Width <= 0 || frame.Height <= 0) {
        *detail = "GIF: the first frame is empty";
        return BzErrImageSize;
    }
    int result = CheckPictureSize(frame.Width, frame.Height, detail);
    if (result != BzOk) {
        *detail = "GIF: the first frame: " + *detail;
        return result;
    }
    const int64_t canvasWidth = gif->SWidth > 0 ? gif->SWidth : int64_t{frame.Left} + frame.Width;
    const int64_t canvasHeight = gif->SHeight > 0 ? gif->SHeight : int64_t{frame.Top} + frame.Height;
    result = MakeGreyImage(canvasWidth, canvasHeight, image, detail);
    if (result != BzOk) return result;
    std::vector<GifPixelType> line;
    try {
        line.resize(static_cast<size_t>(frame.Width));
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    // Interlaced frames store every 8th row from 0, every 8th from 4, every
    // 4th from 2, then every 2nd from 1.
    static const int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStarts[pass] : 0;
        const int step = frame.Interlace ? kSteps[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return Failure(source, gif->Error, image, detail);
            const int64_t y = int64_t{frame.Top} + row;
            if (y < 0 || y >= canvasHeight) continue;
            uint8_t* out = image->pixels.data() + y * canvasWidth;
            for (int x = 0; x < frame.Width; ++x) {
                const int64_t cx = int64_t{frame.Left} + x;
                if (cx >= 0 && cx < canvasWidth) out[cx] = greys[line[x]];
            }
        }
    }
    return BzOk;
}

}  // namespace bzcli

#endif
