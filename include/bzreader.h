/*
 * bzreader: reads PDF417 symbols beyond the decoder's envelope: at any
 * angle, in perspective, with 3 rows, light on dark, several in a picture.
 * A separate library from BzDecode's five functions, which it does not
 * change.
 *
 * C++17 API in namespace bzreader; a plain C API (BzrRead...) below it.
 *
 * Threads: a call keeps all its work to itself and the library's shared
 * tables are constant, so calls on different pictures may run on different
 * threads at the same time. A result is the caller's to keep.
 */
#ifndef BZREADER_H
#define BZREADER_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(BZREADER_BUILDING)
#    define BZR_API __declspec(dllexport)
#  elif defined(BZREADER_STATIC)
#    define BZR_API
#  else
#    define BZR_API __declspec(dllimport)
#  endif
#  define BZR_CALL __cdecl
#elif defined(__GNUC__)
#  define BZR_API __attribute__((visibility("default")))
#  define BZR_CALL
#else
#  define BZR_API
#  define BZR_CALL
#endif

#ifdef __cplusplus
#include <string>
#include <vector>

namespace bzreader {

/* A grey picture the caller owns: width x height bytes, row y at
   data + y x stride, 0 black, 255 white. */
struct GreyView {
    const uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  /* bytes from one row to the next; 0 means width */
};

/* How hard a call tries. Every effort starts with a coarse scan of both
   polarities; then, where it saw guard patterns it did not read, the
   decoder's own stages and the engine's full scan run (at Normal only
   where the coarse scans fitted an edge or matched the stop pattern, not
   the start pattern alone, which print matches by chance), over 18 directions
   and the picture's likelier polarity only (Fast), 36 directions on both
   polarities (Normal) or 72 (Thorough). Normal and Thorough then look at
   the picture at twice its size where a scan fitted a guard pattern's edge
   that no read symbol explains, and on a small picture with nothing read
   at all (modules under about 1.6 pixels). */
enum class Effort {
    Fast,
    Normal,
    Thorough,
};

/* The members of the PDF417 family the engine reads. */
enum class Format : int32_t {
    Pdf417 = 0,         /* start and stop patterns, row indicators on both sides */
    CompactPdf417 = 1,  /* no right row indicator, a one-module stop bar */
    MicroPdf417 = 2,    /* 1 to 4 data columns between row address patterns */
};

/* The format's name as the tool's JSON and the Python module give it:
   "PDF417", "compact PDF417" or "MicroPDF417" (NULL for no format). */
inline const char* FormatName(Format format) {
    switch (format) {
        case Format::Pdf417: return "PDF417";
        case Format::CompactPdf417: return "compact PDF417";
        case Format::MicroPdf417: return "MicroPDF417";
    }
    return nullptr;
}

/* A set of formats for ReadOptions::formats: FormatFlag(f) for each. */
constexpr uint32_t FormatFlag(Format format) { return 1u << static_cast<int32_t>(format); }
constexpr uint32_t kAllFormats = 7u;

/* A call refuses options outside the ranges below with
   Status::InvalidOption, before it reads anything. */
struct ReadOptions {
    Effort effort = Effort::Normal;  /* one of the three */
    /* Wall-clock budget per call in milliseconds, finite and not negative;
       0 for none (budgets beyond 100 hours count as 100 hours). Every
       stage that can run long looks at it, so a call ends within about a
       tenth over the budget on any picture; a call that runs out returns
       what it has read, or TimedOut. */
    double timeBudgetMs = 0.0;
    /* ReadAll stops after this many symbols; at least 1. */
    int32_t maxSymbols = 16;
    /* The formats looked for: FormatFlag values or'ed together, not 0 and
       no bit outside kAllFormats. A symbol of another format is not
       reported, though the engine may see it. */
    uint32_t formats = kAllFormats;
};

/* The budget the command-line tool and the Python module give a read when
   not told otherwise: 1 s plus 50 ms per megapixel, far more than any
   readable picture takes and a bound on the hostile ones. */
inline double DefaultTimeBudgetMs(int32_t width, int32_t height) {
    const double pixels = width > 0 && height > 0 ? static_cast<double>(width) * height : 0.0;
    return 1000.0 + 50.0 * pixels / 1e6;
}

enum class Status {
    Ok,               /* a symbol was read; every field is set */
    NotFound,         /* no symbol could be read */
    InvalidArgument,  /* null data, sizes not positive, stride below width */
    OutOfMemory,
    TimedOut,         /* the budget ran out before a symbol was read */
    InvalidOption,    /* an option out of its range (see ReadOptions) */
};

enum class ReadPath {
    Decoder,  /* the five-function decoder's stages read it */
    Engine,   /* the engine's locator and grid sampler read it */
};

struct Point {
    double x = 0.0;
    double y = 0.0;
};

/* An ECI designator met in the data: its codeword (925, 926 or 927), its
   value, and how many payload bytes came before it. */
struct Eci {
    uint32_t designator = 0;
    uint32_t value = 0;
    size_t payloadOffset = 0;
};

/* The Macro PDF417 control block, when the symbol is one of a set. */
struct Macro {
    bool present = false;
    int32_t segmentIndex = -1;
    std::string fileId;       /* the file id codewords, as digits in groups of three */
    bool lastSegment = false;
    /* The optional fields: -1, or empty, where the block does not hold one. */
    int32_t segmentCount = -1;
    std::string fileName;
    int64_t timeStamp = -1;   /* seconds since 1970-01-01 00:00 UTC */
    std::string sender;
    std::string addressee;
    int64_t fileSize = -1;    /* bytes of the whole file */
    int32_t checksum = -1;    /* 0 ... 65535, see MergeSequence */
};

struct ReadResult {
    Status status = Status::NotFound;
    std::vector<uint8_t> payload;
    /* Outer corners in picture coordinates, in reading order: top-left,
       top-right, bottom-right, bottom-left ("top" is row 0's side). */
    Point corners[4];
    int32_t rows = 0;
    int32_t dataColumns = 0;
    int32_t ecLevel = -1;
    int32_t codewordsCorrected = 0;  /* errors found and corrected */
    int32_t erasures = 0;            /* unreadable codewords filled in */
    ReadPath path = ReadPath::Engine;
    std::vector<Eci> eci;
    Macro macro;
    /* The engine read it as a symbol flipped left-right (seen from behind,
       or through the glass); the corners are still in reading order. */
    bool mirrored = false;
    Format format = Format::Pdf417;
};

/* Reads one symbol (the first found). */
BZR_API ReadResult Read(const GreyView& picture, const ReadOptions& options = ReadOptions());

/* Reads every symbol of the picture, at most options.maxSymbols; empty
   when none was read. */
BZR_API std::vector<ReadResult> ReadAll(const GreyView& picture,
                                        const ReadOptions& options = ReadOptions());

/* The same, and *status (when not null) says how it ended: Ok when a
   symbol was read (the budget may have run out after it), else NotFound,
   TimedOut, InvalidArgument, InvalidOption or OutOfMemory as for Read. */
BZR_API std::vector<ReadResult> ReadAll(const GreyView& picture, const ReadOptions& options,
                                        Status* status);

/* ---- Macro PDF417 files ------------------------------------------------ */

enum class MergeStatus : int32_t {
    Ok = 0,
    MissingSegments = 1,   /* missingSegments names them; -1 there: the count is unknown,
                              no segment says it is the last or how many there are */
    ConflictingSegments = 2,  /* one segment index read with two different payloads */
    ChecksumMismatch = 3,  /* the joined bytes do not give the checksum field */
    SizeMismatch = 4,      /* the joined bytes are not as many as the file size field says */
};

/* Where one segment of a merged file was read: its index in the file and
   the symbol's place in the list given to MergeSequence (the first one
   read, where several held it). */
struct MergedSegment {
    int32_t segmentIndex = -1;
    size_t symbol = 0;
};

/* One macro file from the symbols given. */
struct MergedFile {
    MergeStatus status = MergeStatus::MissingSegments;
    std::string fileId;
    int32_t segmentCount = -1;           /* as the segments say, -1 when none does */
    std::vector<int32_t> missingSegments;  /* ascending; -1 last: more may follow */
    std::vector<uint8_t> payload;        /* Ok: every segment's bytes in index order */
    /* Ok: the segments' ECI designators in order, each payloadOffset
       counted in the joined bytes, so that a designator stays in effect
       into the segments after its own until the next one. */
    std::vector<Eci> eci;
    std::vector<MergedSegment> segments;  /* every segment read, ascending index */
    Macro fields;                        /* the optional fields the segments hold */
};

/* Joins the macro symbols among `symbols` (of one picture or many; symbols
   without a control block are passed over) into files, one per file id in
   the order their first segments come: segments 0 ... n - 1 must each be
   there, read once or read again with the same bytes; n is the segment
   count field, or one more than the index of the segment marked last. The
   checksum field, where a segment holds one, must be the CRC-16 of the
   joined bytes with the CCITT polynomial x^16 + x^12 + x^5 + 1 (0x1021,
   most significant bit first, no final inversion) from the initial value
   0xFFFF (or from 0, which some encoders take); the file size field, where
   present, their count. */
BZR_API std::vector<MergedFile> MergeSequence(const std::vector<ReadResult>& symbols);

/* The CRC-16 that the checksum field holds (see MergeSequence), of size
   bytes from `initial`. */
BZR_API uint16_t MacroChecksum(const uint8_t* bytes, size_t size, uint16_t initial = 0xFFFF);

}  // namespace bzreader

extern "C" {
#endif

/* ---- C API ---------------------------------------------------------- */

enum {
    BzrOk = 0,
    BzrNotFound = 1,
    BzrInvalidArgument = 2,
    BzrOutOfMemory = 3,
    BzrTimedOut = 4,     /* the budget ran out before a symbol was read */
    BzrInvalidOption = 5 /* effort not 0, 1 or 2, timeBudgetMs negative or not finite,
                            or (BzrReadAll) maxSymbols negative, formats beyond the three */
};

/* One read symbol. payload is owned by the result; BzrFreeResult
   releases it. */
typedef struct BzrResult {
    int32_t status;
    unsigned char *payload;
    size_t payloadLength;
    double corners[8]; /* x, y of top-left, top-right, bottom-right, bottom-left */
    int32_t rows;
    int32_t dataColumns;
    int32_t ecLevel;
    int32_t codewordsCorrected;
    int32_t erasures;
    int32_t path;               /* 0 decoder, 1 engine, 2 engine, mirrored */
    int32_t macroSegmentIndex;  /* -1 when the symbol has no macro control block */
    int32_t macroLastSegment;
} BzrResult;

/* effort: 0 fast, 1 normal, 2 thorough; timeBudgetMs 0 for none, else
   finite and above 0 (other values give BzrInvalidOption). Fills *result
   (always; status says what happened) and returns its status. */
BZR_API int32_t BZR_CALL BzrRead(const unsigned char *data, int32_t width, int32_t height,
                                 int32_t stride, int32_t effort, double timeBudgetMs,
                                 BzrResult *result);

/* Releases what BzrRead put into *result and empties it. */
BZR_API void BZR_CALL BzrFreeResult(BzrResult *result);

/* ---- Macro PDF417 files in C ------------------------------------------ */

/* The control block of a symbol that is one segment of a file. The
   strings are zero-terminated; those BzrReadMacro fills are the macro's
   own, released by BzrFreeMacro. */
typedef struct BzrMacro {
    int32_t present;       /* 1 when the symbol holds a control block, else 0 */
    int32_t segmentIndex;  /* from 0; -1 without a block */
    int32_t lastSegment;   /* 1 on the file's last segment */
    /* The optional fields: -1, or NULL, where the block holds none. */
    int32_t segmentCount;
    int32_t checksum;      /* 0 ... 65535 */
    int64_t timeStamp;     /* seconds since 1970-01-01 00:00 UTC */
    int64_t fileSize;      /* bytes of the whole file */
    char *fileId;          /* the file id codewords as digits in groups of three; NULL without a block */
    char *fileName;
    char *sender;
    char *addressee;
} BzrMacro;

/* Reads one symbol as BzrRead does (the same arguments, the same *result)
   and fills *macro with its control block: present 0, the numbers -1 and
   the strings NULL when it has none or nothing was read. A null result or
   macro gives BzrInvalidArgument. Release both with BzrFreeResult and
   BzrFreeMacro. */
BZR_API int32_t BZR_CALL BzrReadMacro(const unsigned char *data, int32_t width, int32_t height,
                                      int32_t stride, int32_t effort, double timeBudgetMs,
                                      BzrResult *result, BzrMacro *macro);

/* Releases the strings of a macro that BzrReadMacro or BzrMergeSequence
   filled and empties it (present 0, numbers -1, strings NULL). */
BZR_API void BZR_CALL BzrFreeMacro(BzrMacro *macro);

/* How joining a file ended: the values of bzreader::MergeStatus. */
enum {
    BzrMergeOk = 0,
    BzrMergeMissingSegments = 1,     /* missingSegments names them */
    BzrMergeConflictingSegments = 2, /* one index read with two payloads, or past the count */
    BzrMergeChecksumMismatch = 3,
    BzrMergeSizeMismatch = 4
};

/* One macro file joined from the symbols given; BzrFreeMergedFiles
   releases what it holds. */
typedef struct BzrMergedFile {
    int32_t status;            /* BzrMergeOk ... BzrMergeSizeMismatch */
    int32_t segmentCount;      /* as the segments say, -1 when none does */
    unsigned char *payload;    /* BzrMergeOk: the joined bytes and a zero after them; else NULL */
    size_t payloadLength;
    int32_t *missingSegments;  /* ascending; a last -1: more may follow (NULL when none) */
    size_t missingCount;
    BzrMacro fields;           /* the file id and the optional fields; segmentIndex -1 */
} BzrMergedFile;

/* bzreader::MergeSequence for C: symbol i is results[i] (its status and
   payload) with macros[i] (its control block), as BzrReadMacro gave them
   or as the caller fills them; results that are not BzrOk and macros not
   present are passed over. *files receives an array of *fileCount files
   (NULL and 0 when no symbol was a segment), one per file id in the order
   of their first segments. Returns BzrOk, BzrInvalidArgument (files or
   fileCount null, results or macros null with count above 0, a payload
   NULL with a length above 0, a present macro without a file id) or
   BzrOutOfMemory (with NULL and 0). */
BZR_API int32_t BZR_CALL BzrMergeSequence(const BzrResult *results, const BzrMacro *macros, size_t count,
                                          BzrMergedFile **files, size_t *fileCount);

/* Releases an array that BzrMergeSequence gave, with its count. */
BZR_API void BZR_CALL BzrFreeMergedFiles(BzrMergedFile *files, size_t fileCount);

/* ---- Every symbol of a picture in C ------------------------------------ */

/* The formats of the PDF417 family: the values of bzreader::Format, and
   their flags for BzrOptions.formats. */
enum {
    BzrFormatPdf417 = 0,        /* start and stop patterns, row indicators on both sides */
    BzrFormatCompactPdf417 = 1, /* no right row indicator, a one-module stop bar */
    BzrFormatMicroPdf417 = 2    /* 1 to 4 data columns between row address patterns */
};
#define BZR_FORMAT_FLAG(format) (1u << (format))
#define BZR_ALL_FORMATS 7u

/* How BzrReadAll reads. A struct of zeros is valid: fast, no budget, every
   symbol, every format. */
typedef struct BzrOptions {
    int32_t effort;        /* 0 fast, 1 normal, 2 thorough */
    double timeBudgetMs;   /* 0 for none, else finite and above 0 */
    int32_t maxSymbols;    /* stop after this many; 0 for all (not negative) */
    uint32_t formats;      /* BZR_FORMAT_FLAG values or'ed; 0 for all three */
} BzrOptions;

/* One symbol BzrReadAll read. result as BzrRead fills it (status BzrOk),
   macro as BzrReadMacro fills it; BzrFreeSymbols releases both. */
typedef struct BzrSymbol {
    BzrResult result;
    BzrMacro macro;
    int32_t format;    /* BzrFormatPdf417 ... BzrFormatMicroPdf417 */
    int32_t mirrored;  /* 1 when read as a symbol flipped left-right, else 0 */
    int32_t index;     /* its place in the array: 0 for the first read */
} BzrSymbol;

/* Reads every symbol of the picture (data, width, height and stride as for
   BzrRead), at most options->maxSymbols; options NULL reads as a struct of
   the defaults (normal effort, no budget, every symbol, every format)
   would. *symbols receives a malloc'd array of *count symbols in the order
   read, NULL and 0 when none was read or the call failed. Returns BzrOk
   when a symbol was read (the budget may have run out after it), else
   BzrNotFound, BzrTimedOut, BzrInvalidArgument (a bad picture, symbols or
   count null), BzrInvalidOption (an effort, budget, maxSymbols or formats
   out of its range) or BzrOutOfMemory. */
BZR_API int32_t BZR_CALL BzrReadAll(const unsigned char *data, int32_t width, int32_t height,
                                    int32_t stride, const BzrOptions *options, BzrSymbol **symbols,
                                    size_t *count);

/* Releases an array that BzrReadAll gave, with its count; NULL is
   ignored. */
BZR_API void BZR_CALL BzrFreeSymbols(BzrSymbol *symbols, size_t count);

#ifdef __cplusplus
}
#endif

#endif /* BZREADER_H */
