// The binary views of one picture, made when first needed.
#ifndef BZDECODE_READER_BINARY_VIEWS_H
#define BZDECODE_READER_BINARY_VIEWS_H

#include "core/grey_view.h"
#include "reader/binarize.h"

namespace bz {
namespace engine {

// One polarity's binary view, made when first needed; both share the
// block thresholds.
class BinaryViews {
public:
    explicit BinaryViews(GreyView picture) : picture_(picture) {}
    bool Made(bool lightOnDark) const { return made_[lightOnDark ? 1 : 0]; }
    const BinaryImage& Of(bool lightOnDark) {
        BinaryImage& view = views_[lightOnDark ? 1 : 0];
        if (!made_[lightOnDark ? 1 : 0]) {
            if (!haveThresholds_) {
                thresholds_ = ComputeThresholds(picture_);
                haveThresholds_ = true;
            }
            view = ApplyThresholds(picture_, thresholds_, lightOnDark);
            made_[lightOnDark ? 1 : 0] = true;
        }
        return view;
    }

private:
    GreyView picture_;
    BlockThresholds thresholds_;
    bool haveThresholds_ = false;
    BinaryImage views_[2];
    bool made_[2] = {false, false};
};

}  // namespace engine
}  // namespace bz

#endif
