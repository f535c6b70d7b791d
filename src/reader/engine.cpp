#include "reader/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/symbol_facts.h"
#include "pipeline/decode_pipeline.h"
#include "reader/binarize.h"
#include "reader/budget.h"
#include "reader/grid_read.h"
#include "reader/locate.h"
#include "reader/upsample.h"

namespace bz {
namespace engine {

namespace {

void SetPayload(Payload payload, bzreader::ReadResult* result) {
    result->payload = std::move(payload.bytes);
    result->eci = std::move(payload.eci);
    result->macro = std::move(payload.macro);
}

// A levelled-picture point back in the picture as it was given: the
// levelled pixel (x, y) sampled the source at the point turned about the
// centre by the same sine and cosine.
bzreader::Point Unturn(double x, double y, const SymbolPlacement& placement, GreyView picture) {
    const double cx = picture.width * 0.5;
    const double cy = picture.height * 0.5;
    const double s = placement.turn.sine;
    const double c = placement.turn.cosine;
    bzreader::Point p;
    p.x = (x - cx) * c - (y - cy) * s + cx;
    p.y = (x - cx) * s + (y - cy) * c + cy;
    return p;
}

// The decoder's stages on a copy of the picture. They are exact where they
// read; their correction keeps two syndromes back, as the decoder does.
bool ReadWithDecoder(GreyView picture, bool lightOnDark, bzreader::ReadResult* result) {
    std::vector<uint8_t> copy(picture.data, picture.data + picture.size());
    if (lightOnDark)
        for (uint8_t& v : copy) v = static_cast<uint8_t>(255 - v);
    std::vector<int32_t> matrix(kWorkArrayCapacity);
    std::vector<uint32_t> codewords(kWorkArrayCapacity), corrected(kWorkArrayCapacity);
    SymbolLayout layout{};
    SymbolPlacement placement{};
    if (SampleSymbol(GreyImage{copy.data(), picture.width, picture.height}, &layout, matrix.data(),
                     &placement) != Status::Ok)
        return false;
    PayloadDestination to;
    CorrectionCounts counts;
    if (DecodeSampledSymbol(&layout, matrix.data(), codewords.data(), corrected.data(), to.Output(),
                            &counts) != Status::Ok)
        return false;

    result->status = bzreader::Status::Ok;
    result->path = bzreader::ReadPath::Decoder;
    SetPayload(to.Finish(), result);
    result->rows = layout.rows;
    result->dataColumns = layout.columns - 4;
    result->ecLevel = LevelOfCheckCount(layout.ecCount);
    result->erasures = counts.erasures;
    const Borders& b = placement.borders;
    result->corners[0] = Unturn(b.left, b.top, placement, picture);
    result->corners[1] = Unturn(b.right + 1.0, b.top, placement, picture);
    result->corners[2] = Unturn(b.right + 1.0, b.bottom + 1.0, placement, picture);
    result->corners[3] = Unturn(b.left, b.bottom + 1.0, placement, picture);
    return true;
}

// Sets *backward (and reads nothing) where the row indicators count the
// rows from the outline's bottom: a symbol seen from behind, whose frame
// needs top and bottom swapped (see Mirrored).
bool ReadFrameWith(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
                   double lineSpacing, const Budget& budget, bzreader::ReadResult* result,
                   bool* backward) {
    CodewordGrid grid;
    if (!ReadCodewordGrid(picture, binary, frame, &grid, lineSpacing, &budget)) return false;
    if (grid.backwardLines >= 2 && grid.backwardLines > 2 * grid.forwardLines) {
        *backward = true;
        return false;
    }
    if (grid.rows <= 0 || grid.dataColumns <= 0 || grid.ecLevel < 0 || grid.ecLevel > kMaxEcLevel)
        return false;
    const int32_t count = grid.rows * grid.dataColumns;
    const int32_t ecCount = CheckCountOfLevel(grid.ecLevel);
    if (count > kMaxSequenceLength || count < ecCount + 1 ||
        static_cast<int32_t>(grid.codewords.size()) != count)
        return false;
    // Values 0 ... 928, and the unreadable mark: the erasures.
    std::vector<uint32_t> sequence(grid.codewords.begin(), grid.codewords.end());
    std::vector<uint32_t> corrected(static_cast<size_t>(kWorkArrayCapacity));
    PayloadDestination to;
    CorrectionCounts counts;
    if (DecodeSequence(sequence.data(), count, ecCount, CorrectMarkedErasures, corrected.data(),
                       to.Output(), &counts) != Status::Ok)
        return false;

    result->status = bzreader::Status::Ok;
    result->path = bzreader::ReadPath::Engine;
    SetPayload(to.Finish(), result);
    result->rows = grid.rows;
    result->dataColumns = grid.dataColumns;
    result->ecLevel = grid.ecLevel;
    result->codewordsCorrected = counts.errors;
    result->erasures = counts.erasures;
    const Point corners[4] = {frame.corners.topLeft, frame.corners.topRight,
                              frame.corners.bottomRight, frame.corners.bottomLeft};
    for (int i = 0; i < 4; ++i) result->corners[i] = bzreader::Point{corners[i].x, corners[i].y};
    return true;
}

// Scan lines three quarters of a module apart first, and at least 2
// pixels (rows are 3 modules tall or more, so each row is crossed 4 times
// or more); where that grid does not pass the correction, every pixel row
// of the outline. A frame with a mended outline (a corner cut off) tries
// that first at each spacing: one guard pattern ending well short of the
// other is rarely anything else, and the outline as fitted then runs
// slanted through the rows. A grid whose rows run backwards is not read
// again: *backward tells the caller so. The grid reads stop at the budget.
bool ReadFrame(GreyView picture, const BinaryImage& binary, const SymbolFrame& frame,
               const Budget& budget, bzreader::ReadResult* result, bool* backward) {
    SymbolFrame mended = frame;
    mended.corners = frame.mended;
    const double sparse = std::max(2.0, 0.75 * frame.moduleWidth);
    *backward = false;
    for (const double spacing : {sparse, 1.0}) {
        if (budget.Spent()) return false;
        if (frame.hasMended && ReadFrameWith(picture, binary, mended, spacing, budget, result, backward))
            return true;
        if (*backward) return false;
        if (ReadFrameWith(picture, binary, frame, spacing, budget, result, backward)) return true;
        if (*backward) return false;
    }
    return false;
}

bzreader::Point Centre(const bzreader::ReadResult& r) {
    bzreader::Point c;
    for (const bzreader::Point& p : r.corners) {
        c.x += p.x / 4.0;
        c.y += p.y / 4.0;
    }
    return c;
}

// The same symbol read twice (by both paths, or from two frames): the same
// bytes with centres closer than half the symbol's diagonal.
bool SameSymbol(const bzreader::ReadResult& a, const bzreader::ReadResult& b) {
    if (a.payload != b.payload) return false;
    const bzreader::Point ca = Centre(a), cb = Centre(b);
    const double diagonal = std::hypot(a.corners[2].x - a.corners[0].x,
                                       a.corners[2].y - a.corners[0].y);
    return std::hypot(ca.x - cb.x, ca.y - cb.y) < 0.5 * diagonal + 1.0;
}

void Add(std::vector<bzreader::ReadResult>* results, bzreader::ReadResult read) {
    for (const bzreader::ReadResult& known : *results)
        if (SameSymbol(known, read)) return;
    results->push_back(std::move(read));
}

double Megapixels(GreyView picture) { return static_cast<double>(picture.size()) / 1e6; }

constexpr int32_t kFirstDirections = 4;
constexpr int32_t kQuickDirections = 8;
constexpr int32_t kQuickSpacing = 4;
// Pictures up to this many pixels (320 x 200) get the look at twice the
// size even when no scan matched a guard pattern.
constexpr std::size_t kSmallPicturePixels = 64000;
// The look at twice the size holds the picture four times over three times
// (the upsampled picture, its binary view, that view transposed for the
// scan): on pictures up to this many pixels (4 megapixels, about 2300 x
// 1750) that stays within 64 MB beyond the views of the picture itself.
constexpr std::size_t kTwiceSizeMaxPixels = std::size_t{1} << 22;
// The full scan runs where the coarse one matched a guard pattern this
// many times: a lone match is chance (print, clutter), the few lines 4
// pixels apart that cross even a small symbol's pattern match twice or
// more.
constexpr int32_t kFullScanHits = 2;

int32_t ScanDirections(bzreader::Effort effort) {
    switch (effort) {
        case bzreader::Effort::Fast: return 18;
        case bzreader::Effort::Normal: return 36;
        case bzreader::Effort::Thorough: return 72;
    }
    return 36;
}

// Whether p lies inside the outline of a symbol already read: a frame
// centred there is that symbol again (symbols do not overlap).
bool InsideRead(const std::vector<bzreader::ReadResult>& results, Point p) {
    for (const bzreader::ReadResult& r : results) {
        int positive = 0, negative = 0;
        for (int i = 0; i < 4; ++i) {
            const bzreader::Point& a = r.corners[i];
            const bzreader::Point& b = r.corners[(i + 1) % 4];
            const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            positive += c > 0;
            negative += c < 0;
        }
        if (positive == 4 || negative == 4) return true;
    }
    return false;
}

// Whether p lies inside the outline of a symbol already read or within
// two of its modules of it: the guard pattern matches of a symbol lie on
// its outline's left and right sides, give or take a module.
bool NearRead(const std::vector<bzreader::ReadResult>& results, Point p) {
    for (const bzreader::ReadResult& r : results) {
        const bzreader::Point* q = r.corners;
        const double width = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
        const double module = width / SymbolWidthModules(r.dataColumns);
        const double margin = 2.0 * module + 1.0;
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i) {
            const bzreader::Point& a = q[i];
            const bzreader::Point& b = q[(i + 1) % 4];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (!(length > 0)) return false;
            // Clockwise on screen (y down) the inside is on the right of
            // each side: the cross product is positive there.
            const double c = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
            inside = c >= -margin;
        }
        if (inside) return true;
    }
    return false;
}

// Whether some guard pattern match of a scan lies away from every symbol
// read: a symbol the scan saw but did not read, or chance matches.
bool StrayHits(const std::vector<bzreader::ReadResult>& results, const LocateStats& stats) {
    for (const Point& p : stats.hitPoints)
        if (!NearRead(results, p)) return true;
    return false;
}

Point CentreOf(const SymbolFrame& frame) {
    const Quad& q = frame.corners;
    return Point{(q.topLeft.x + q.topRight.x + q.bottomRight.x + q.bottomLeft.x) / 4,
                 (q.topLeft.y + q.topRight.y + q.bottomRight.y + q.bottomLeft.y) / 4};
}

// A frame the locator fitted whose grid read found its rows running
// backwards, kept for the read as a mirrored symbol.
struct UnreadFrame {
    bool lightOnDark;
    SymbolFrame frame;
};

// Frames kept for that read: a picture with a mirrored symbol has one or
// two (a few more from the later scans of the same edges).
constexpr std::size_t kMirrorFrames = 6;

// Keeps frame unless one of the same polarity with nearly the same centre
// is kept already (the coarse and full scans fit the same edges again).
void KeepUnread(std::vector<UnreadFrame>* kept, bool lightOnDark, const SymbolFrame& frame) {
    if (kept->size() >= kMirrorFrames) return;
    const Point c = CentreOf(frame);
    const double near = 4.0 * frame.moduleWidth;
    for (const UnreadFrame& k : *kept) {
        const Point d = CentreOf(k.frame);
        if (k.lightOnDark == lightOnDark && std::hypot(c.x - d.x, c.y - d.y) < near) return;
    }
    kept->push_back(UnreadFrame{lightOnDark, frame});
}

// A symbol seen from behind reads, along the locator's reading direction
// (start pattern to stop pattern), exactly as it was printed: flipping it
// left-right reverses both the bars of every codeword and their order in
// the row. What the flip does change is the hand of the outline: the
// locator puts "top" on the left of the reading direction, which for a
// mirrored symbol is its last row. The frame with top and bottom swapped
// is the mirrored symbol's true frame.
SymbolFrame Mirrored(const SymbolFrame& frame) {
    SymbolFrame out = frame;
    auto flip = [](const Quad& q) { return Quad{q.bottomLeft, q.bottomRight, q.topRight, q.topLeft}; };
    out.corners = flip(frame.corners);
    out.mended = flip(frame.mended);
    return out;
}

// One polarity's binary view, made when first needed; both share the
// block thresholds.
class Views {
public:
    explicit Views(GreyView picture) : picture_(picture) {}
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

// Whether the picture is mostly dark (the mean of every fourth pixel of
// every fourth row): a symbol on it is likelier light on dark, so that
// polarity is tried first.
bool MostlyDark(GreyView picture) {
    uint64_t sum = 0, count = 0;
    for (int32_t y = 0; y < picture.height; y += 4) {
        const uint8_t* row = picture.row(y);
        for (int32_t x = 0; x < picture.width; x += 4) sum += row[x];
        count += static_cast<uint64_t>((picture.width + 3) / 4);
    }
    return count > 0 && sum < 128 * count;
}

}  // namespace

bool ValidOptions(const bzreader::ReadOptions& options) {
    const bool effort = options.effort == bzreader::Effort::Fast ||
                        options.effort == bzreader::Effort::Normal ||
                        options.effort == bzreader::Effort::Thorough;
    return effort && std::isfinite(options.timeBudgetMs) && options.timeBudgetMs >= 0.0 &&
           options.maxSymbols >= 1;
}

std::vector<bzreader::ReadResult> ReadSymbols(GreyView picture,
                                              const bzreader::ReadOptions& options,
                                              const Budget& budget, ReadOutcome* outcome) {
    std::vector<bzreader::ReadResult> results;
    ReadOutcome local;
    ReadOutcome& out = outcome != nullptr ? *outcome : local;
    out = ReadOutcome();
    const size_t wanted = static_cast<size_t>(std::max<int32_t>(options.maxSymbols, 1));
    bool timedOut = false;
    // A stage passed over because the budget's rest could not afford it:
    // nothing read then is a time-out too, though the cheaper, stoppable
    // stages still use what is left.
    bool passedOver = false;
    Views views(picture);
    auto done = [&]() { return results.size() >= wanted; };
    auto spent = [&]() {
        if (budget.Spent()) timedOut = true;
        return timedOut;
    };
    // Whether a step may begin: one that stops at the budget where it is
    // not spent yet, one that cannot stop (costMs above 0) where the rest
    // affords it; a step passed over for its cost makes a read that finds
    // nothing a time-out too. What begins is recorded; one read of the
    // clock decides and dates it.
    auto begin = [&](Stage stage, double costMs) {
        if (timedOut) return false;
        const Budget::Reading now = budget.Look();
        if (now.Spent()) {
            timedOut = true;
            return false;
        }
        if (costMs > 0.0 && !now.Affords(costMs)) {
            passedOver = true;
            return false;
        }
        out.begun.push_back(StageStart{stage, now.ElapsedMs(), costMs});
        return true;
    };
    LocateStats coarse[2];
    std::vector<UnreadFrame> unread;
    // Locates on one polarity of `views` (a picture `scale` times the size
    // of the one given) and reads the frames not inside a symbol already
    // read; what it reads is put back in the given picture's coordinates.
    // Whether scaledViews holds the polarity's binary view or the budget's
    // rest affords making it.
    auto viewAfforded = [&](GreyView scaled, Views& scaledViews, bool lightOnDark) {
        return scaledViews.Made(lightOnDark) ||
               begin(Stage::BinaryView, kBinaryViewMsPerMegapixel * Megapixels(scaled));
    };
    auto locateOptions = [&](int32_t directions, int32_t spacing) {
        LocateOptions locate;
        locate.scanDirections = directions;
        locate.lineSpacing = spacing;
        locate.budget = &budget;
        return locate;
    };
    // Reads the frames located on one polarity of `scaledViews` (a picture
    // `scale` times the size of the one given) that are not inside a
    // symbol already read; what it reads is put back in the given
    // picture's coordinates.
    auto readFrames = [&](GreyView scaled, Views& scaledViews, double scale, bool lightOnDark,
                          const std::vector<SymbolFrame>& frames) {
        if (frames.empty() || !viewAfforded(scaled, scaledViews, lightOnDark)) return;
        const BinaryImage& binary = scaledViews.Of(lightOnDark);
        for (const SymbolFrame& frame : frames) {
            if (done() || spent()) return;
            const Point centre = CentreOf(frame);
            if (InsideRead(results, Point{centre.x / scale, centre.y / scale})) continue;
            bzreader::ReadResult fromFrame;
            bool backward = false;
            if (!ReadFrame(scaled, binary, frame, budget, &fromFrame, &backward)) {
                if (backward && scale == 1.0) KeepUnread(&unread, lightOnDark, frame);
                continue;
            }
            for (bzreader::Point& corner : fromFrame.corners) {
                corner.x /= scale;
                corner.y /= scale;
            }
            Add(&results, std::move(fromFrame));
        }
    };
    // Locates on one polarity of `scaledViews` and reads what it finds.
    auto locateAndRead = [&](GreyView scaled, Views& scaledViews, double scale, bool lightOnDark,
                             int32_t directions, int32_t spacing, LocateStats* stats, Stage stage) {
        if (!viewAfforded(scaled, scaledViews, lightOnDark) || !begin(stage, 0.0)) return;
        LocateStats local;
        LocateStats& seen = stats != nullptr ? *stats : local;
        const std::vector<SymbolFrame> frames =
            LocateSymbols(scaledViews.Of(lightOnDark), locateOptions(directions, spacing), &seen);
        // A locate the budget stopped gives no frame: the read ran out.
        if (seen.stopped) timedOut = true;
        readFrames(scaled, scaledViews, scale, lightOnDark, frames);
    };
    auto engine = [&](bool lightOnDark, int32_t directions, int32_t spacing, LocateStats* stats,
                      Stage stage) {
        locateAndRead(picture, views, 1.0, lightOnDark, directions, spacing, stats, stage);
    };
    // 1. A coarse look on both polarities (light on dark first on a mostly
    //    dark picture), lines 4 pixels apart: 4 directions first, which
    //    cross any symbol within 22.5 degrees of square to its bars and
    //    read most single symbols (any angle, light on dark, 3 rows); then,
    //    where those matched a guard pattern and symbols are still wanted,
    //    8 directions for more hits on each edge (an eighth of the full
    //    scan's lines). A polarity without a single match in 4 directions
    //    has none in 8 either: the other 4 directions see the same bars,
    //    only more obliquely.
    const bool darkFirst = !MostlyDark(picture);
    const bool polarities[2] = {!darkFirst, darkFirst};
    //    Both polarities come from one scan of the dark-bars view: the
    //    light-bars view is made only where that scan found frames light
    //    on dark, and a picture without a symbol is scanned once.
    if (viewAfforded(picture, views, false) && begin(Stage::CoarseScan, 0.0)) {
        std::vector<SymbolFrame> found[2];
        LocateBothPolarities(views.Of(false), locateOptions(kFirstDirections, kQuickSpacing), found,
                             coarse);
        if (coarse[0].stopped || coarse[1].stopped) timedOut = true;
        for (const bool lightOnDark : polarities) {
            if (done() || spent()) break;
            readFrames(picture, views, 1.0, lightOnDark, found[lightOnDark ? 1 : 0]);
        }
    }
    // 1a. Nothing read, but the coarse scan fitted frames whose row
    //    indicators count the rows from the bottom: each such frame is
    //    read once more as a mirrored symbol's, before the dearer scans.
    //    Symbols the right way round never get there, so the read costs
    //    nothing where it is not wanted; the correction vouches for a
    //    mirrored read as for any other.
    std::size_t mirrorTried = 0;
    auto readMirrored = [&]() {
        for (; results.empty() && mirrorTried < unread.size(); ++mirrorTried) {
            if (done() || spent()) return;
            const UnreadFrame& kept = unread[mirrorTried];
            bzreader::ReadResult read;
            bool backward = false;
            if (!ReadFrame(picture, views.Of(kept.lightOnDark), Mirrored(kept.frame), budget, &read,
                           &backward))
                continue;
            read.mirrored = true;
            Add(&results, std::move(read));
        }
    };
    readMirrored();
    for (const bool lightOnDark : polarities) {
        if (done() || spent()) break;
        LocateStats& seen = coarse[lightOnDark ? 1 : 0];
        if (seen.hits == 0) continue;
        LocateStats more;
        engine(lightOnDark, kQuickDirections, kQuickSpacing, &more, Stage::MoreDirections);
        seen.hits = std::max(seen.hits, more.hits);
        seen.edges = std::max(seen.edges, more.edges);
        seen.hitPoints = std::move(more.hitPoints);
    }
    readMirrored();  // frames the 8 directions fitted anew
    // 2. Per polarity, the decoder's stages (they read some damaged upright
    //    symbols the coarse scan misses), then the full scan for fine
    //    modules, perspective and every symbol of a busy picture; frames
    //    of symbols already read are passed over. The decoder reads upright
    //    symbols only, whose guard patterns the coarse scan's level lines
    //    cross many times: where that scan fitted no edge at all, the
    //    decoder is not tried on that polarity. Nor is the full scan where
    //    the coarse one matched no guard pattern on a single line: a
    //    symbol's patterns are crossed by dozens of its lines unless the
    //    modules are too fine for them (see 4).
    LocateStats full[2];
    for (const bool lightOnDark : polarities) {
        if (done() || spent()) break;
        const LocateStats& seen = coarse[lightOnDark ? 1 : 0];
        // Every match of the coarse scan on a symbol it read (several
        // symbols, all read): nothing is left for the later stages.
        if (!results.empty() && !StrayHits(results, seen)) continue;
        if (seen.edges > 0 && begin(Stage::Decoder, kDecoderMsPerMegapixel * Megapixels(picture))) {
            bzreader::ReadResult read;
            if (ReadWithDecoder(picture, lightOnDark, &read)) Add(&results, std::move(read));
            if (done() || spent()) break;
        }
        if (seen.hits < kFullScanHits) continue;
        engine(lightOnDark, ScanDirections(options.effort), 2, &full[lightOnDark ? 1 : 0],
               Stage::FullScan);
        if (options.effort == bzreader::Effort::Fast) break;
    }
    // 3. Frames of the later scans whose rows ran backwards (see 1a).
    readMirrored();
    // 4. A scan fitted a guard pattern's edge but nothing was read there: modules
    //    too fine for one-pixel scan lines (under about 1.6 pixels) blur
    //    into grey there. The picture at twice the size has them two to
    //    four pixels wide; the coarse scan looks at it on the polarities
    //    that showed an edge. A small picture (such symbols are small)
    //    gets that look on its likelier polarity even when no scan matched
    //    anything: there it costs about what the full scan would.
    //    With symbols read already (ReadAll), only a polarity whose
    //    matches do not all lie on them gets the look.
    if (!done() && !spent() && options.effort != bzreader::Effort::Fast) {
        bool seen[2];
        for (int p = 0; p < 2; ++p)
            seen[p] = (coarse[p].edges > 0 || full[p].edges > 0) &&
                      (results.empty() || StrayHits(results, coarse[p]) || StrayHits(results, full[p]));
        if (results.empty() && picture.size() <= kSmallPicturePixels) seen[polarities[0] ? 1 : 0] = true;
        // The picture at twice the size has four times the pixels.
        if ((seen[0] || seen[1]) && picture.size() <= kTwiceSizeMaxPixels &&
            begin(Stage::TwiceSize, kTwiceSizeMsPerMegapixel * Megapixels(picture))) {
            const OwnedPicture twice = UpsampleTwice(picture);
            if (twice.width > 0) {
                Views twiceViews(twice.view());
                for (const bool lightOnDark : polarities) {
                    if (done() || spent()) break;
                    if (!seen[lightOnDark ? 1 : 0]) continue;
                    LocateStats first;
                    locateAndRead(twice.view(), twiceViews, 2.0, lightOnDark, kFirstDirections,
                                  kQuickSpacing, &first, Stage::CoarseScan);
                    if (first.hits > 0 && !done() && !spent())
                        locateAndRead(twice.view(), twiceViews, 2.0, lightOnDark, kQuickDirections,
                                      kQuickSpacing, nullptr, Stage::MoreDirections);
                }
            }
        }
    }
    // A stage that the budget stopped in its last loop may not have looked
    // again: a read that ends spent with nothing read ran out.
    if (results.empty() && !timedOut && budget.Spent()) timedOut = true;
    out.timedOut = (timedOut || passedOver) && results.empty();
    return results;
}

}  // namespace engine
}  // namespace bz
