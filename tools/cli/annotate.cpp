#include "annotate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>

namespace bzcli {

namespace {

// Digits 0 to 9 as 3 x 5 dots, one row a byte, the top row first, the
// left dot in bit 2.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

struct Canvas {
    RgbPicture* picture;

    // Every pixel of the square [x - r, x + r] x [y - r, y + r] that lies in
    // the picture.
    void Square(int64_t x, int64_t y, int64_t r, const uint8_t colour[3]) {
        const int64_t x0 = std::max<int64_t>(x - r, 0), x1 = std::min<int64_t>(x + r, picture->width - 1);
        const int64_t y0 = std::max<int64_t>(y - r, 0), y1 = std::min<int64_t>(y + r, picture->height - 1);
        for (int64_t py = y0; py <= y1; ++py) {
            for (int64_t px = x0; px <= x1; ++px) {
                uint8_t* p = &picture->pixels[3 * (static_cast<size_t>(py) * static_cast<size_t>(picture->width) +
                                                   static_cast<size_t>(px))];
                p[0] = colour[0];
                p[1] = colour[1];
                p[2] = colour[2];
            }
        }
    }

    // A line of squares of half-width r from a to b, one every pixel of its
    // longer extent. The ends are clamped to a band around the picture, so
    // that a corner far outside it costs no more than the picture's size.
    void Line(double ax, double ay, double bx, double by, int64_t r, const uint8_t colour[3]) {
        const double limit = 4.0 * (static_cast<double>(picture->width) + picture->height);
        ax = std::clamp(ax, -limit, limit), ay = std::clamp(ay, -limit, limit);
        bx = std::clamp(bx, -limit, limit), by = std::clamp(by, -limit, limit);
        const double steps = std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)));
        const int64_t n = std::max<int64_t>(static_cast<int64_t>(steps), 1);
        for (int64_t i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            Square(std::llround(ax + t * (bx - ax)), std::llround(ay + t * (by - ay)), r, colour);
        }
    }

    // A number with its top-left at (x, y), each dot a square of dot pixels.
    void Number(int64_t x, int64_t y, size_t value, int64_t dot, const uint8_t colour[3]) {
        const std::string digits = std::to_string(value);
        for (size_t k = 0; k < digits.size(); ++k) {
            const uint8_t* glyph = kDigits[digits[k] - '0'];
            const int64_t left = x + static_cast<int64_t>(k) * 4 * dot;
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    if ((glyph[row] >> (2 - column)) & 1)
                        for (int64_t py = 0; py < dot; ++py)
                            for (int64_t px = 0; px < dot; ++px)
                                Square(left + column * dot + px, y + row * dot + py, 0, colour);
        }
    }
};

// The width and height of a number drawn by Canvas::Number.
int64_t NumberWidth(size_t value, int64_t dot) {
    return static_cast<int64_t>(std::to_string(value).size()) * 4 * dot - dot;
}

// Corners that can be rounded to pixel positions: finite and within a
// billion pixels of the picture, far beyond any outline the engine fits.
bool Drawable(const bzreader::ReadResult& symbol) {
    for (const bzreader::Point& corner : symbol.corners)
        if (!(std::fabs(corner.x) < 1e9) || !(std::fabs(corner.y) < 1e9)) return false;
    return true;
}

}  // namespace

bool AnnotatePicture(const uint8_t* grey, int32_t width, int32_t height, int32_t stride,
                     const std::vector<bzreader::ReadResult>& symbols, RgbPicture* out) {
    if (grey == nullptr || width <= 0 || height <= 0 || stride < width) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (pixels > SIZE_MAX / 3) return false;
    try {
        out->pixels.resize(3 * pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = width;
    out->height = height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* rgb = &out->pixels[3 * static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int32_t x = 0; x < width; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = row[x];
    }
    // Sizes that stay visible from a thumbnail to a 20-megapixel photo.
    const int64_t side = std::min(width, height);
    const int64_t half = std::max<int64_t>(side / 500, 1);  // the outline's half-width
    const int64_t mark = 2 * half + 1;                      // a corner mark's half-width
    const int64_t dot = std::max<int64_t>(side / 200, 2);   // a number's dot
    Canvas canvas{out};
    for (size_t index = 0; index < symbols.size(); ++index) {
        const bzreader::ReadResult& symbol = symbols[index];
        if (!Drawable(symbol)) continue;
        double cx = 0.0, cy = 0.0;
        for (const bzreader::Point& corner : symbol.corners) cx += corner.x / 4.0, cy += corner.y / 4.0;
        // The index, twice the corners' size, centred in the symbol.
        canvas.Number(std::llround(cx) - NumberWidth(index, 2 * dot) / 2, std::llround(cy) - 5 * dot, index,
                      2 * dot, kLabelColour);
        // Each corner's number outside the symbol, away from its centre.
        for (int k = 0; k < 4; ++k) {
            const double dx = symbol.corners[k].x - cx, dy = symbol.corners[k].y - cy;
            const double length = std::max(std::hypot(dx, dy), 1.0);
            const double reach = static_cast<double>(mark + 6 * dot);
            // Kept inside the picture, so that a corner at its edge still
            // shows its number.
            const int64_t x = std::clamp<int64_t>(std::llround(symbol.corners[k].x + dx / length * reach) - dot, 0,
                                                  std::max<int64_t>(width - 3 * dot, 0));
            const int64_t y = std::clamp<int64_t>(std::llround(symbol.corners[k].y + dy / length * reach) - 5 * dot / 2,
                                                  0, std::max<int64_t>(height - 5 * dot, 0));
            canvas.Number(x, y, static_cast<size_t>(k), dot, kLabelColour);
        }
    }
    for (const bzreader::ReadResult& symbol : symbols) {
        if (!Drawable(symbol)) continue;
        for (int k = 0; k < 4; ++k) {
            const bzreader::Point& a = symbol.corners[k];
            const bzreader::Point& b = symbol.corners[(k + 1) % 4];
            canvas.Line(a.x, a.y, b.x, b.y, half, kOutlineColour);
        }
        for (const bzreader::Point& corner : symbol.corners)
            canvas.Square(std::llround(corner.x), std::llround(corner.y), mark, kOutlineColour);
    }
    return true;
}

}  // namespace bzcli
