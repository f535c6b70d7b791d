#include "result_codes.h"

#include "bzdecode.h"

namespace bzcli {

namespace {

struct ResultCodeEntry {
    int code;
    const char* name;
    const char* message;
};

// One row per code of bzdecode.h. The loader's codes (513 to 517) are also
// used by the reader for pictures that go through its other decoders
// (stb_image, or on Windows the Windows Imaging Component), with the same
// meaning: the file is missing, short, not a picture, or unusable.
constexpr ResultCodeEntry kResultCodes[] = {
    {BzOk, "BzOk", "decoded"},
    {BzNotDecoded, "BzNotDecoded", "no decodable PDF417 symbol was found in the picture"},
    {BzErrFileOpen, "BzErrFileOpen", "cannot open the file"},
    {BzErrFileRead, "BzErrFileRead", "the file ends too early"},
    {BzErrBadHeader, "BzErrBadHeader",
     "not a picture the reader understands, or its width or height is unusable"},
    {BzErrBitCount, "BzErrBitCount", "the BMP file has other than 1, 4 or 8 bits per pixel"},
    {BzErrCompressed, "BzErrCompressed",
     "the BMP file is compressed; only uncompressed BMP files can be read"},
    {BzErrMemory, "BzErrMemory", "not enough memory"},
    {BzErrNoImage, "BzErrNoImage", "there is no picture to work on"},
    {BzErrNoDC, "BzErrNoDC", "there is no device context to paint into"},
    {BzErrImageSize, "BzErrImageSize", "the picture's width or height is not positive or too large"},
};

const ResultCodeEntry* FindEntry(int code) {
    for (const ResultCodeEntry& entry : kResultCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace

const char* ResultCodeName(int code) {
    const ResultCodeEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->name : "BzUnknown";
}

const char* ResultCodeMessage(int code) {
    const ResultCodeEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->message : "the library returned an unexpected result code";
}

}  // namespace bzcli
