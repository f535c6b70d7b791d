// Plain geometry the reader engine's stages hand down the line.
#ifndef BZDECODE_READER_GEOMETRY_TYPES_H
#define BZDECODE_READER_GEOMETRY_TYPES_H

namespace bz {
namespace engine {

// A point in picture coordinates: x to the right, y down, in pixels; the
// centre of pixel (i, j) is (i + 0.5, j + 0.5).
struct Point {
    double x;
    double y;
};

// The symbol's outline in the picture, in reading order: the outer corners
// of the start pattern's first bar (top-left, bottom-left) and of the stop
// pattern's last bar (top-right, bottom-right). "Top" is the side of the
// symbol's row 0, whatever way the symbol is turned in the picture.
struct Quad {
    Point topLeft;
    Point topRight;
    Point bottomRight;
    Point bottomLeft;
};

// A located symbol: its outline and the module width along its rows, in
// pixels, as the guard patterns measured it. When one guard pattern ends
// well short of the other at the top or the bottom (a corner cut off), a
// second outline with that corner mended, to try when the first does not
// read.
struct SymbolFrame {
    Quad corners;
    double moduleWidth;
    bool hasMended = false;
    Quad mended;
};

}  // namespace engine
}  // namespace bz

#endif
