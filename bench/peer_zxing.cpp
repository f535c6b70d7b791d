// zxing-cpp (1.4, Debian's libzxing-dev) as the peer reader; compiled only
// where the build found it.
#if defined(BZDECODE_HAVE_ZXING)
#include <chrono>

#include "peer_readers.h"

// The newer text() type; this program compares bytes() only.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace bzbench {

namespace {

// Its fastest setting that still reads what BzDecode is meant to read:
// PDF417 alone, no second try on the picture turned by 90 degrees, no
// tries on downscaled copies. tryHarder stays at its default (on).
ZXing::DecodeHints PeerHints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    return hints;
}

}  // namespace

ReadOutcome ReadWithZxing(const bztest::GreyPicture& picture, const std::string& payload) {
    static const ZXing::DecodeHints hints = PeerHints();
    const ZXing::ImageView image(picture.pixels.data(), picture.width, picture.height,
                                 ZXing::ImageFormat::Lum);
    ReadOutcome outcome;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    outcome.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    outcome.read = result.isValid() &&
                   std::string(result.bytes().begin(), result.bytes().end()) == payload;
    return outcome;
}

}  // namespace bzbench
#endif
