// Test support: the read-rate scenes of the rest of the PDF417 family and
// of what labels do to it: compact PDF417, MicroPDF417 in small quiet
// zones, symbols cut through a row indicator, thin symbols, symbols stacked
// or side by side, macro files over one or more pictures. Every picture is
// upright, turned by any angle, or photographed (keystone, a turn of up to
// 15 degrees, blur, light fall-off, Gaussian noise, JPEG, a cluttered
// ground), a third each.
//
// libzint is not part of the Windows test build; there this file is empty.
#if __has_include(<zint.h>)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/scene_parts.h"

namespace bztest {

namespace {

enum class Look { Upright, Turned, Photographed };

Look RandomLook(SceneRandom& random) { return static_cast<Look>(random.Between(0, 2)); }

// A symbol on a sheet: its truth (corners still to be set) and where its
// outer edges lie in the sheet's grid, in modules across and module widths
// down; a cut symbol's edges may lie outside the grid.
struct SheetSymbol {
    TrueSymbol truth;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// What one picture shows: a grid of one or more symbols, light modules
// around it (left, top, right, bottom), and the symbols on it.
struct Sheet {
    ModuleGrid grid;
    double quiet[4] = {2, 2, 2, 2};
    std::vector<SheetSymbol> symbols;
};

// How a category draws its sheets.
struct SheetStyle {
    double minModule = 2.0, maxModule = 4.0;  // pixels
    bool oneBit = false;               // only greys 0 and 255 at the end, as a 1-bit scan
    double tightChance = 0.0;          // upright: the picture ends at the quiet zone
    double darkerGroundChance = 0.0;   // not photographed: the label lies on a darker ground
    int cutSide = 0;                   // upright: the picture ends at the cut (-1 left, 1 right)
};

double Height(const ModuleGrid& grid) { return grid.rows * grid.rowHeight; }

uint8_t Threshold(uint8_t value, int level) { return value < level ? 0 : 255; }

// Draws the sheet as the look asks and appends its symbols' truth, with
// their corners on the picture, to *truths.
GreyPicture DrawSheet(SceneRandom& random, const Sheet& sheet, const SheetStyle& style, Look look,
                      int pictureIndex, std::vector<TrueSymbol>* truths) {
    const ModuleGrid& grid = sheet.grid;
    Placement placement;
    placement.moduleWidth = random.Uniform(style.minModule, style.maxModule);
    placement.angleDegrees = look == Look::Turned         ? random.Uniform(0.0, 360.0)
                             : look == Look::Photographed ? random.Uniform(-15.0, 15.0)
                                                          : 0.0;
    double offsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (look == Look::Photographed) {
        // A keystone of up to 8 %, as PhotoScene makes it.
        const double k = random.Uniform(0.0, 0.08) / 2;
        switch (random.Between(0, 3)) {
        case 0: offsets[0] = k, offsets[2] = -k; break;
        case 1: offsets[3] = k, offsets[5] = -k; break;
        case 2: offsets[4] = -k, offsets[6] = k; break;
        default: offsets[1] = k, offsets[7] = -k; break;
        }
    }
    auto outerOf = [&](const Quad& q) {
        Quad o;
        const double h = Height(grid);
        o.corners[0] = GridPoint(grid, q, -sheet.quiet[0], -sheet.quiet[1]);
        o.corners[1] = GridPoint(grid, q, grid.columns + sheet.quiet[2], -sheet.quiet[1]);
        o.corners[2] = GridPoint(grid, q, grid.columns + sheet.quiet[2], h + sheet.quiet[3]);
        o.corners[3] = GridPoint(grid, q, -sheet.quiet[0], h + sheet.quiet[3]);
        return o;
    };
    auto bounds = [](const Quad& q, double* minX, double* minY, double* maxX, double* maxY) {
        *minX = *maxX = q.corners[0].x;
        *minY = *maxY = q.corners[0].y;
        for (const ScenePoint& p : q.corners) {
            *minX = std::min(*minX, p.x), *maxX = std::max(*maxX, p.x);
            *minY = std::min(*minY, p.y), *maxY = std::max(*maxY, p.y);
        }
    };
    double minX, minY, maxX, maxY;
    bounds(outerOf(PlacementQuad(grid, placement, offsets, 0)), &minX, &minY, &maxX, &maxY);

    // A 1-bit scan has a flat white ground and no light fall-off or JPEG:
    // those would only turn into blotches at the threshold.
    const bool photo = look == Look::Photographed;
    const bool clutter = photo && !style.oneBit;
    const uint8_t ink = static_cast<uint8_t>(random.Between(0, 60));
    const uint8_t paper = static_cast<uint8_t>(random.Between(190, 255));
    uint8_t ground = paper;
    if (clutter) ground = static_cast<uint8_t>(random.Between(100, 180));
    else if (!photo && random.Chance(style.darkerGroundChance))
        ground = static_cast<uint8_t>(random.Between(60, 170));

    int margins[4];  // left, top, right, bottom
    for (int& margin : margins) margin = clutter ? random.Between(30, 120) : random.Between(4, 40);
    if (look == Look::Upright) {
        if (random.Chance(style.tightChance)) std::fill(margins, margins + 4, 0);
        if (style.cutSide < 0) margins[0] = 0;
        if (style.cutSide > 0) margins[2] = 0;
    }
    const int width = static_cast<int>(std::ceil(maxX - minX)) + margins[0] + margins[2];
    const int height = static_cast<int>(std::ceil(maxY - minY)) + margins[1] + margins[3];
    placement.centerX = margins[0] - minX;
    placement.centerY = margins[1] - minY;
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);

    SceneCanvas canvas(width, height, ground);
    if (clutter) DrawGroundClutter(canvas, random);
    ModuleGrid solid;
    solid.columns = solid.rows = 1;
    solid.modules.assign(1, 1);
    canvas.DrawAt(solid, outerOf(quad), 0, paper, paper);
    canvas.DrawAt(grid, quad, 0, ink, paper);

    GreyPicture& picture = canvas.picture();
    if (photo) {
        GaussianBlur(picture, random.Uniform(0.1, 0.4) * placement.moduleWidth);
        if (!style.oneBit) FallOff(picture, random);
        GaussianNoise(picture, random.Uniform(2.0, 10.0), random);
        if (!style.oneBit) JpegRoundTrip(picture, random.Between(45, 90));
    } else {
        canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    }
    if (style.oneBit)
        for (uint8_t& pixel : picture.pixels) pixel = Threshold(pixel, (ink + paper + 1) / 2);

    for (const SheetSymbol& symbol : sheet.symbols) {
        TrueSymbol truth = symbol.truth;
        truth.picture = pictureIndex;
        truth.corners.corners[0] = GridPoint(grid, quad, symbol.left, symbol.top);
        truth.corners.corners[1] = GridPoint(grid, quad, symbol.right, symbol.top);
        truth.corners.corners[2] = GridPoint(grid, quad, symbol.right, symbol.bottom);
        truth.corners.corners[3] = GridPoint(grid, quad, symbol.left, symbol.bottom);
        truth.angleDegrees = placement.angleDegrees;
        truth.moduleWidth = placement.moduleWidth;
        truth.oneBit = style.oneBit;
        truths->push_back(truth);
    }
    return std::move(picture);
}

// A symbol libzint made, with what the scene knows of it.
struct Made {
    SymbolRequest request;
    ZintSymbol symbol;
    TrueSymbol truth;
};

// Data columns from the width libzint drew: PDF417 17 (c + 4) + 1, compact
// 17 (c + 2) + 1 (a one-module stop bar), MicroPDF417 by its four widths.
int DataColumnsOf(ZintFamily family, int widthModules) {
    switch (family) {
    case ZintFamily::Pdf417: return (widthModules - 1) / 17 - 4;
    case ZintFamily::Compact: return (widthModules - 1) / 17 - 2;
    case ZintFamily::Micro: break;
    }
    const int widths[4] = {38, 55, 82, 99};
    for (int c = 0; c < 4; ++c)
        if (widths[c] == widthModules) return c + 1;
    return 0;
}

TrueSymbol TruthOf(const SymbolRequest& request, const ZintSymbol& symbol) {
    TrueSymbol truth;
    truth.payload = request.payload;
    truth.format = request.family;
    truth.rows = symbol.rows;
    truth.dataColumns = DataColumnsOf(request.family, symbol.widthModules);
    truth.ecLevel = request.family == ZintFamily::Micro ? -1 : request.ecLevel;
    if (request.appendCount > 0) {
        truth.segmentIndex = request.appendIndex - 1;
        truth.segmentCount = request.appendCount;
    }
    return truth;
}

bool MakeRandom(SceneRandom& random, ZintFamily family, const SymbolChoice& choice, Made* made) {
    made->request.family = family;
    std::string error;
    if (!RandomPdf417(random, choice, &made->request, &made->symbol, &error)) return false;
    made->truth = TruthOf(made->request, made->symbol);
    return true;
}

// One symbol filling the sheet, in quiet zones of `quiet` modules.
Sheet SingleSheet(const Made& made, double rowHeight, int quiet) {
    Sheet sheet;
    sheet.grid = GridOf(made.symbol, rowHeight);
    std::fill(sheet.quiet, sheet.quiet + 4, static_cast<double>(quiet));
    SheetSymbol symbol;
    symbol.truth = made.truth;
    symbol.truth.quietZone = quiet;
    symbol.right = sheet.grid.columns;
    symbol.bottom = Height(sheet.grid);
    sheet.symbols.push_back(symbol);
    return sheet;
}

// Symbols one below another (vertical) or beside one another, `gap`
// modules of light between them, aligned at the left or top, on one grid
// whose rows are a quarter of a module high; a symbol row is `units` of
// them.
Sheet StackSheet(const std::vector<Made>& parts, bool vertical, int gap, int units, int quiet) {
    constexpr int kQuarters = 4;
    int columns = 0, rows = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const int w = parts[k].symbol.widthModules, h = parts[k].symbol.rows * units;
        const int between = k > 0 ? gap : 0;
        columns = vertical ? std::max(columns, w) : columns + between + w;
        rows = vertical ? rows + between * kQuarters + h : std::max(rows, h);
    }
    Sheet sheet;
    sheet.grid.columns = columns;
    sheet.grid.rows = rows;
    sheet.grid.rowHeight = 1.0 / kQuarters;
    sheet.grid.modules.assign(static_cast<size_t>(columns) * rows, 0);
    std::fill(sheet.quiet, sheet.quiet + 4, static_cast<double>(quiet));
    int x = 0, y = 0;
    for (const Made& part : parts) {
        const ZintSymbol& s = part.symbol;
        for (int row = 0; row < s.rows * units; ++row)
            for (int column = 0; column < s.widthModules; ++column)
                sheet.grid.modules[static_cast<size_t>(y + row) * columns + x + column] =
                    s.modules[static_cast<size_t>(row / units)][static_cast<size_t>(column)];
        SheetSymbol symbol;
        symbol.truth = part.truth;
        symbol.truth.quietZone = gap > 0 ? std::min(gap, quiet) : 0;
        symbol.left = x;
        symbol.top = static_cast<double>(y) / kQuarters;
        symbol.right = x + s.widthModules;
        symbol.bottom = static_cast<double>(y + s.rows * units) / kQuarters;
        sheet.symbols.push_back(symbol);
        if (vertical) y += s.rows * units + gap * kQuarters;
        else x += s.widthModules + gap;
    }
    return sheet;
}

// Scenes of one picture: the sheet drawn with a random look.
Scene OnePicture(SceneRandom& random, const Sheet& sheet, const SheetStyle& style) {
    Scene scene;
    const Look look = RandomLook(random);
    scene.picture = DrawSheet(random, sheet, style, look, 0, &scene.symbols);
    return scene;
}

Scene CompactScene(SceneRandom& random) {
    Made made;
    if (!MakeRandom(random, ZintFamily::Compact, SymbolChoice(), &made)) return Scene();
    return OnePicture(random, SingleSheet(made, random.Uniform(3.0, 4.0), random.Between(2, 4)),
                      SheetStyle());
}

// Every version comes up: the columns first, then data up to about what
// the largest version of those columns holds (libzint takes the smallest
// version that fits; the draw halves data that does not fit).
Scene MicroScene(SceneRandom& random) {
    const int columns = random.Between(1, 4);
    const int most[4] = {20, 40, 70, 100};
    SymbolChoice choice;
    choice.minColumns = choice.maxColumns = columns;
    choice.maxLength = most[columns - 1];
    Made made;
    if (!MakeRandom(random, ZintFamily::Micro, choice, &made)) return Scene();
    SheetStyle style;
    // With no quiet zone the picture's edge or a darker ground meets the
    // symbol's outermost bars.
    style.tightChance = 0.5;
    style.darkerGroundChance = 0.5;
    return OnePicture(random, SingleSheet(made, random.Uniform(2.0, 4.0), random.Between(0, 3)), style);
}

// The kept columns [from, to) of a grid.
ModuleGrid Columns(const ModuleGrid& grid, int from, int to) {
    ModuleGrid out;
    out.columns = to - from;
    out.rows = grid.rows;
    out.rowHeight = grid.rowHeight;
    out.modules.reserve(static_cast<size_t>(out.columns) * out.rows);
    for (int row = 0; row < grid.rows; ++row)
        for (int column = from; column < to; ++column) out.modules.push_back(grid.At(row, column));
    return out;
}

// Cut through a row indicator, on the start or the stop side, two to 15
// modules into it or into the data column next to it. A cut into the data
// loses that column's codewords (one a row), so the level is raised until
// they are within the check codewords minus 2 (2^(level + 1) - 2).
Scene OneSidedScene(SceneRandom& random) {
    SymbolChoice choice;
    choice.minLength = 10;
    choice.minColumns = 3;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int side = random.Chance(0.5) ? -1 : 1;
        const bool intoData = random.Chance(0.5);
        const int depth = random.Between(2, 15);
        const double rowHeight = random.Uniform(3.0, 4.0);
        Made made;
        if (!MakeRandom(random, ZintFamily::Pdf417, choice, &made)) continue;
        std::string error;
        bool fits = false;
        while (!fits) {
            const int lost = intoData ? made.symbol.rows : 0;
            fits = lost <= (2 << made.request.ecLevel) - 2;
            if (fits || made.request.ecLevel >= 8) break;
            ++made.request.ecLevel;
            if (!EncodePdf417(made.request, &made.symbol, &error)) break;
        }
        if (!fits) continue;
        made.truth = TruthOf(made.request, made.symbol);
        const ModuleGrid whole = GridOf(made.symbol, rowHeight);
        const int c = made.truth.dataColumns;
        // Columns of the start side's indicator 17 ... 33, of the first data
        // column 34 ... 50; of the last data column 17 c + 17 ..., of the
        // stop side's indicator 17 c + 34 ...
        int from = 0, to = whole.columns;
        if (side < 0) from = (intoData ? 34 : 17) + depth;
        else to = (intoData ? 17 * c + 17 : 17 * c + 34) + depth;
        Sheet sheet;
        sheet.grid = Columns(whole, from, to);
        for (double& q : sheet.quiet) q = random.Between(2, 4);
        sheet.quiet[side < 0 ? 0 : 2] = 0;
        SheetSymbol symbol;
        symbol.truth = made.truth;
        symbol.truth.cutSide = side;
        symbol.truth.damagedCodewords = intoData ? made.symbol.rows : 0;
        symbol.left = -from;
        symbol.right = whole.columns - from;
        symbol.bottom = Height(sheet.grid);
        sheet.symbols.push_back(symbol);
        SheetStyle style;
        style.cutSide = side;
        return OnePicture(random, sheet, style);
    }
    return Scene();
}

Scene ThinScene(SceneRandom& random) {
    const int rows = random.Between(3, 6);
    SymbolChoice choice;
    choice.rows = rows;
    choice.minColumns = 4;
    choice.maxColumns = 15;
    choice.maxEcLevel = 2;
    choice.maxLength = 10 * rows;
    Made made;
    if (!MakeRandom(random, ZintFamily::Pdf417, choice, &made)) return Scene();
    // libzint adds rows where the data does not fit: less data, then.
    std::string error;
    while (made.symbol.rows > 6 && made.request.payload.size() > 1) {
        made.request.payload.resize(made.request.payload.size() / 2);
        if (!EncodePdf417(made.request, &made.symbol, &error)) return Scene();
        made.truth = TruthOf(made.request, made.symbol);
    }
    SheetStyle style;
    style.minModule = 1.3;
    style.maxModule = 2.5;
    style.oneBit = random.Chance(0.5);
    return OnePicture(random, SingleSheet(made, random.Uniform(2.0, 3.0), random.Between(2, 4)), style);
}

Scene StackedScene(SceneRandom& random) {
    const int count = random.Between(2, 4);
    const bool vertical = random.Chance(0.5);
    const int gap = random.Chance(0.5) ? 0 : random.Between(1, 3);
    const int units = random.Between(12, 16);  // rows 3 to 4 modules high
    SymbolChoice choice;
    choice.maxLength = 60;
    choice.minColumns = 2;
    choice.maxColumns = 5;
    choice.maxEcLevel = 4;
    std::vector<Made> parts(static_cast<size_t>(count));
    for (Made& part : parts)
        if (!MakeRandom(random, ZintFamily::Pdf417, choice, &part)) return Scene();
    SheetStyle style;
    style.maxModule = 3.0;
    return OnePicture(random, StackSheet(parts, vertical, gap, units, random.Between(2, 4)), style);
}

// A file of 2 to 4 segments in 1 to as many pictures (each holding one
// segment or more, in any order, a few modules apart).
Scene MacroScene(SceneRandom& random) {
    const int count = random.Between(2, 4);
    const std::string bytes = RandomPayload(random, random.Between(8 * count, 160));
    std::string fileId;
    const int triplets = random.Between(1, 3);
    for (int t = 0; t < triplets; ++t) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", random.Between(0, 899));
        fileId += digits;
    }
    // Segment k ends about (k + 1) / count of the way through the bytes.
    std::vector<Made> segments(static_cast<size_t>(count));
    size_t start = 0;
    for (int k = 0; k < count; ++k) {
        const size_t end =
            k == count - 1 ? bytes.size()
                           : static_cast<size_t>(std::lround(bytes.size() * (k + 1 + random.Uniform(-0.3, 0.3)) / count));
        Made& segment = segments[static_cast<size_t>(k)];
        segment.request.payload = bytes.substr(start, end - start);
        segment.request.dataColumns = random.Between(2, 6);
        segment.request.ecLevel = random.Between(1, 4);
        segment.request.appendIndex = k + 1;
        segment.request.appendCount = count;
        segment.request.appendId = fileId;
        std::string error;
        if (!EncodePdf417(segment.request, &segment.symbol, &error)) return Scene();
        segment.truth = TruthOf(segment.request, segment.symbol);
        start = end;
    }
    // The segments in a shuffled order, dealt to the pictures: one each,
    // the rest to pictures drawn at random.
    std::vector<int> order(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = count - 1; k > 0; --k) std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(random.Between(0, k))]);
    const int pictures = random.Between(1, count);
    std::vector<int> sizes(static_cast<size_t>(pictures), 1);
    for (int extra = count - pictures; extra > 0; --extra) ++sizes[static_cast<size_t>(random.Between(0, pictures - 1))];

    Scene scene;
    const int units = random.Between(12, 16);
    size_t next = 0;
    for (int p = 0; p < pictures; ++p) {
        std::vector<Made> held;
        for (int k = 0; k < sizes[static_cast<size_t>(p)]; ++k) held.push_back(segments[static_cast<size_t>(order[next++])]);
        const bool vertical = random.Chance(0.5);
        const Sheet sheet = StackSheet(held, vertical, random.Between(2, 6), units, random.Between(2, 4));
        SheetStyle style;
        style.maxModule = 3.0;
        const Look look = RandomLook(random);
        GreyPicture picture = DrawSheet(random, sheet, style, look, p, &scene.symbols);
        if (p == 0) scene.picture = std::move(picture);
        else scene.morePictures.push_back(std::move(picture));
    }
    TrueFile file;
    file.fileId = fileId;
    file.bytes = bytes;
    file.segmentCount = count;
    scene.files.push_back(file);
    return scene;
}

}  // namespace

Scene FamilyScene(SceneCategory category, SceneRandom& random) {
    switch (category) {
    case SceneCategory::Compact: return CompactScene(random);
    case SceneCategory::MicroQuietZones: return MicroScene(random);
    case SceneCategory::OneSided: return OneSidedScene(random);
    case SceneCategory::Thin: return ThinScene(random);
    case SceneCategory::Stacked: return StackedScene(random);
    case SceneCategory::MacroFile: return MacroScene(random);
    default: return Scene();
    }
}

}  // namespace bztest
#endif
