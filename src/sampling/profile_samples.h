// A projection read sample by sample as the peak search reads it: in
// increasing order, over a window and a little past it, from the window's
// start again for every threshold. The samples come from an array that
// holds them all, or are made on demand into a block of fixed size, so
// that a profile of two billion samples (a picture one pixel wide) costs
// no more than its block. The block holds its samples as T: int64_t, or
// int32_t where every sample fits (half the storage).
#ifndef BZDECODE_SAMPLING_PROFILE_SAMPLES_H
#define BZDECODE_SAMPLING_PROFILE_SAMPLES_H

#include <algorithm>
#include <cstdint>

namespace bz {

template <typename T>
class ProfileSamples {
public:
    // Writes samples [from, to) of the profile to out[0 ... to - from - 1].
    using Make = void (*)(const void* context, int64_t from, int64_t to, T* out);

    // The samples of an array of `length` entries.
    ProfileSamples(const T* samples, int64_t length)
        : block_(const_cast<T*>(samples)), length_(length), front_(length), filled_(length) {}

    // Samples made by make(context, ...) into block (capacity entries, at
    // least 1), as the reading reaches them, `step` (at least 1) or more at
    // a time. The block's front part holds a stretch from where the reading
    // last started before it (a window's start); its back part, four steps
    // (or a quarter of a smaller block), slides along what the reading
    // reaches past the front. So a window that fits the front costs its
    // samples once, and one that does not costs again, on every pass, only
    // what lies past the front.
    ProfileSamples(Make make, const void* context, int64_t length, T* block, int64_t capacity,
                   int64_t step)
        : make_(make), context_(context), block_(block), length_(length),
          front_(capacity - BackOf(capacity, step)), back_(BackOf(capacity, step)), step_(step) {}

    int64_t length() const { return length_; }

    // Sample i, 0 <= i < length().
    int64_t At(int64_t i) {
        if (i >= base_ && i < filled_) return block_[i - base_];
        if (i >= backBase_ && i < backFilled_) return block_[front_ + (i - backBase_)];
        return Reach(i);
    }

    // Makes samples [from, to) in one go where the front can hold them (as
    // many as it can from `from` otherwise), so that a window's first pass
    // costs one call. 0 <= from <= to <= length().
    void Prepare(int64_t from, int64_t to) {
        if (make_ == nullptr || from >= to) return;
        base_ = from;
        filled_ = std::min({to, from + front_, length_});
        make_(context_, base_, filled_, block_);
    }

    // The back part's entries for a block of `capacity` entries.
    static int64_t BackOf(int64_t capacity, int64_t step) {
        return std::min(capacity / 4, 4 * step);
    }

private:
    // Only a made profile gets here: an array holds every sample. Makes
    // the samples from i on in the part that is to hold i, `step` or more
    // (as far as that part and the profile go), and returns sample i.
    int64_t Reach(int64_t i) {
        const bool pastFront = i >= base_ + front_;
        if (i < base_ || (pastFront && back_ == 0)) {
            // A new pass from before the front, or past it with no back
            // part: the front starts afresh at i.
            base_ = i;
            filled_ = i;
        } else if (pastFront) {
            if (i < backBase_ || i >= backBase_ + back_) {
                backBase_ = i;
                backFilled_ = i;
            }
            T* const out = block_ + front_ + (backFilled_ - backBase_);
            MakeInto(&backFilled_, backBase_ + back_, i, out);
            return block_[front_ + (i - backBase_)];
        }
        MakeInto(&filled_, base_ + front_, i, block_ + (filled_ - base_));
        return block_[i - base_];
    }

    // Extends a part made up to *filled (ending at partEnd) to hold i.
    void MakeInto(int64_t* filled, int64_t partEnd, int64_t i, T* out) {
        const int64_t to = std::min({partEnd, length_, std::max(i + 1, *filled + step_)});
        make_(context_, *filled, to, out);
        *filled = to;
    }

    Make make_ = nullptr;
    const void* context_ = nullptr;
    T* block_;
    int64_t length_;
    int64_t front_;  // entries of the front part, block_[0 ...]
    int64_t back_ = 0;  // entries of the back part, block_[front_ ...]
    int64_t step_ = 1;
    int64_t base_ = 0;        // the sample block_[0] holds
    int64_t filled_ = 0;      // samples base_ ... filled_ - 1 are made
    int64_t backBase_ = 0;    // the sample block_[front_] holds
    int64_t backFilled_ = 0;  // samples backBase_ ... backFilled_ - 1 are made there
};

}  // namespace bz

#endif
