// Test support: seeded scenes for read-rate measurements. Symbols made by
// libzint (PDF417, compact PDF417 and MicroPDF417 to be read; QR Code, Data
// Matrix, Aztec and 1-D codes as things not to read) are drawn onto a canvas through a
// square-to-quadrilateral map, at any angle, in perspective, with module
// widths that need not be whole pixels, light on dark, several in one
// picture; text-like blobs and clutter make pictures with nothing to read.
// Every scene comes with what is really in it: payloads and outer corners.
//
// The same category and seed give the same picture wherever the C
// library's sines, cosines and square roots round alike (every glibc
// build): the random draws use std::mt19937 and the project's own
// integer-to-range mapping, not the standard library's distributions,
// whose results differ between implementations.
#ifndef BZDECODE_TESTS_SUPPORT_SCENE_RENDER_H
#define BZDECODE_TESTS_SUPPORT_SCENE_RENDER_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/grey_picture.h"
#include "support/zint_render.h"

namespace bztest {

// Draws of a seeded generator, the same on every standard library.
class SceneRandom {
public:
    explicit SceneRandom(uint32_t seed) : engine_(seed) {}
    uint32_t Next() { return static_cast<uint32_t>(engine_()); }
    int Between(int low, int high);          // low ... high, both included
    double Uniform(double low, double high);  // [low, high)
    bool Chance(double probability);

private:
    std::mt19937 engine_;
};

// A grid of modules, 1 dark (a bar), 0 light, with the height of every row
// counted in module widths.
struct ModuleGrid {
    int columns = 0;
    int rows = 0;
    double rowHeight = 1.0;  // module widths per row
    std::vector<uint8_t> modules;  // rows x columns, row-major
    uint8_t At(int row, int column) const {
        return modules[static_cast<size_t>(row) * columns + column];
    }
};

ModuleGrid GridOf(const ZintSymbol& symbol, double rowHeight);

// libzint's module bits of any symbology as a grid. False with *error set
// when libzint refuses the data.
bool EncodeZintGrid(int symbology, const std::string& data, double rowHeight, ModuleGrid* grid,
                    std::string* error, int option1 = -1, int option2 = 0);

struct ScenePoint {
    double x = 0.0;
    double y = 0.0;
};

// Where and how a grid lands on the canvas.
struct Placement {
    double centerX = 0.0;       // canvas pixels, the centre of the grid
    double centerY = 0.0;
    double moduleWidth = 3.0;   // pixels per module before perspective
    double angleDegrees = 0.0;  // clockwise on screen
    // Each corner moves by up to this fraction of the grid's width
    // (sideways) and height (up and down) before the turn.
    double perspective = 0.0;
    int quietZone = 2;          // light modules kept around the grid
};

// Outer corners of a grid: top-left, top-right, bottom-right, bottom-left,
// "top" being row 0's side, in canvas coordinates.
struct Quad {
    ScenePoint corners[4];
};

// Draws grids onto a canvas. Dark modules take `ink`, light modules and
// the quiet zone take `paper`; outside it the canvas keeps what it had.
class SceneCanvas {
public:
    SceneCanvas(int width, int height, uint8_t ground);

    // Chooses the corners for placement (the perspective offsets are drawn
    // from random), draws the grid and returns its corners. Every canvas
    // pixel is the mean of 4 x 4 samples, so module widths need not be
    // whole pixels.
    Quad Draw(const ModuleGrid& grid, const Placement& placement, uint8_t ink, uint8_t paper,
              SceneRandom& random);
    // Draws the grid with its outer corners exactly at quad.
    void DrawAt(const ModuleGrid& grid, const Quad& quad, int quietZone, uint8_t ink,
                uint8_t paper);

    // A filled, turned rectangle and a line of the given thickness.
    void FillRectangle(double centerX, double centerY, double width, double height,
                       double angleDegrees, uint8_t grey);
    void Line(double x0, double y0, double x1, double y1, double thickness, uint8_t grey);
    void FillDisc(double centerX, double centerY, double radius, uint8_t grey);
    // Adds noise of the given spread (grey levels, uniform) to every pixel.
    void AddNoise(double spread, SceneRandom& random);

    const GreyPicture& picture() const { return picture_; }
    GreyPicture& picture() { return picture_; }

private:
    GreyPicture picture_;
};

// The corners a placement would give, with the quiet zone (quietZone > 0)
// or without it.
Quad PlacementQuad(const ModuleGrid& grid, const Placement& placement, const double offsets[8],
                   int quietZone);

// ---- Scenes of the read-rate categories --------------------------------

enum class SceneCategory {
    Upright,         // level, modules 2 to 4 pixels
    Tilted,          // turned by up to 30 degrees either way
    AnyAngle,        // turned by any angle, upside down included
    Perspective,     // corners moved by up to 8 %, turned by up to 20 degrees
    ThreeRows,       // symbols of 3 rows
    SmallModules,    // modules 1.5 to 2 pixels wide
    LightOnDark,     // light bars on a dark ground
    Several,         // 2 to 4 symbols apart from one another
    NoSymbolText,    // text-like blobs in lines
    NoSymbolLinear,  // 1-D and stacked 1-D codes (Code 128, Code 39, EAN-13,
                     // ITF-14, Code 16K, Codablock-F)
    NoSymbolQr,
    NoSymbolDataMatrix,
    NoSymbolAztec,
    // MicroPDF417 at any angle in a quiet zone of 2 to 6 modules, a fifth
    // light on dark. Once a picture of another code, now a symbol to read
    // (its pictures as they were; its place keeps its seeds).
    MicroPdf417AnyAngle,
    NoSymbolClutter,  // rectangles, lines, discs, stripes and noise
    // Photo-like pictures of one symbol. New categories go last: a
    // category's number is folded into its scenes' seeds.
    LightFalloff,     // light falling off to 55 % across the picture
    Blur,             // Gaussian blur of 0.1 to 0.4 modules
    GaussianNoise,    // Gaussian noise of 2 to 10 grey levels
    Jpeg,             // JPEG at quality 45 to 90 (libjpeg-turbo)
    ClutteredGround,  // the label on a darker ground with text-like marks and lines
    Photo,            // all of the above, keystone up to 8 %, turned up to 15 degrees
    TinyModules,      // modules 1.2 to 2 pixels wide
    // Damage the error correction can mend: the level is chosen so that
    // the codewords touched stay within 2^level - 1 (ecCount / 2 - 1).
    Scratch,          // a scratch across every row
    Stain,            // a stain over about 10 % of the codewords
    CutCorner,        // a corner of the symbol cut away
    Mirrored,         // flipped left-right (seen from behind), turned by up to 30 degrees
    // The rest of the family and what labels do to it. Each picture is
    // upright, turned by any angle or photographed (the Photo category's
    // effects) in equal shares.
    Compact,          // compact PDF417 (no right row indicator, a one-module stop bar)
    MicroQuietZones,  // MicroPDF417 (1 to 4 columns) in quiet zones of 0 to 3 modules
    OneSided,         // cut through a row indicator: the start or the stop side missing
    Thin,             // 3 to 6 rows 2 to 3 modules high, modules 1.3 to 2.5 px, half 1-bit
    Stacked,          // 2 to 4 symbols above or beside one another, no gap or a small one
    MacroFile,        // a file of 2 to 4 segments in one to as many pictures
};

std::vector<SceneCategory> AllSceneCategories();
const char* SceneCategoryName(SceneCategory category);
bool SceneCategoryHasSymbols(SceneCategory category);
// Whether each picture of the category holds one symbol (read with Read)
// rather than several (ReadAll).
bool SceneCategoryHasOneSymbol(SceneCategory category);

// A symbol of the PDF417 family in a scene, as it was made.
struct TrueSymbol {
    std::string payload;  // raw bytes (a macro segment's: its own part of the file)
    ZintFamily format = ZintFamily::Pdf417;
    int picture = 0;      // 0: Scene::picture, k: Scene::morePictures[k - 1]
    // Outer corners, the start pattern's edge to the stop pattern's (for
    // MicroPDF417 the row address patterns'); where a cut took part of the
    // symbol away, where that part would be.
    Quad corners;
    int rows = 0;
    int dataColumns = 0;
    int ecLevel = -1;
    double angleDegrees = 0.0;
    double moduleWidth = 0.0;
    // The damage categories: data codewords (row indicators not counted)
    // that the damage touches or comes within half a module of; for a cut
    // symbol the data codewords cut away.
    int damagedCodewords = 0;
    int cutSide = 0;     // -1: the start side cut away, 1: the stop side, 0: whole
    int quietZone = -1;  // modules of light around the symbol where the scene chose them
    bool oneBit = false;  // the picture holds only greys 0 and 255
    // One segment of a macro file (Scene::files): 0-based index and count.
    int segmentIndex = -1;
    int segmentCount = 0;
};

// A macro file whose segments a scene holds.
struct TrueFile {
    std::string fileId;  // as the engine gives it: digits in groups of three
    std::string bytes;   // every segment's payload in index order
    int segmentCount = 0;
};

struct Scene {
    GreyPicture picture;
    std::vector<GreyPicture> morePictures;  // a macro file spread over several pictures
    std::vector<TrueSymbol> symbols;  // empty for the no-symbol categories
    std::vector<TrueFile> files;
    bool lightOnDark = false;
};

// Picture `index` of a scene (TrueSymbol::picture), 0 ... count - 1;
// an index outside that gives picture 0.
const GreyPicture& ScenePicture(const Scene& scene, int index);
int ScenePictureCount(const Scene& scene);

// Limits for a random PDF417 symbol.
struct SymbolChoice {
    int minLength = 1;
    int maxLength = 120;
    int minColumns = 1;
    int maxColumns = 8;
    int minEcLevel = 0;
    int maxEcLevel = 5;
    int rows = 0;  // 0 lets libzint choose from the columns
};

// A random payload (text, digits or arbitrary bytes) encoded with random
// columns and level. Retries with shorter data when libzint refuses.
bool RandomPdf417(SceneRandom& random, const SymbolChoice& choice, SymbolRequest* request,
                  ZintSymbol* symbol, std::string* error);

// How the payloads one reader reported for a scene compare with the truth:
// each true symbol counts once as read exactly; a payload equal to none of
// them is wrong (on a picture without symbols, a false positive); a second
// report of a symbol already read is a duplicate.
struct ReadScore {
    int exact = 0;
    int wrong = 0;
    int duplicates = 0;
};
ReadScore ScoreReads(const Scene& scene, const std::vector<std::string>& reported);

// The same where a reader names the format: formats[i] is the set of
// formats (FamilyFlag) report i may be, all of them where a reader does
// not say or cannot tell (zxing-cpp takes compact PDF417 as PDF417). A
// payload of a symbol of another format counts as wrong.
constexpr uint32_t FamilyFlag(ZintFamily family) { return 1u << static_cast<int>(family); }
constexpr uint32_t kAnyFamily = 7u;
ReadScore ScoreReads(const Scene& scene, const std::vector<std::string>& reported,
                     const std::vector<uint32_t>& formats);

// The scene of a category for a seed; the index of a picture in a run
// should be folded into the seed (SceneSeed).
Scene MakeScene(SceneCategory category, uint32_t seed);
uint32_t SceneSeed(uint32_t runSeed, SceneCategory category, int index);

// A scene of the photo category on a picture of width x height (large
// ones: a camera's frame), the label's modules grown with the picture's
// side; without a symbol, the same ground, marks, light and camera alone
// (the symbol is drawn from the seed all the same, so that both kinds
// share their draws up to it).
Scene MakeLargePhotoScene(uint32_t seed, int width, int height, bool withSymbol);

}  // namespace bztest

#endif
