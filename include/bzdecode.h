/*
 * BzDecode: reads PDF417 barcodes from 8-bit grey pictures.
 *
 * A host fills one BzBarImage with a picture (BzLoadBmpfile, or its own
 * pixels), calls BzPDF417Decode, and reads dataLength raw bytes from data.
 * BzShowBarImage paints the picture into a device context.
 */
#ifndef BZDECODE_H
#define BZDECODE_H

#include <stdint.h>

/* Visibility: the shared library shows these five functions and nothing
   else (on Windows its .def file names the exports and their ordinals). */
#if defined(_WIN32)
#  define BZ_API
#elif defined(__GNUC__)
#  define BZ_API __attribute__((visibility("default")))
#else
#  define BZ_API
#endif

/* Calling convention of every function here: __cdecl on Windows, whatever
   the host compiler's default (MSVC's /Gz or /Gr would otherwise change it
   on x86); the platform's one C convention elsewhere. */
#if defined(_WIN32)
#  define BZ_CALL __cdecl
#else
#  define BZ_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Capacity of BzBarImage.data: at most 2999 decoded bytes and one zero byte. */
#define BZ_DATA_CAPACITY 3000

/* The one record that crosses the library boundary. */
typedef struct BzBarImage {
    unsigned char *image;  /* width x height grey bytes, top row first, no row
                              padding; 0 black, 255 white; null when empty */
    int32_t width;         /* pixels per row */
    int32_t height;        /* number of rows */
    unsigned char data[BZ_DATA_CAPACITY]; /* dataLength bytes, then a zero byte */
    int32_t dataLength;    /* decoded bytes, the terminating zero not counted */
} BzBarImage;

/* Result codes of the exported functions. */
enum {
    BzOk = 1,               /* success */
    BzNotDecoded = 0,       /* no decodable symbol was found */
    BzErrFileOpen = 0x201,  /* the file cannot be opened for reading */
    BzErrFileRead = 0x202,  /* the file ends too early */
    BzErrBadHeader = 0x203, /* not a BMP, or unusable width, height or header */
    BzErrBitCount = 0x204,  /* bits per pixel other than 1, 4 or 8 */
    BzErrCompressed = 0x205,/* compressed pixel data */
    BzErrMemory = 0x300,    /* null record (loader) or out of memory */
    BzErrNoImage = 0x301,   /* null record or null image */
    BzErrNoDC = 0x302,      /* null device context */
    BzErrImageSize = 0x303  /* width or height not positive, or a size that
                               does not fit */
};

/*
 * Software device context, the target of BzShowBarImage on platforms
 * without GDI (not on Windows). The host owns the raster and fills every
 * field but stretchMode, which the last paint leaves set (3 for
 * colour-on-colour, nearest-pixel scaling). Pixels are 0x00RRGGBB; stride
 * counts pixels (not bytes) from one raster row to the next.
 */
typedef struct BzDeviceContext {
    uint32_t *pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t stretchMode;
} BzDeviceContext;

/*
 * Windows: the dc argument of BzShowBarImage points to the host's MFC CDC
 * object, of which the library reads one thing: the output device-context
 * handle, the first data member after the object's virtual-table pointer
 * (CDC::m_hDC). This struct states that layout, so that a host without MFC
 * can pass a device-context handle it owns:
 *
 *     BzCDCLayout dc = { NULL, hdc };
 *     BzShowBarImage(&record, &dc, 0, 0, 1.0f);
 *
 * A raw HDC passed as dc is not a CDC: the library cannot tell, and reads
 * through it as if it were one (usually a crash). Painting uses the real
 * SetStretchBltMode, StretchDIBits and SetDIBitsToDevice on that handle.
 */
typedef struct BzCDCLayout {
    const void *vtable; /* the C++ object's virtual-table pointer; not read */
    void *hDC;          /* the HDC painting goes through */
} BzCDCLayout;

/* Loads an uncompressed 1, 4 or 8-bit BMP file into record as grey. */
BZ_API int BZ_CALL BzLoadBmpfile(const char *fileName, BzBarImage *record);

/* Decodes the PDF417 symbol in record's picture into record->data. */
BZ_API int BZ_CALL BzPDF417Decode(BzBarImage *record);

/* Empties record without releasing its picture. */
BZ_API void BZ_CALL BzPDF417Init(BzBarImage *record);

/* Releases a picture the library loaded, then empties record. */
BZ_API void BZ_CALL BzPDF417MemoryFree(BzBarImage *record);

/* Paints record's picture into dc at (x, y), scaled by scale. */
BZ_API int BZ_CALL BzShowBarImage(BzBarImage *record, void *dc, int32_t x, int32_t y,
                                  float scale);

#ifdef __cplusplus
}
#endif

#endif /* BZDECODE_H */
