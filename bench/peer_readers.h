// The two readers bzdecode_peer_bench compares, behind one signature: a
// read of a picture that reports whether it returned the expected bytes
// and how long the reading call took (and only that call).
#ifndef BZDECODE_BENCH_PEER_READERS_H
#define BZDECODE_BENCH_PEER_READERS_H

#include <string>
#include <vector>

#include "support/grey_picture.h"

namespace bzbench {

struct ReadOutcome {
    bool read = false;  // the payload came back exactly
    double milliseconds = 0.0;
};

using ReadFunction = ReadOutcome (*)(const bztest::GreyPicture& picture, const std::string& payload);

struct Reader {
    const char* name;
    ReadFunction read;
};

// BzDecode's five functions as a host calls them: BzPDF417Init, the
// host's pixels in the record, BzPDF417Decode (the call that is timed).
ReadOutcome ReadWithBzDecode(const bztest::GreyPicture& picture, const std::string& payload);

#if defined(BZDECODE_HAVE_ZXING)
// zxing-cpp's ReadBarcode with the options written in peer_zxing.cpp.
ReadOutcome ReadWithZxing(const bztest::GreyPicture& picture, const std::string& payload);
#endif

// BzDecode first, then zxing-cpp where the build found it.
const std::vector<Reader>& Readers();

}  // namespace bzbench

#endif
