// The binary views of one picture, made when first needed.
#ifndef BZDECODE_READER_BINARY_VIEWS_H
#define BZDECODE_READER_BINARY_VIEWS_H

#include "core/grey_view.h"
#include "reader/binarize.h"

namespace bz {
namespace engine {

// One polarity's binary view, made by `binarizer` when first needed; both
// share its thresholds.
class BinaryViews {
public:
    // picture and binarizer must outlive the views.
    BinaryViews(GreyView picture, const Binarizer& binarizer) : picture_(picture), binarizer_(&binarizer) {}
    bool Made(bool lightOnDark) const { return made_[lightOnDark ? 1 : 0]; }
    const BinaryImage& Of(bool lightOnDark) {
        BinaryImage& view = views_[lightOnDark ? 1 : 0];
        if (!made_[lightOnDark ? 1 : 0]) {
            if (!haveThresholds_) {
                thresholds_ = binarizer_->thresholds(picture_);
                haveThresholds_ = true;
            }
            view = binarizer_->apply(picture_, thresholds_, lightOnDark);
            made_[lightOnDark ? 1 : 0] = true;
        }
        return view;
    }

private:
    GreyView picture_;
    const Binarizer* binarizer_;
    BlockThresholds thresholds_;
    bool haveThresholds_ = false;
    BinaryImage views_[2];
    bool made_[2] = {false, false};
};

}  // namespace engine
}  // namespace bz

#endif
