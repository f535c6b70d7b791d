// libzint is not part of the Windows test build; there this file is empty.
#if __has_include(<zint.h>)
#include "support/scene_render.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace bztest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// x = (a u + b v + c) / (g u + h v + 1), y = (d u + e v + f) / (...): the
// unit square onto a quadrilateral, (0,0) to corner 0 and on round.
struct Projective {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static Projective SquareTo(const Quad& q) {
        const double x0 = q.corners[0].x, y0 = q.corners[0].y;
        const double x1 = q.corners[1].x, y1 = q.corners[1].y;
        const double x2 = q.corners[2].x, y2 = q.corners[2].y;
        const double x3 = q.corners[3].x, y3 = q.corners[3].y;
        const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
        const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
        double g = 0.0, h = 0.0;
        if (dx3 != 0.0 || dy3 != 0.0) {
            const double den = dx1 * dy2 - dx2 * dy1;
            g = (dx3 * dy2 - dx2 * dy3) / den;
            h = (dx1 * dy3 - dx3 * dy1) / den;
        }
        Projective p;
        const double values[9] = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0,
                                  y1 - y0 + g * y1, y3 - y0 + h * y3, y0,
                                  g,                h,                1.0};
        std::copy(values, values + 9, p.m);
        return p;
    }

    Projective Inverse() const {
        const double* a = m;
        Projective r;
        r.m[0] = a[4] * a[8] - a[5] * a[7];
        r.m[1] = a[2] * a[7] - a[1] * a[8];
        r.m[2] = a[1] * a[5] - a[2] * a[4];
        r.m[3] = a[5] * a[6] - a[3] * a[8];
        r.m[4] = a[0] * a[8] - a[2] * a[6];
        r.m[5] = a[2] * a[3] - a[0] * a[5];
        r.m[6] = a[3] * a[7] - a[4] * a[6];
        r.m[7] = a[1] * a[6] - a[0] * a[7];
        r.m[8] = a[0] * a[4] - a[1] * a[3];
        return r;  // the adjugate: a multiple of the inverse, which is enough
    }

    ScenePoint Map(double u, double v) const {
        const double w = m[6] * u + m[7] * v + m[8];
        return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
    }
};

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

double Square(double v) { return v * v; }

uint8_t ClampGrey(double v) {
    return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v))));
}

const char kTextAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-/+*";

std::string RandomPayload(SceneRandom& random, int length) {
    std::string payload;
    const int kind = random.Between(0, 2);  // text, digits, arbitrary bytes
    for (int k = 0; k < length; ++k) {
        if (kind == 0)
            payload.push_back(kTextAlphabet[random.Between(0, sizeof kTextAlphabet - 2)]);
        else if (kind == 1)
            payload.push_back(static_cast<char>('0' + random.Between(0, 9)));
        else
            payload.push_back(static_cast<char>(random.Between(0, 255)));
    }
    return payload;
}

std::string RandomText(SceneRandom& random, int length) {
    std::string text;
    for (int k = 0; k < length; ++k)
        text.push_back(kTextAlphabet[random.Between(0, sizeof kTextAlphabet - 2)]);
    return text;
}

std::string RandomDigits(SceneRandom& random, int length) {
    std::string digits;
    for (int k = 0; k < length; ++k) digits.push_back(static_cast<char>('0' + random.Between(0, 9)));
    return digits;
}

struct Tones {
    uint8_t ground;  // the canvas
    uint8_t ink;     // dark modules (light ones when light on dark)
    uint8_t paper;   // light modules and quiet zone
};

Tones RandomTones(SceneRandom& random, bool lightOnDark) {
    const uint8_t dark = static_cast<uint8_t>(random.Between(0, 60));
    const uint8_t light = static_cast<uint8_t>(random.Between(190, 255));
    if (lightOnDark) return {dark, light, dark};
    return {light, dark, light};
}

// Offsets of the four corners, in [-fraction, fraction).
void RandomOffsets(SceneRandom& random, double fraction, double offsets[8]) {
    for (int i = 0; i < 8; ++i) offsets[i] = fraction > 0.0 ? random.Uniform(-fraction, fraction) : 0.0;
}

double QuadRadius(const Quad& quad, double cx, double cy) {
    double r = 0.0;
    for (const ScenePoint& p : quad.corners) r = std::max(r, std::hypot(p.x - cx, p.y - cy));
    return r;
}

void Bounds(const Quad& quad, double* minX, double* minY, double* maxX, double* maxY) {
    *minX = *maxX = quad.corners[0].x;
    *minY = *maxY = quad.corners[0].y;
    for (const ScenePoint& p : quad.corners) {
        *minX = std::min(*minX, p.x);
        *maxX = std::max(*maxX, p.x);
        *minY = std::min(*minY, p.y);
        *maxY = std::max(*maxY, p.y);
    }
}

TrueSymbol TruthOf(const SymbolRequest& request, const ZintSymbol& symbol, const Quad& quad,
                   const Placement& placement) {
    TrueSymbol truth;
    truth.payload = request.payload;
    truth.corners = quad;
    truth.rows = symbol.rows;
    truth.dataColumns = symbol.dataColumns;
    truth.ecLevel = request.ecLevel;
    truth.angleDegrees = placement.angleDegrees;
    truth.moduleWidth = placement.moduleWidth;
    return truth;
}

// One symbol alone on a canvas with margins of margin pixels and more.
struct SingleSymbolStyle {
    SymbolChoice choice;
    double minModule = 2.0, maxModule = 4.0;
    double minAngle = 0.0, maxAngle = 0.0;
    double perspective = 0.0;
    bool lightOnDark = false;
};

Scene SingleSymbolScene(SceneRandom& random, const SingleSymbolStyle& style) {
    Scene scene;
    scene.lightOnDark = style.lightOnDark;
    SymbolRequest request;
    ZintSymbol symbol;
    std::string error;
    if (!RandomPdf417(random, style.choice, &request, &symbol, &error)) return scene;
    const ModuleGrid grid = GridOf(symbol, random.Uniform(3.0, 4.0));

    Placement placement;
    placement.moduleWidth = random.Uniform(style.minModule, style.maxModule);
    placement.angleDegrees =
        style.maxAngle > style.minAngle ? random.Uniform(style.minAngle, style.maxAngle) : style.minAngle;
    placement.perspective = style.perspective;
    placement.quietZone = random.Between(2, 4);
    double offsets[8];
    RandomOffsets(random, style.perspective, offsets);
    const Quad outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    const int left = random.Between(4, 40), right = random.Between(4, 40);
    const int top = random.Between(4, 40), bottom = random.Between(4, 40);
    const int width = static_cast<int>(std::ceil(maxX - minX)) + left + right;
    const int height = static_cast<int>(std::ceil(maxY - minY)) + top + bottom;
    placement.centerX = left - minX;
    placement.centerY = top - minY;

    const Tones tones = RandomTones(random, style.lightOnDark);
    SceneCanvas canvas(width, height, tones.ground);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    canvas.DrawAt(grid, quad, placement.quietZone, tones.ink, tones.paper);
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    scene.picture = std::move(canvas.picture());
    scene.symbols.push_back(TruthOf(request, symbol, quad, placement));
    return scene;
}

Scene SeveralSymbolsScene(SceneRandom& random) {
    Scene scene;
    const int count = random.Between(2, 4);
    struct Item {
        SymbolRequest request;
        ZintSymbol symbol;
        ModuleGrid grid;
        Placement placement;
        double offsets[8];
        double radius;
    };
    std::vector<Item> items(count);
    SymbolChoice choice;
    choice.maxLength = 60;
    choice.minColumns = 2;
    choice.maxColumns = 5;
    choice.maxEcLevel = 4;
    double area = 0.0;
    for (Item& item : items) {
        std::string error;
        if (!RandomPdf417(random, choice, &item.request, &item.symbol, &error)) return Scene();
        item.grid = GridOf(item.symbol, random.Uniform(3.0, 4.0));
        item.placement.moduleWidth = random.Uniform(2.0, 3.0);
        item.placement.angleDegrees = random.Uniform(-10.0, 10.0);
        item.placement.quietZone = random.Between(2, 4);
        RandomOffsets(random, 0.0, item.offsets);
        item.radius = QuadRadius(PlacementQuad(item.grid, item.placement, item.offsets,
                                               item.placement.quietZone), 0.0, 0.0);
        area += (2 * item.radius + 8) * (2 * item.radius + 8);
    }
    // Centres far enough apart that the circles around the symbols and their
    // quiet zones stay clear of one another; the canvas grows until they fit.
    double side = std::sqrt(area);
    for (;;) {
        const int width = static_cast<int>(side * 1.25), height = static_cast<int>(side);
        bool placed = true;
        for (int i = 0; i < count && placed; ++i) {
            Item& item = items[i];
            placed = false;
            for (int attempt = 0; attempt < 300 && !placed; ++attempt) {
                const double low = item.radius + 4;
                if (width - low <= low || height - low <= low) break;
                const double x = random.Uniform(low, width - low);
                const double y = random.Uniform(low, height - low);
                bool clear = true;
                for (int j = 0; j < i && clear; ++j)
                    clear = std::hypot(x - items[j].placement.centerX, y - items[j].placement.centerY) >=
                            item.radius + items[j].radius + 6;
                if (clear) {
                    item.placement.centerX = x;
                    item.placement.centerY = y;
                    placed = true;
                }
            }
        }
        if (placed) {
            const Tones tones = RandomTones(random, false);
            SceneCanvas canvas(width, height, tones.ground);
            for (Item& item : items) {
                const Quad quad = PlacementQuad(item.grid, item.placement, item.offsets, 0);
                canvas.DrawAt(item.grid, quad, item.placement.quietZone, tones.ink, tones.paper);
                scene.symbols.push_back(TruthOf(item.request, item.symbol, quad, item.placement));
            }
            canvas.AddNoise(random.Uniform(0.0, 6.0), random);
            scene.picture = std::move(canvas.picture());
            return scene;
        }
        side *= 1.15;
    }
}

// A code of another kind, turned by any angle, on a canvas of its own.
Scene OtherCodeScene(SceneRandom& random, SceneCategory category) {
    ModuleGrid grid;
    std::string error;
    bool ok = false;
    for (int attempt = 0; attempt < 8 && !ok; ++attempt) {
        switch (category) {
        case SceneCategory::NoSymbolQr:
            ok = EncodeZintGrid(BARCODE_QRCODE, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error, random.Between(1, 4));
            break;
        case SceneCategory::NoSymbolDataMatrix:
            ok = EncodeZintGrid(BARCODE_DATAMATRIX, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error);
            break;
        case SceneCategory::NoSymbolAztec:
            ok = EncodeZintGrid(BARCODE_AZTEC, RandomText(random, random.Between(1, 80)), 1.0,
                                &grid, &error);
            break;
        case SceneCategory::NoSymbolMicroPdf417:
            ok = EncodeZintGrid(BARCODE_MICROPDF417, RandomText(random, random.Between(1, 60)),
                                2.0, &grid, &error, -1, random.Between(0, 4));
            break;
        default: {  // 1-D and stacked 1-D codes
            switch (random.Between(0, 5)) {
            case 0:
                ok = EncodeZintGrid(BARCODE_CODE128, RandomText(random, random.Between(1, 30)),
                                    random.Uniform(20.0, 50.0), &grid, &error);
                break;
            case 1:
                ok = EncodeZintGrid(BARCODE_CODE39, RandomDigits(random, random.Between(1, 20)),
                                    random.Uniform(20.0, 50.0), &grid, &error);
                break;
            case 2:
                ok = EncodeZintGrid(BARCODE_EANX, RandomDigits(random, 12),
                                    random.Uniform(30.0, 60.0), &grid, &error);
                break;
            case 3:
                ok = EncodeZintGrid(BARCODE_ITF14, RandomDigits(random, 13),
                                    random.Uniform(20.0, 40.0), &grid, &error);
                break;
            case 4:
                ok = EncodeZintGrid(BARCODE_CODE16K, RandomText(random, random.Between(1, 40)),
                                    8.0, &grid, &error);
                break;
            default:
                ok = EncodeZintGrid(BARCODE_CODABLOCKF, RandomText(random, random.Between(1, 60)),
                                    10.0, &grid, &error);
                break;
            }
        }
        }
    }
    Scene scene;
    if (!ok) return scene;
    Placement placement;
    placement.moduleWidth = random.Uniform(2.0, 4.0);
    placement.angleDegrees = random.Uniform(0.0, 360.0);
    placement.quietZone = random.Between(2, 6);
    double offsets[8];
    RandomOffsets(random, random.Chance(0.5) ? 0.05 : 0.0, offsets);
    const Quad outer = PlacementQuad(grid, placement, offsets, placement.quietZone);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    const int margin = random.Between(4, 40);
    const int width = static_cast<int>(std::ceil(maxX - minX)) + 2 * margin;
    const int height = static_cast<int>(std::ceil(maxY - minY)) + 2 * margin;
    placement.centerX = margin - minX;
    placement.centerY = margin - minY;
    const Tones tones = RandomTones(random, random.Chance(0.2));
    SceneCanvas canvas(width, height, tones.ground);
    canvas.DrawAt(grid, PlacementQuad(grid, placement, offsets, 0), placement.quietZone, tones.ink,
                  tones.paper);
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    scene.picture = std::move(canvas.picture());
    return scene;
}

// Lines of glyph-sized blobs made of strokes, as a page of small print.
Scene TextScene(SceneRandom& random) {
    const int width = random.Between(300, 700), height = random.Between(200, 500);
    const Tones tones = RandomTones(random, random.Chance(0.15));
    SceneCanvas canvas(width, height, tones.ground);
    const double angle = random.Uniform(-10.0, 10.0) * kPi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = width / 2.0, cy = height / 2.0;
    auto turned = [&](double x, double y, double* tx, double* ty) {
        *tx = cx + (x - cx) * c - (y - cy) * s;
        *ty = cy + (x - cx) * s + (y - cy) * c;
    };
    const double glyph = random.Uniform(7.0, 18.0);
    const double stroke = std::max(1.0, glyph * random.Uniform(0.1, 0.2));
    const double lineStep = glyph * random.Uniform(1.3, 2.0);
    for (double y = random.Uniform(4.0, 20.0); y + glyph < height - 4; y += lineStep) {
        double x = random.Uniform(4.0, 30.0);
        const double end = width - random.Uniform(4.0, 60.0);
        while (x < end) {
            const int letters = random.Between(1, 9);
            for (int k = 0; k < letters && x < end; ++k) {
                const double w = glyph * random.Uniform(0.35, 0.8);
                // A glyph: one to three strokes out of verticals, bars and a
                // diagonal, some reaching above or below the line.
                const int strokes = random.Between(1, 3);
                for (int n = 0; n < strokes; ++n) {
                    double x0, y0, x1, y1;
                    switch (random.Between(0, 3)) {
                    case 0: {  // vertical
                        const double sx = x + random.Uniform(0.0, w);
                        const double rise = random.Chance(0.2) ? glyph * 0.35 : 0.0;
                        turned(sx, y - rise, &x0, &y0);
                        turned(sx, y + glyph, &x1, &y1);
                        break;
                    }
                    case 1: {  // horizontal
                        const double sy = y + random.Uniform(0.0, glyph);
                        turned(x, sy, &x0, &y0);
                        turned(x + w, sy, &x1, &y1);
                        break;
                    }
                    case 2:  // diagonal
                        turned(x, y + glyph, &x0, &y0);
                        turned(x + w, y, &x1, &y1);
                        break;
                    default: {  // bowl
                        double tx, ty;
                        turned(x + w / 2, y + glyph * 0.6, &tx, &ty);
                        canvas.FillDisc(tx, ty, w / 2, tones.ink);
                        canvas.FillDisc(tx, ty, std::max(0.0, w / 2 - stroke), tones.paper);
                        continue;
                    }
                    }
                    canvas.Line(x0, y0, x1, y1, stroke, tones.ink);
                }
                x += w + random.Uniform(1.0, 3.0);
            }
            x += glyph * random.Uniform(0.4, 0.9);
        }
    }
    canvas.AddNoise(random.Uniform(0.0, 8.0), random);
    Scene scene;
    scene.picture = std::move(canvas.picture());
    return scene;
}

// Rectangles, lines, discs and groups of stripes of many widths (bar-like,
// without any code's structure), in many greys, then noise.
Scene ClutterScene(SceneRandom& random) {
    const int width = random.Between(200, 700), height = random.Between(200, 600);
    SceneCanvas canvas(width, height, static_cast<uint8_t>(random.Between(0, 255)));
    const int items = random.Between(10, 60);
    for (int i = 0; i < items; ++i) {
        const uint8_t grey = static_cast<uint8_t>(random.Between(0, 255));
        const double x = random.Uniform(0, width), y = random.Uniform(0, height);
        switch (random.Between(0, 3)) {
        case 0:
            canvas.FillRectangle(x, y, random.Uniform(2, width / 2.0), random.Uniform(2, height / 2.0),
                                 random.Uniform(0, 180), grey);
            break;
        case 1:
            canvas.Line(x, y, random.Uniform(0, width), random.Uniform(0, height),
                        random.Uniform(1, 6), grey);
            break;
        case 2:
            canvas.FillDisc(x, y, random.Uniform(2, 60), grey);
            break;
        default: {
            const double angle = random.Uniform(0, 180);
            const double a = angle * kPi / 180.0;
            const double length = random.Uniform(20, 150);
            const int stripes = random.Between(5, 40);
            double along = 0.0;
            for (int k = 0; k < stripes; ++k) {
                const double w = random.Uniform(1.0, 8.0);
                if (k % 2 == 0)
                    canvas.FillRectangle(x + (along + w / 2) * std::cos(a), y + (along + w / 2) * std::sin(a),
                                         w, length, angle, grey);
                along += w;
            }
            break;
        }
        }
    }
    canvas.AddNoise(random.Uniform(0.0, 20.0), random);
    Scene scene;
    scene.picture = std::move(canvas.picture());
    return scene;
}

}  // namespace

int SceneRandom::Between(int low, int high) {
    const uint32_t span = static_cast<uint32_t>(high - low) + 1u;
    return low + static_cast<int>(Next() % span);
}

double SceneRandom::Uniform(double low, double high) {
    return low + (high - low) * (Next() / 4294967296.0);
}

bool SceneRandom::Chance(double probability) { return Uniform(0.0, 1.0) < probability; }

ModuleGrid GridOf(const ZintSymbol& symbol, double rowHeight) {
    ModuleGrid grid;
    grid.columns = symbol.widthModules;
    grid.rows = symbol.rows;
    grid.rowHeight = rowHeight;
    grid.modules.reserve(static_cast<size_t>(grid.columns) * grid.rows);
    for (const auto& row : symbol.modules) grid.modules.insert(grid.modules.end(), row.begin(), row.end());
    return grid;
}

bool EncodeZintGrid(int symbology, const std::string& data, double rowHeight, ModuleGrid* grid,
                    std::string* error, int option1, int option2) {
    std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
    if (!s) {
        *error = "ZBarcode_Create failed";
        return false;
    }
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    s->option_1 = option1;
    s->option_2 = option2;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) {
        *error = s->errtxt;
        return false;
    }
    grid->columns = s->width;
    grid->rows = s->rows;
    grid->rowHeight = rowHeight;
    grid->modules.assign(static_cast<size_t>(s->width) * s->rows, 0);
    for (int y = 0; y < s->rows; ++y)
        for (int x = 0; x < s->width; ++x)
            grid->modules[static_cast<size_t>(y) * s->width + x] =
                static_cast<uint8_t>((s->encoded_data[y][x >> 3] >> (x & 7)) & 1);
    return grid->columns > 0 && grid->rows > 0;
}

Quad PlacementQuad(const ModuleGrid& grid, const Placement& placement, const double offsets[8],
                   int quietZone) {
    const double w = grid.columns * placement.moduleWidth;
    const double h = grid.rows * grid.rowHeight * placement.moduleWidth;
    const double a = placement.angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double base[8] = {-w / 2, -h / 2, w / 2, -h / 2, w / 2, h / 2, -w / 2, h / 2};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const double x = base[2 * i] + offsets[2 * i] * w;
        const double y = base[2 * i + 1] + offsets[2 * i + 1] * h;
        // Clockwise on screen, y pointing down.
        quad.corners[i] = {placement.centerX + x * c - y * s, placement.centerY + x * s + y * c};
    }
    if (quietZone <= 0) return quad;
    const Projective map = Projective::SquareTo(quad);
    const double qu = static_cast<double>(quietZone) / grid.columns;
    const double qv = static_cast<double>(quietZone) / (grid.rows * grid.rowHeight);
    Quad outer;
    outer.corners[0] = map.Map(-qu, -qv);
    outer.corners[1] = map.Map(1 + qu, -qv);
    outer.corners[2] = map.Map(1 + qu, 1 + qv);
    outer.corners[3] = map.Map(-qu, 1 + qv);
    return outer;
}

SceneCanvas::SceneCanvas(int width, int height, uint8_t ground) {
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.assign(static_cast<size_t>(width) * height, ground);
}

Quad SceneCanvas::Draw(const ModuleGrid& grid, const Placement& placement, uint8_t ink,
                       uint8_t paper, SceneRandom& random) {
    double offsets[8];
    RandomOffsets(random, placement.perspective, offsets);
    const Quad quad = PlacementQuad(grid, placement, offsets, 0);
    DrawAt(grid, quad, placement.quietZone, ink, paper);
    return quad;
}

void SceneCanvas::DrawAt(const ModuleGrid& grid, const Quad& quad, int quietZone, uint8_t ink,
                         uint8_t paper) {
    const Projective forward = Projective::SquareTo(quad);
    const Projective inverse = forward.Inverse();
    const double heightModules = grid.rows * grid.rowHeight;
    const double qu = static_cast<double>(quietZone) / grid.columns;
    const double qv = quietZone / heightModules;
    Quad outer;
    outer.corners[0] = forward.Map(-qu, -qv);
    outer.corners[1] = forward.Map(1 + qu, -qv);
    outer.corners[2] = forward.Map(1 + qu, 1 + qv);
    outer.corners[3] = forward.Map(-qu, 1 + qv);
    double minX, minY, maxX, maxY;
    Bounds(outer, &minX, &minY, &maxX, &maxY);
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)) - 1);
    const int x1 = std::min(picture_.width, static_cast<int>(std::ceil(maxX)) + 1);
    const int y1 = std::min(picture_.height, static_cast<int>(std::ceil(maxY)) + 1);
    constexpr int kSamples = 4;
    const double quiet = quietZone;
    // Where a picture point lands: a module's index, or -1 for the quiet
    // zone, or -2 to -5 for the four sides beyond it.
    auto cellAt = [&](double px, double py) -> long {
        const ScenePoint uv = inverse.Map(px, py);
        const double column = uv.x * grid.columns;
        const double height = uv.y * heightModules;
        if (column < -quiet) return -2;
        if (column >= grid.columns + quiet) return -3;
        if (height < -quiet) return -4;
        if (height >= heightModules + quiet) return -5;
        if (column < 0 || column >= grid.columns || height < 0 || height >= heightModules) return -1;
        const int row = std::min(grid.rows - 1, static_cast<int>(height / grid.rowHeight));
        return static_cast<long>(row) * grid.columns + static_cast<long>(column);
    };
    std::vector<long> above(static_cast<size_t>(std::max(0, x1 - x0 + 1)));
    std::vector<long> below(above.size());
    for (int x = x0; x <= x1 && y0 < y1; ++x) above[x - x0] = cellAt(x, y0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x <= x1; ++x) below[x - x0] = cellAt(x, y + 1);
        for (int x = x0; x < x1; ++x) {
            uint8_t& pixel = picture_.pixels[static_cast<size_t>(y) * picture_.width + x];
            // A pixel whose corners land in one module lies wholly inside it
            // (the map keeps straight lines straight and a module is
            // convex); so does one whose corners lie beyond the same side.
            const long cell = above[x - x0];
            if (cell != -1 && cell == above[x - x0 + 1] && cell == below[x - x0] &&
                cell == below[x - x0 + 1]) {
                if (cell >= 0) pixel = grid.modules[static_cast<size_t>(cell)] ? ink : paper;
                continue;
            }
            int sum = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const ScenePoint uv =
                        inverse.Map(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
                    const double column = uv.x * grid.columns;
                    const double height = uv.y * heightModules;
                    uint8_t value = pixel;
                    if (column >= 0 && column < grid.columns && height >= 0 && height < heightModules) {
                        const int row = std::min(grid.rows - 1, static_cast<int>(height / grid.rowHeight));
                        value = grid.At(row, static_cast<int>(column)) ? ink : paper;
                    } else if (column >= -quietZone && column < grid.columns + quietZone &&
                               height >= -quietZone && height < heightModules + quietZone) {
                        value = paper;
                    }
                    sum += value;
                }
            }
            pixel = static_cast<uint8_t>((sum + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
        above.swap(below);
    }
}

void SceneCanvas::FillRectangle(double centerX, double centerY, double width, double height,
                                double angleDegrees, uint8_t grey) {
    const double a = angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    ModuleGrid solid;
    solid.columns = solid.rows = 1;
    solid.rowHeight = height / width;
    solid.modules.assign(1, 1);
    Quad quad;
    const double base[8] = {-width / 2, -height / 2, width / 2, -height / 2,
                            width / 2,  height / 2,  -width / 2, height / 2};
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {centerX + base[2 * i] * c - base[2 * i + 1] * s,
                           centerY + base[2 * i] * s + base[2 * i + 1] * c};
    DrawAt(solid, quad, 0, grey, grey);
}

void SceneCanvas::Line(double x0, double y0, double x1, double y1, double thickness, uint8_t grey) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (length <= 0.0) return;
    FillRectangle((x0 + x1) / 2, (y0 + y1) / 2, length, thickness,
                  std::atan2(y1 - y0, x1 - x0) * 180.0 / kPi, grey);
}

void SceneCanvas::FillDisc(double centerX, double centerY, double radius, uint8_t grey) {
    if (radius <= 0.0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(centerX - radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centerY - radius)));
    const int x1 = std::min(picture_.width, static_cast<int>(std::ceil(centerX + radius)) + 1);
    const int y1 = std::min(picture_.height, static_cast<int>(std::ceil(centerY + radius)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    inside += Square(x + (i + 0.5) / 4 - centerX) + Square(y + (j + 0.5) / 4 - centerY) <=
                              radius * radius;
            uint8_t& pixel = picture_.pixels[static_cast<size_t>(y) * picture_.width + x];
            pixel = ClampGrey((pixel * (16 - inside) + grey * inside) / 16.0);
        }
    }
}

void SceneCanvas::AddNoise(double spread, SceneRandom& random) {
    if (spread <= 0.0) return;
    for (uint8_t& pixel : picture_.pixels) pixel = ClampGrey(pixel + random.Uniform(-spread, spread));
}

std::vector<SceneCategory> AllSceneCategories() {
    return {SceneCategory::Upright,           SceneCategory::Tilted,
            SceneCategory::AnyAngle,          SceneCategory::Perspective,
            SceneCategory::ThreeRows,         SceneCategory::SmallModules,
            SceneCategory::LightOnDark,       SceneCategory::Several,
            SceneCategory::NoSymbolText,      SceneCategory::NoSymbolLinear,
            SceneCategory::NoSymbolQr,        SceneCategory::NoSymbolDataMatrix,
            SceneCategory::NoSymbolAztec,     SceneCategory::NoSymbolMicroPdf417,
            SceneCategory::NoSymbolClutter};
}

const char* SceneCategoryName(SceneCategory category) {
    switch (category) {
    case SceneCategory::Upright: return "upright";
    case SceneCategory::Tilted: return "tilted-30";
    case SceneCategory::AnyAngle: return "any-angle";
    case SceneCategory::Perspective: return "perspective";
    case SceneCategory::ThreeRows: return "three-rows";
    case SceneCategory::SmallModules: return "module-1.5-2px";
    case SceneCategory::LightOnDark: return "light-on-dark";
    case SceneCategory::Several: return "several";
    case SceneCategory::NoSymbolText: return "none-text";
    case SceneCategory::NoSymbolLinear: return "none-1d";
    case SceneCategory::NoSymbolQr: return "none-qr";
    case SceneCategory::NoSymbolDataMatrix: return "none-datamatrix";
    case SceneCategory::NoSymbolAztec: return "none-aztec";
    case SceneCategory::NoSymbolMicroPdf417: return "none-micropdf417";
    case SceneCategory::NoSymbolClutter: return "none-clutter";
    }
    return "?";
}

bool SceneCategoryHasSymbols(SceneCategory category) {
    switch (category) {
    case SceneCategory::Upright:
    case SceneCategory::Tilted:
    case SceneCategory::AnyAngle:
    case SceneCategory::Perspective:
    case SceneCategory::ThreeRows:
    case SceneCategory::SmallModules:
    case SceneCategory::LightOnDark:
    case SceneCategory::Several:
        return true;
    default:
        return false;
    }
}

bool RandomPdf417(SceneRandom& random, const SymbolChoice& choice, SymbolRequest* request,
                  ZintSymbol* symbol, std::string* error) {
    int length = random.Between(choice.minLength, choice.maxLength);
    request->payload = RandomPayload(random, length);
    request->dataColumns = random.Between(choice.minColumns, choice.maxColumns);
    request->ecLevel = random.Between(choice.minEcLevel, choice.maxEcLevel);
    request->rows = choice.rows;
    for (;;) {
        if (EncodePdf417(*request, symbol, error)) return true;
        if (request->payload.size() <= 1) return false;
        request->payload.resize(request->payload.size() / 2);
    }
}

ReadScore ScoreReads(const Scene& scene, const std::vector<std::string>& reported) {
    ReadScore score;
    std::vector<bool> taken(scene.symbols.size(), false);
    for (const std::string& payload : reported) {
        bool known = false, counted = false;
        for (size_t i = 0; i < scene.symbols.size() && !counted; ++i) {
            if (scene.symbols[i].payload != payload) continue;
            known = true;
            if (!taken[i]) {
                taken[i] = true;
                counted = true;
            }
        }
        if (counted) ++score.exact;
        else if (known) ++score.duplicates;
        else ++score.wrong;
    }
    return score;
}

uint32_t SceneSeed(uint32_t runSeed, SceneCategory category, int index) {
    // splitmix32-style mixing of the three numbers.
    uint32_t z = runSeed * 0x9E3779B9u + (static_cast<uint32_t>(category) + 1u) * 0x85EBCA6Bu +
                 static_cast<uint32_t>(index) * 0xC2B2AE35u;
    z = (z ^ (z >> 16)) * 0x7FEB352Du;
    z = (z ^ (z >> 15)) * 0x846CA68Bu;
    return z ^ (z >> 16);
}

Scene MakeScene(SceneCategory category, uint32_t seed) {
    SceneRandom random(seed);
    SingleSymbolStyle style;
    switch (category) {
    case SceneCategory::Upright:
        return SingleSymbolScene(random, style);
    case SceneCategory::Tilted:
        style.minAngle = -30.0;
        style.maxAngle = 30.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::AnyAngle:
        style.minAngle = 0.0;
        style.maxAngle = 360.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::Perspective:
        style.minAngle = -20.0;
        style.maxAngle = 20.0;
        style.perspective = 0.08;
        return SingleSymbolScene(random, style);
    case SceneCategory::ThreeRows:
        style.choice.rows = 3;
        style.choice.minColumns = 4;
        style.choice.maxColumns = 15;
        style.choice.maxEcLevel = 2;
        style.choice.maxLength = 30;
        return SingleSymbolScene(random, style);
    case SceneCategory::SmallModules:
        style.minModule = 1.5;
        style.maxModule = 2.0;
        return SingleSymbolScene(random, style);
    case SceneCategory::LightOnDark:
        style.lightOnDark = true;
        return SingleSymbolScene(random, style);
    case SceneCategory::Several:
        return SeveralSymbolsScene(random);
    case SceneCategory::NoSymbolText:
        return TextScene(random);
    case SceneCategory::NoSymbolClutter:
        return ClutterScene(random);
    case SceneCategory::NoSymbolLinear:
    case SceneCategory::NoSymbolQr:
    case SceneCategory::NoSymbolDataMatrix:
    case SceneCategory::NoSymbolAztec:
    case SceneCategory::NoSymbolMicroPdf417:
        return OtherCodeScene(random, category);
    }
    return Scene();
}

}  // namespace bztest
#endif
