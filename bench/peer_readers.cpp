#include "peer_readers.h"

#include <chrono>

#include "bzdecode.h"

namespace bzbench {

namespace {
using Clock = std::chrono::steady_clock;
}

ReadOutcome ReadWithBzDecode(const bztest::GreyPicture& picture, const std::string& payload) {
    BzBarImage record;
    BzPDF417Init(&record);
    // The decoder reads the host's pixels through the record and works on
    // a copy of its own, so the picture is lent, not copied.
    record.image = const_cast<unsigned char*>(picture.pixels.data());
    record.width = picture.width;
    record.height = picture.height;
    ReadOutcome outcome;
    const Clock::time_point start = Clock::now();
    const int rc = BzPDF417Decode(&record);
    outcome.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    outcome.read = rc == BzOk &&
                   std::string(reinterpret_cast<const char*>(record.data),
                               static_cast<size_t>(record.dataLength)) == payload;
    return outcome;
}

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"BzDecode", ReadWithBzDecode},
#if defined(BZDECODE_HAVE_ZXING)
        {"zxing-cpp", ReadWithZxing},
#endif
    };
    return readers;
}

}  // namespace bzbench
