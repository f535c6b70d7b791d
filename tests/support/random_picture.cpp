/*
 * Draws repeatable test pictures from a seed and lists the picture sizes to try them at.
 * RandomPicture seeds one engine, starts from a white picture and lets the chosen kind paint over
 * it, with Between and FillRect taking their numbers from that same engine. The order of the draws
 * therefore decides the picture: an extra draw changes whatever is drawn after it.
 */
#include "support/random_picture.h"

#include <algorithm>
#include <cstddef>
#include <random>

namespace bztest {

namespace {

// low ... high, both included.
int32_t Between(std::mt19937& engine, int32_t low, int32_t high) {
    // Needs low <= high. For -5 ... 10 the span is 16, and a remainder of 0 ... 15 is added to -5.
    const uint32_t span = static_cast<uint32_t>(high - low) + 1u;
    return low + static_cast<int32_t>(static_cast<uint32_t>(engine()) % span);
}

// Both corners are included, and the loops clip the rectangle to the picture, so corners may lie
// outside it.
void FillRect(GreyPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool striped,
              std::mt19937& engine) {
    const int32_t stripe = Between(engine, 1, 4);
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, p->height - 1); ++y)
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, p->width - 1); ++x) {
            // Two stripes in three are dark, counted from the picture's left edge: with a stripe
            // of 2, columns 0 to 3 are dark and 4 and 5 light.
            const bool light = striped && (x / stripe) % 3 == 2;
            p->pixels[static_cast<size_t>(y) * p->width + x] =
                static_cast<uint8_t>(light ? Between(engine, 155, 255) : Between(engine, 0, 154));
        }
}

}  // namespace

GreyPicture RandomPicture(uint32_t seed, PictureKind kind, int32_t width, int32_t height) {
    std::mt19937 engine(seed);
    GreyPicture p;
    p.width = width;
    p.height = height;
    // SparseDark, CleanBlocks and AllWhite keep this white as their ground.
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    switch (kind) {
        case PictureKind::Noise:
            for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(engine());
            break;
        case PictureKind::SparseDark: {
            // The added 1 gives even a 1 x 1 picture a speck.
            const size_t specks = p.pixels.size() / 20 + 1;
            for (size_t i = 0; i < specks; ++i) {
                const int32_t x = Between(engine, 0, width - 1);
                const int32_t y = Between(engine, 0, height - 1);
                const bool vertical = engine() % 2 == 0;
                const int32_t length = Between(engine, 1, 12);
                for (int32_t k = 0; k < length; ++k) {
                    const int32_t px = vertical ? x : x + k;
                    const int32_t py = vertical ? y + k : y;
                    if (px < width && py < height)
                        p.pixels[static_cast<size_t>(py) * width + px] =
                            static_cast<uint8_t>(Between(engine, 0, 154));
                }
            }
            break;
        }
        case PictureKind::Blocks:
        case PictureKind::CleanBlocks: {
            if (kind == PictureKind::Blocks)
                for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(Between(engine, 150, 255));
            const int32_t blocks = Between(engine, 1, 6);
            for (int32_t b = 0; b < blocks; ++b) {
                // A start of -5 or of the full width lets a block be cut by an edge or miss the
                // picture altogether.
                const int32_t x0 = Between(engine, -5, width);
                const int32_t y0 = Between(engine, -5, height);
                const int32_t x1 = x0 + Between(engine, 0, std::max(1, width / 2));
                const int32_t y1 = y0 + Between(engine, 0, std::max(1, height / 2));
                FillRect(&p, x0, y0, x1, y1, engine() % 2 == 0, engine);
            }
            break;
        }
        case PictureKind::NearLimit:
            for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(Between(engine, 150, 159));
            break;
        case PictureKind::AllBlack:
            std::fill(p.pixels.begin(), p.pixels.end(), uint8_t{0});
            break;
        case PictureKind::AllWhite:
            break;
    }
    return p;
}

std::vector<int32_t> RowTailWidths() {
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 70; ++w) widths.push_back(w);
    for (int32_t multiple : {80, 96, 112, 128, 144, 192, 256, 320, 640})
        for (int32_t w : {multiple - 1, multiple, multiple + 1}) widths.push_back(w);
    widths.push_back(632);
    return widths;
}

std::vector<PictureSize> EdgeCaseSizes() {
    return {{1, 1},   {1, 40},  {40, 1},   {2, 7},     {7, 2},     {6, 6},
            {7, 7},   {31, 9},  {32, 33},  {33, 65},   {63, 17},   {65, 64},
            {97, 101}, {200, 150}, {300, 40}, {8197, 11}, {5, 600}};
}

}  // namespace bztest
