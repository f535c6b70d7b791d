#include "reader/read_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reader/fine_guard.h"
#include "reader/fine_texture.h"
#include "reader/hit_agreement.h"
#include "reader/one_sided_read.h"
#include "reader/micro_coarse.h"
#include "reader/micro_locate.h"
#include "reader/micro_read.h"
#include "reader/read_results.h"
#include "reader/stack_split.h"
#include "reader/symbol_read.h"
#include "reader/upsample.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {
namespace {

// The order of a read's steps, for every effort. A mirrored read follows
// each scan that may fit a mirrored symbol's frame anew.
using Step = void (ReadSession::*)();
constexpr Step kReadSteps[] = {
    &ReadSession::CoarseScan,         &ReadSession::MirroredFrames, &ReadSession::CoarseLoneEdges,
    &ReadSession::MoreDirections,
    &ReadSession::MirroredFrames,     &ReadSession::EarlyLoneEdges, &ReadSession::DecoderAndFullScan,
    &ReadSession::MirroredFrames,     &ReadSession::AveragedFrames, &ReadSession::LoneEdgesAtGivenSize,
    &ReadSession::TwiceSize,          &ReadSession::LoneEdges,      &ReadSession::MicroScan,
};

// What each effort changes: Fast scans in fewer directions, on one
// polarity, and never looks at twice the size; Thorough scans in twice as
// many directions as Normal.
constexpr EffortPlan kEffortPlans[] = {
    {bzreader::Effort::Fast, 18, false, false},
    {bzreader::Effort::Normal, 36, true, true},
    {bzreader::Effort::Thorough, 72, true, true},
};

double Megapixels(GreyView picture) { return static_cast<double>(picture.size()) / 1e6; }

// The coarse scans: 4 directions first, which cross any symbol within
// 22.5 degrees of square to its bars, then 8 for more hits on each edge
// (an eighth of the full scan's lines), lines 4 pixels apart.
constexpr int32_t kFirstDirections = 4;
constexpr int32_t kQuickDirections = 8;
constexpr int32_t kQuickSpacing = 4;
constexpr int32_t kFullScanSpacing = 2;
// Pictures up to this many pixels (320 x 200) get the look at twice the
// size even when no scan matched a guard pattern.
constexpr std::size_t kSmallPicturePixels = 64000;
// ... where at least this share of the runs along its rows or its columns
// is one or two pixels long (ShortRunShare): every small read-rate scene
// whose symbol only that look reads is above it (and above 0.2 too), while
// three in four small pictures of other symbols are below it and skip the
// look.
constexpr double kFineRunShare = 0.3;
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
// Whether the coarse scans' matches on a polarity call for the full scan:
// an edge fitted through them, matches of both the start and the stop
// pattern (a symbol too thin or too tilted for the coarse lines to fit its
// edges still shows both its ends), or the stop pattern matched on two
// lines (its nine elements of uneven widths hardly ever match by chance).
// Print and other codes match the start pattern alone by chance (a wide
// bar, then narrow ones): that takes the full scan no longer.
bool FullScanWantedBy(const LocateStats& seen) {
    if (seen.edges > 0) return true;
    int32_t starts = 0, stops = 0;
    for (const GuardRole role : seen.hitRoles) ++(role == kStartGuard ? starts : stops);
    return (starts > 0 && stops > 0) || stops >= kFullScanHits;
}

// Pictures above this many pixels (2 megapixels, about 1670 x 1250) are
// large: the full scan of one costs hundreds of milliseconds, and a photo
// of that size matches the guard patterns dozens of times on its clutter
// alone, starts and stops alike, so FullScanWantedBy lets nearly every
// one through.
constexpr std::size_t kLargePicturePixels = std::size_t{1} << 21;
// How far apart two matches of one edge may lie (MatchesAgree): the coarse
// lines are 4 pixels apart, so an edge crossed by two of them, neighbours
// or next but one, at any of the 8 directions, shows two matches within
// three spacings.
constexpr double kAgreeReach = 3.0 * kQuickSpacing;
// At most this many matches on a polarity are few: a symbol too thin for
// the coarse lines to fit an edge is crossed by a handful of them.
constexpr int32_t kFewHits = 16;
// Whether the coarse scans' matches on a large picture call for the full
// scan: an edge fitted through them; or, where none was, two matches of
// the stop pattern that agree (close together, one module width: two lines
// across one edge), which clutter hardly ever shows; or two of the start
// pattern that agree among few matches. Clutter's dozens of matches show
// agreeing starts now and then (a thick stroke beside thin ones, crossed
// by neighbouring lines), a lone thin symbol's handful no stop that agrees.
bool LargeFullScanWantedBy(const LocateStats& seen) {
    if (seen.edges > 0) return true;
    return MatchesAgree(seen, kStopGuard, kAgreeReach) ||
           (seen.hits <= kFewHits && MatchesAgree(seen, kStartGuard, kAgreeReach));
}

// The fine MicroPDF417 scan around a coarse candidate: reading directions
// 3 degrees apart over the candidate's range of the rows' direction (10
// degrees either side of its lines, rounded to the step: 9), each within
// 1.5 degrees of the rows of a symbol there; lines 0.7 modules apart (a
// third of a row), 2 to 4 pixels; the frames tried per candidate.
constexpr double kMicroFineStep = 3.0 * 3.14159265358979323846 / 180.0;
constexpr double kMicroFineSpacing = 2.0;
constexpr double kMicroFineMaxSpacing = 4.0;
constexpr std::size_t kMicroFramesPerCandidate = 8;
// What the fine scans that read nothing may sample before no further
// candidate is looked at: three samples a pixel (each costs about what
// four of the coarse scan's do, which takes two a pixel) and a few
// windows' worth for a small picture, whose symbol fills much of it.
constexpr double kMicroFineSamplesPerPixel = 3.0;
constexpr double kMicroFineSamplesAlways = 1000000.0;
// Frames kept for the mirrored read: a picture with a mirrored symbol has
// one or two (a few more from the later scans of the same edges).
constexpr std::size_t kMirrorFrames = 6;
// Lone edges read from their own side over a whole read: a symbol that
// lost its other side shows one edge, seen again by each scan; a picture
// with nothing to read may show a few chance ones. Each try costs about
// two reads of a frame, so a picture that cannot be read fails fast.
constexpr std::size_t kLoneEdgeTries = 4;
// Besides those, the ones tried before the full scan, on the coarse
// scans' edges: a compact or cut symbol has one lone edge, the best seen.
constexpr std::size_t kEarlyLoneEdgeTries = 2;
// The module an edge needs for a try before the look at twice the size:
// that look is for modules too fine for one-pixel scan lines (under about
// this), which read better there, in an outline of both sides, than from
// one side here, whose outline a fine edge's module misplaces by modules.
constexpr double kGivenSizeLoneModule = 1.6;
// Hits an edge needs for a try: an edge of a few chance matches is not
// worth a read.
constexpr int32_t kLoneEdgeHits = 6;
// Unread frames remembered to tell the lone edges of a symbol seen whole.
constexpr std::size_t kFailedFrames = 32;

// Whether the set holds PDF417's patterns: the one-sided reads know only
// PDF417's row indicators beside them.
bool HoldsPdf417Patterns(const GuardPatternSet& set) {
    auto same = [](const GuardPattern& a, const GuardPattern& b) {
        return a.elements == b.elements && std::equal(a.widths, a.widths + a.elements, b.widths);
    };
    return same(set.start, kPdf417Guards.start) && same(set.stop, kPdf417Guards.stop);
}

// How far p lies from the segment a-b, in pixels (from a where a and b
// are one point).
double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double along = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    const double t = std::min(1.0, std::max(0.0, along));
    return PortableHypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Whether p lies inside the frame's outline or within `margin` pixels of
// one of its sides.
bool NearFrame(const SymbolFrame& frame, Point p, double margin) {
    const Quad& q = frame.corners;
    const Point c[4] = {q.topLeft, q.topRight, q.bottomRight, q.bottomLeft};
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = c[i], b = c[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
        positive += cross > 0;
        negative += cross < 0;
        if (DistanceToSegment(p, a, b) <= margin) return true;
    }
    return positive == 4 || negative == 4;
}

// Whether the middle of one of the frame's sides (its start or stop edge)
// lies within `margin` pixels of the segment a-b: the frame was fitted
// along that edge, or a part of it.
bool SideAlong(const SymbolFrame& frame, Point a, Point b, double margin) {
    const Quad& q = frame.corners;
    const Point sides[2] = {{(q.topLeft.x + q.bottomLeft.x) / 2, (q.topLeft.y + q.bottomLeft.y) / 2},
                            {(q.topRight.x + q.bottomRight.x) / 2, (q.topRight.y + q.bottomRight.y) / 2}};
    for (const Point& p : sides)
        if (DistanceToSegment(p, a, b) <= margin) return true;
    return false;
}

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

int Index(bool lightOnDark) { return lightOnDark ? 1 : 0; }

bool SameEdge(const LoneEdge& a, const LoneEdge& b) {
    return a.kind == b.kind && a.top.x == b.top.x && a.top.y == b.top.y && a.bottom.x == b.bottom.x &&
           a.bottom.y == b.bottom.y && a.nx == b.nx && a.ny == b.ny && a.module == b.module && a.hits == b.hits;
}

}  // namespace

const EffortPlan& PlanOf(bzreader::Effort effort) {
    for (const EffortPlan& plan : kEffortPlans)
        if (plan.effort == effort) return plan;
    return kEffortPlans[1];
}

ReadSession::ReadSession(GreyView picture, const bzreader::ReadOptions& options, const Budget& budget,
                         const ReadSeams& seams)
    : plan_(PlanOf(options.effort)),
      budget_(budget),
      seams_(seams),
      wanted_(static_cast<std::size_t>(std::max<int32_t>(options.maxSymbols, 1))),
      formats_(options.formats),
      given_{picture, BinaryViews(picture, *seams.binarizer), 1.0} {
    const bool darkFirst = !MostlyDark(picture);
    polarities_[0] = !darkFirst;
    polarities_[1] = darkFirst;
}

std::vector<bzreader::ReadResult> ReadSession::Run(ReadOutcome* outcome) {
    for (const Step step : kReadSteps) (this->*step)();
    // A step that the budget stopped in its last loop may not have looked
    // again: a read that ends spent with nothing read ran out.
    if (results_.empty() && !timedOut_ && budget_.Spent()) timedOut_ = true;
    outcome_.timedOut = (timedOut_ || passedOver_) && results_.empty();
    if (outcome != nullptr) *outcome = std::move(outcome_);
    return std::move(results_);
}

void ReadSession::Keep(bzreader::ReadResult read) {
    // A step may read several symbols at once (a stack's parts): those past
    // the number asked for are left out, the first read kept.
    if (Done() || (formats_ & bzreader::FormatFlag(read.format)) == 0) return;
    AddUnlessKnown(&results_, std::move(read));
}

bool ReadSession::Spent() {
    // Spent stays spent: once a look found the end, the steps after it ask
    // without reading the clock again.
    if (timedOut_) return true;
    if (budget_.Spent()) timedOut_ = true;
    return timedOut_;
}

bool ReadSession::Begin(Stage stage, double costMs) {
    if (timedOut_) return false;
    // One read of the clock decides and dates it.
    const Budget::Reading now = budget_.Look();
    if (now.Spent()) {
        timedOut_ = true;
        return false;
    }
    if (costMs > 0.0 && !now.Affords(costMs)) {
        passedOver_ = true;
        return false;
    }
    outcome_.begun.push_back(StageStart{stage, now.ElapsedMs(), costMs});
    return true;
}

bool ReadSession::ViewAfforded(Scaled& scaled, bool lightOnDark) {
    return scaled.views.Made(lightOnDark) ||
           Begin(Stage::BinaryView, kBinaryViewMsPerMegapixel * Megapixels(scaled.picture));
}

LocateOptions ReadSession::ScanOptions(int32_t directions, int32_t spacing) const {
    LocateOptions locate;
    locate.scanDirections = directions;
    locate.lineSpacing = spacing;
    locate.budget = &budget_;
    locate.guards = seams_.guards;
    return locate;
}

void ReadSession::KeepUnread(bool lightOnDark, const SymbolFrame& frame) {
    // One of the same polarity with nearly the same centre is kept already
    // where the coarse and full scans fit the same edges again.
    if (unread_.size() >= kMirrorFrames) return;
    const Point c = CentreOf(frame);
    const double near = 4.0 * frame.moduleWidth;
    for (const UnreadFrame& k : unread_) {
        const Point d = CentreOf(k.frame);
        if (k.lightOnDark == lightOnDark && PortableHypot(c.x - d.x, c.y - d.y) < near) return;
    }
    unread_.push_back(UnreadFrame{lightOnDark, frame});
}

void ReadSession::ReadFrames(Scaled& scaled, bool lightOnDark, const std::vector<SymbolFrame>& frames) {
    if (frames.empty() || !ViewAfforded(scaled, lightOnDark)) return;
    const BinaryImage& binary = scaled.views.Of(lightOnDark);
    std::vector<UnreadFrame> unread;
    for (const SymbolFrame& frame : frames) {
        if (Done() || Spent()) return;
        const Point centre = CentreOf(frame);
        if (InsideRead(results_, Point{centre.x / scaled.scale, centre.y / scaled.scale})) continue;
        bzreader::ReadResult fromFrame;
        bool backward = false;
        const bool read = ReadFrame(scaled.picture, binary, frame, budget_, &fromFrame, &backward);
        // Symbols stacked without a gap, as wide as each other, share one
        // outline: each is read from its own part of it. A mended outline
        // (one edge far longer than the other: a stack of unlike widths)
        // is cut even where its lines read backwards: the fitted outline
        // runs askew across the other symbols' rows, whose indicators
        // then may seem to count from the bottom.
        if ((!backward || frame.hasMended) && (!read || RowsLookStacked(frame, fromFrame))) {
            std::vector<bzreader::ReadResult> stacked =
                ReadStackedSymbols(scaled.picture, binary, lightOnDark, formats_, frame, budget_);
            for (bzreader::ReadResult& part : stacked) KeepScaled(scaled.scale, std::move(part));
            if (!stacked.empty()) continue;
        }
        if (!read) {
            if (backward && scaled.scale == 1.0) KeepUnread(lightOnDark, frame);
            if (scaled.scale == 1.0 && failed_.size() < kFailedFrames) failed_.push_back(frame);
            if (!backward) {
                if (scaled.scale != 1.0)
                    unread.push_back(UnreadFrame{lightOnDark, frame});
                else if (toAverage_.size() < kFailedFrames)
                    toAverage_.push_back(UnreadFrame{lightOnDark, frame});
            }
            continue;
        }
        KeepScaled(scaled.scale, std::move(fromFrame));
    }
    // A larger picture lasts only for its step: its frames' last resort now.
    ReadAveraged(scaled, unread);
}

void ReadSession::ReadAveraged(Scaled& scaled, const std::vector<UnreadFrame>& frames) {
    for (const UnreadFrame& unread : frames) {
        if (Done() || Spent()) return;
        const Point centre = CentreOf(unread.frame);
        if (InsideRead(results_, Point{centre.x / scaled.scale, centre.y / scaled.scale})) continue;
        if (!scaled.views.Made(unread.lightOnDark)) continue;
        bzreader::ReadResult fromFrame;
        bool backward = false;
        if (ReadFrameAveraged(scaled.picture, scaled.views.Of(unread.lightOnDark), unread.frame, budget_, &fromFrame,
                              &backward))
            KeepScaled(scaled.scale, std::move(fromFrame));
    }
}

// The frames of the given picture that no read took, where still no read
// covers them, read once more with their rows averaged (ReadFrameAveraged):
// after the scans that may read the same symbol from a better frame, so
// that a symbol they read reads as before, and before the look at twice
// the size, which costs more.
void ReadSession::AveragedFrames() { ReadAveraged(given_, toAverage_); }

void ReadSession::KeepScaled(double scale, bzreader::ReadResult read) {
    for (bzreader::Point& corner : read.corners) {
        corner.x /= scale;
        corner.y /= scale;
    }
    Keep(std::move(read));
}

LocateStats ReadSession::LocateAndRead(Scaled& scaled, bool lightOnDark, int32_t directions,
                                       int32_t spacing, Stage stage) {
    LocateStats seen;
    if (!ViewAfforded(scaled, lightOnDark) || !Begin(stage, 0.0)) return seen;
    const std::vector<SymbolFrame> frames =
        LocateSymbols(scaled.views.Of(lightOnDark), ScanOptions(directions, spacing), &seen);
    // A locate the budget stopped gives no frame: the read ran out.
    if (seen.stopped) timedOut_ = true;
    if (scaled.scale == 1.0) {
        std::vector<LoneEdge>& lone = lone_[Index(lightOnDark)];
        lone.insert(lone.end(), seen.loneEdges.begin(), seen.loneEdges.end());
    }
    ReadFrames(scaled, lightOnDark, frames);
    return seen;
}

// Both polarities come from one scan of the dark-bars view (light on dark
// first on a mostly dark picture): the light-bars view is made only where
// that scan found frames light on dark, and a picture without a symbol is
// scanned once. The coarse scan reads most single symbols (any angle,
// light on dark, 3 rows).
void ReadSession::CoarseScan() {
    if (!ViewAfforded(given_, false) || !Begin(Stage::CoarseScan, 0.0)) return;
    std::vector<SymbolFrame> found[2];
    LocateOptions options = ScanOptions(kFirstDirections, kQuickSpacing);
    // Where TwiceSize may use them (see there).
    options.noteFineCrossings =
        given_.picture.size() > kSmallPicturePixels && given_.picture.size() <= kTwiceSizeMaxPixels;
    LocateBothPolarities(given_.views.Of(false), options, found, coarse_);
    if (coarse_[0].stopped || coarse_[1].stopped) timedOut_ = true;
    for (int p = 0; p < 2; ++p) lone_[p] = coarse_[p].loneEdges;
    for (const bool lightOnDark : polarities_) {
        if (Done() || Spent()) break;
        ReadFrames(given_, lightOnDark, found[Index(lightOnDark)]);
    }
}

// Nothing read, but a scan fitted frames whose row indicators count the
// rows from the bottom: each such frame is read once more as a mirrored
// symbol's, before the dearer scans. Symbols the right way round never get
// there, so the read costs nothing where it is not wanted; the correction
// vouches for a mirrored read as for any other. Each frame is tried once
// over the whole read.
void ReadSession::MirroredFrames() {
    for (; results_.empty() && mirrorTried_ < unread_.size(); ++mirrorTried_) {
        if (Done() || Spent()) return;
        const UnreadFrame& kept = unread_[mirrorTried_];
        bzreader::ReadResult read;
        bool backward = false;
        if (!ReadFrame(given_.picture, given_.views.Of(kept.lightOnDark), Mirrored(kept.frame), budget_,
                       &read, &backward))
            continue;
        read.mirrored = true;
        Keep(std::move(read));
    }
}

// Where the 4 directions matched a guard pattern and symbols are still
// wanted, 8 directions. A polarity without a single match in 4 directions
// has none in 8 either: the other 4 directions see the same bars, only
// more obliquely.
void ReadSession::MoreDirections() {
    for (const bool lightOnDark : polarities_) {
        if (Done() || Spent()) break;
        LocateStats& seen = coarse_[Index(lightOnDark)];
        if (seen.hits == 0) continue;
        LocateStats more =
            LocateAndRead(given_, lightOnDark, kQuickDirections, kQuickSpacing, Stage::MoreDirections);
        seen.hits = std::max(seen.hits, more.hits);
        seen.edges = std::max(seen.edges, more.edges);
        seen.hitPoints = std::move(more.hitPoints);
        seen.hitRoles = std::move(more.hitRoles);
        seen.hitModules = std::move(more.hitModules);
    }
}

// Per polarity, the decoder's stages (they read some damaged upright
// symbols the coarse scan misses), then the full scan for fine modules,
// perspective and every symbol of a busy picture; frames of symbols
// already read are passed over. The decoder reads upright symbols only,
// whose guard patterns the coarse scan's level lines cross many times:
// where that scan fitted no edge at all, the decoder is not tried on that
// polarity. Nor is the full scan where the coarse one matched no guard
// pattern on a single line: a symbol's patterns are crossed by dozens of
// its lines unless the modules are too fine for them (see TwiceSize); nor,
// at Normal, where no edge was fitted and only the start pattern matched
// (FullScanWantedBy): a symbol of modules too fine for the coarse lines
// that shows no more than that is read at twice the size.
void ReadSession::DecoderAndFullScan() {
    for (const bool lightOnDark : polarities_) {
        if (Done() || Spent()) break;
        const LocateStats& seen = coarse_[Index(lightOnDark)];
        // Every match of the coarse scan on a symbol it read (several
        // symbols, all read): nothing is left for the later steps.
        if (!results_.empty() && !StrayHits(results_, seen)) continue;
        if (seen.edges > 0 &&
            Begin(Stage::Decoder, kDecoderMsPerMegapixel * Megapixels(given_.picture))) {
            bzreader::ReadResult read;
            if (ReadWithDecoder(given_.picture, lightOnDark, &read))
                Keep(std::move(read));
            if (Done() || Spent()) break;
        }
        if (seen.hits < kFullScanHits) continue;
        // Fast has no look at twice the size: its full scan is its only
        // read of fine modules, whose symbol may show the start pattern alone.
        if (plan_.twiceSize && plan_.effort != bzreader::Effort::Thorough && !FullScanWantedBy(seen)) continue;
        // Nor, short of Thorough, on a large picture where no edge was
        // fitted and the matches do not agree (LargeFullScanWantedBy).
        if (plan_.effort != bzreader::Effort::Thorough && given_.picture.size() > kLargePicturePixels &&
            !LargeFullScanWantedBy(seen))
            continue;
        full_[Index(lightOnDark)] = LocateAndRead(given_, lightOnDark, plan_.fullScanDirections,
                                                  kFullScanSpacing, Stage::FullScan);
        if (!plan_.fullScanOnEveryPolarity) break;
    }
}

// A scan fitted a guard pattern's edge but nothing was read there: modules
// too fine for one-pixel scan lines (under about 1.6 pixels) blur into grey
// there. The picture at twice the size has them two to four pixels wide;
// the coarse scans look at it on the polarities that showed an edge. A
// small picture (such symbols are small) gets that look on its likelier
// polarity even when no scan matched anything, where its dark-bars view
// shows the short runs of fine modules: there it costs about what the
// full scan would. A larger one with nothing read gets it on dark bars
// where two of the coarse scan's lines crossed a start pattern of fine
// modules together (FineStartsAgree): hardly any picture without a symbol
// shows that, so the look, and the full scan there that a thin or tilted
// symbol's few crossed lines need, cost it nothing. With symbols read
// already (ReadAll), only a polarity whose matches do not all lie on them
// gets the look.
void ReadSession::TwiceSize() {
    if (Done() || Spent() || !plan_.twiceSize) return;
    bool seen[2];
    bool fineStart[2] = {false, false};
    for (int p = 0; p < 2; ++p)
        seen[p] = (coarse_[p].edges > 0 || full_[p].edges > 0) &&
                  (results_.empty() || StrayHits(results_, coarse_[p]) || StrayHits(results_, full_[p]));
    if (results_.empty() && given_.picture.size() <= kSmallPicturePixels && given_.views.Made(false) &&
        ShortRunShare(given_.views.Of(false)) >= kFineRunShare)
        seen[Index(polarities_[0])] = fineStart[Index(polarities_[0])] = true;
    for (int p = 0; p < 2; ++p)
        if (results_.empty() && given_.picture.size() > kSmallPicturePixels &&
            FineStartsAgree(coarse_[p].fineCrossings))
            seen[p] = fineStart[p] = true;
    // The picture at twice the size has four times the pixels.
    if (!(seen[0] || seen[1]) || given_.picture.size() > kTwiceSizeMaxPixels ||
        !Begin(Stage::TwiceSize, kTwiceSizeMsPerMegapixel * Megapixels(given_.picture)))
        return;
    const OwnedPicture twice = UpsampleTwice(given_.picture);
    if (twice.width <= 0) return;
    Scaled scaled{twice.view(), BinaryViews(twice.view(), *seams_.binarizer), 2.0};
    for (const bool lightOnDark : polarities_) {
        if (Done() || Spent()) break;
        if (!seen[Index(lightOnDark)]) continue;
        const LocateStats first =
            LocateAndRead(scaled, lightOnDark, kFirstDirections, kQuickSpacing, Stage::CoarseScan);
        if (first.hits == 0 || Done() || Spent()) continue;
        // On a large picture, short of Thorough, the 8 directions there
        // only where the 4 saw an edge or matches that agree: the picture
        // at twice the size has four times a large picture's pixels.
        if (plan_.effort != bzreader::Effort::Thorough && given_.picture.size() > kLargePicturePixels &&
            !LargeFullScanWantedBy(first))
            continue;
        const LocateStats more =
            LocateAndRead(scaled, lightOnDark, kQuickDirections, kQuickSpacing, Stage::MoreDirections);
        // A fine start pattern's symbol is thin or tilted, its patterns
        // crossed by few of the coarse lines: the full scan of the picture
        // at twice the size finds its edges where they matched twice. So
        // is a small picture's of fine modules (a thin symbol's rows of
        // two or three modules, a few pixels high).
        // On a large picture, short of Thorough, only where the 8
        // directions' matches there agree, as at the given size.
        if (fineStart[Index(lightOnDark)] && results_.empty() && std::max(first.hits, more.hits) >= kFullScanHits &&
            (plan_.effort == bzreader::Effort::Thorough || given_.picture.size() <= kLargePicturePixels ||
             LargeFullScanWantedBy(more)) &&
            !Spent())
            LocateAndRead(scaled, lightOnDark, plan_.fullScanDirections, kFullScanSpacing, Stage::FullScan);
    }
}

// Tries the lone edges seen so far from their own side, those with the
// most hits first (the finer scans fit more through an edge), at most
// `most` of them, each place once; not those on a frame fitted but not
// read (both of that symbol's sides were seen).
void ReadSession::ReadLoneEdges(std::size_t most, bool onlyWhereLost, double minModule, bool offFailed) {
    if (Done() || Spent() || !HoldsPdf417Patterns(*seams_.guards)) return;
    struct Try {
        bool lightOnDark;
        LoneEdge edge;
    };
    std::vector<Try> tries;
    for (const bool lightOnDark : polarities_) {
        std::vector<LoneEdge> seen = lone_[Index(lightOnDark)];
        std::stable_sort(seen.begin(), seen.end(),
                         [](const LoneEdge& a, const LoneEdge& b) { return a.hits > b.hits; });
        for (auto e = seen.begin(); e != seen.end() && tries.size() < most; ++e) {
            if (e->hits < kLoneEdgeHits) continue;
            const Point mid{(e->top.x + e->bottom.x) / 2, (e->top.y + e->bottom.y) / 2};
            if (NearRead(results_, mid)) continue;
            bool seenWhole = false;
            bool alongFailed = false;
            for (const SymbolFrame& frame : failed_) {
                seenWhole = seenWhole || NearFrame(frame, mid, 3.0 * frame.moduleWidth);
                alongFailed = alongFailed || SideAlong(frame, e->top, e->bottom, 3.0 * frame.moduleWidth);
            }
            if (seenWhole && onlyWhereLost) continue;
            // offFailed: none whose symbol a failed outline holds, whole
            // or a part of it along the edge.
            if ((seenWhole || alongFailed) && offFailed) continue;
            // The same edge seen by another scan: its middle on or near
            // the one tried already.
            bool again = false;
            for (const Try& t : tries)
                again = again || (t.lightOnDark == lightOnDark && t.edge.kind == e->kind &&
                                  DistanceToSegment(mid, t.edge.top, t.edge.bottom) < 4.0 * e->module);
            if (!again) tries.push_back(Try{lightOnDark, *e});
        }
    }
    // An edge read without onlyWhereLost already reads no differently
    // now (the picture and its views are the same); those under minModule
    // are passed over.
    if (!onlyWhereLost || minModule > 0.0) {
        auto tried = [this, minModule](const Try& t) {
            if (t.edge.module < minModule) return true;
            for (const LoneEdge& e : loneTried_[Index(t.lightOnDark)])
                if (SameEdge(e, t.edge)) return true;
            return false;
        };
        tries.erase(std::remove_if(tries.begin(), tries.end(), tried), tries.end());
    }
    if (tries.empty() || !Begin(Stage::OneSided, 0.0)) return;
    for (const Try& t : tries) {
        if (Done() || Spent()) return;
        if (!ViewAfforded(given_, t.lightOnDark)) continue;
        if (!onlyWhereLost) loneTried_[Index(t.lightOnDark)].push_back(t.edge);
        bzreader::ReadResult read;
        if (ReadFromLoneEdge(given_.picture, given_.views.Of(t.lightOnDark), t.lightOnDark, t.edge, formats_,
                             onlyWhereLost, budget_, &read))
            Keep(std::move(read));
    }
}

// Nothing read by the coarse scans, but they left edges unpaired: a
// compact symbol (no stop pattern) or one whose other side is lost shows
// just that, and is read from it here, before the dearer steps, in the
// few tries a read from one side costs. Where a symbol was read, or
// every edge paired, nothing changes. Where still nothing reads but an
// outline the coarse scans fitted failed every read, the same edges are
// read whatever their far side shows (modules of kGivenSizeLoneModule or
// wider; as above, none on a failed outline): a whole symbol's side
// paired with another symbol's edge makes such an outline, and the full
// scan fits that pair again.
// Nothing read by the 4 directions, and an outline they fitted failed
// every read: a whole symbol's side paired with an edge beside it (another
// symbol's, or a stray one) makes such an outline, and each later scan
// fits that pair again. The symbol's own other edge is left over; the
// first of them (modules of kGivenSizeLoneModule or wider, none on a failed
// outline) are read from their own side now, whatever their far side
// shows. Where the outlines read, or none was fitted, nothing changes.
void ReadSession::CoarseLoneEdges() {
    if (!results_.empty() || failed_.empty()) return;
    ReadLoneEdges(kEarlyLoneEdgeTries, false, kGivenSizeLoneModule, true);
}

void ReadSession::EarlyLoneEdges() {
    if (!results_.empty()) return;
    ReadLoneEdges(kEarlyLoneEdgeTries, true);
    if (results_.empty() && !failed_.empty())
        ReadLoneEdges(kEarlyLoneEdgeTries, false, kGivenSizeLoneModule, true);
}

// Nothing read by the scans of the picture at its size, which are all
// done: the lone edges the last step would try that lie on no outline
// that failed, before the look at twice the size. Where a whole symbol's
// side was paired with another symbol's edge (symbols side by side, or a
// stray edge beside one), every read of that outline fails, and the edge
// left over reads the symbol from its own side at the picture's size: the
// look at twice the size, whose scans fit the same wrong pair again, is
// then not needed. Only edges of modules that look needs no more than
// these scans (kGivenSizeLoneModule); an edge on a failed outline (its
// symbol's both sides seen) waits for the look, where it reads in an
// outline of both sides if at all. The last step does not read these
// edges again.
void ReadSession::LoneEdgesAtGivenSize() {
    if (!results_.empty()) return;
    ReadLoneEdges(kLoneEdgeTries, false, kGivenSizeLoneModule, true);
}

// Last, symbols still wanted (or, for ReadAll, edges away from every
// symbol read): the edges the later scans left unpaired too, up to
// kLoneEdgeTries of them, whatever the early try did with them. It comes after the other steps, so
// that a symbol they read is read as before, and it is bounded, so that a
// picture whose symbol cannot be read still fails fast.
void ReadSession::LoneEdges() {
    ReadStackedLoneEdges(kLoneEdgeTries);
    ReadLoneEdges(kLoneEdgeTries, false);
}

// A stack of symbols whose start patterns are in line makes one start
// edge through all of them; where their stop patterns are not in line no
// outline takes it whole, and a symbol no piece of it was paired for is
// left. Each such edge is cut by its row indicators and every part not
// read yet is read from its side. The same edge seen by several scans is
// tried once; an edge's middle may lie on a symbol read, as most of a
// stack's do.
void ReadSession::ReadStackedLoneEdges(std::size_t most) {
    if (Done() || Spent() || !HoldsPdf417Patterns(*seams_.guards)) return;
    std::vector<std::pair<bool, LoneEdge>> tried;
    for (const bool lightOnDark : polarities_) {
        std::vector<LoneEdge> seen = lone_[Index(lightOnDark)];
        std::stable_sort(seen.begin(), seen.end(),
                         [](const LoneEdge& a, const LoneEdge& b) { return a.hits > b.hits; });
        for (const LoneEdge& e : seen) {
            if (tried.size() >= most || Done() || Spent()) return;
            if (e.kind != kStartGuard || e.hits < kLoneEdgeHits) continue;
            const Point mid{(e.top.x + e.bottom.x) / 2, (e.top.y + e.bottom.y) / 2};
            bool again = false;
            for (const auto& t : tried)
                again = again || (t.first == lightOnDark &&
                                  DistanceToSegment(mid, t.second.top, t.second.bottom) < 4.0 * e.module);
            if (again) continue;
            tried.emplace_back(lightOnDark, e);
            if (!ViewAfforded(given_, lightOnDark)) continue;
            for (bzreader::ReadResult& read : ReadStackedAlongEdge(given_.picture, given_.views.Of(lightOnDark),
                                                                   lightOnDark, formats_, e, results_, budget_))
                Keep(std::move(read));
        }
    }
}

// MicroPDF417 has no start or stop pattern for the scans above: its own
// look, last, so that a picture of PDF417 read by then never pays for it.
// A coarse scan of the dark-bars view (both polarities at once) finds the
// places where row ends agree as a symbol's do; only there, the fine scan
// in directions around the coarse lines' fits frames, which are read. A
// picture without a symbol pays for the coarse lines alone.
void ReadSession::MicroScan() {
    if ((formats_ & bzreader::FormatFlag(bzreader::Format::MicroPdf417)) == 0) return;
    if (Done() || Spent() || !ViewAfforded(given_, false) || !Begin(Stage::MicroScan, 0.0)) return;
    const BinaryImage& dark = given_.views.Of(false);
    MicroCoarseOptions coarse;
    coarse.budget = &budget_;
    MicroCoarseStats seen;
    const std::vector<MicroCandidate> candidates = FindMicroCandidates(dark, coarse, &seen);
    if (seen.stopped) timedOut_ = true;
    // The fine scans' samples that read nothing are bounded: a busy
    // picture (stacked 1-D codes, dense print) can give many candidates
    // that are no symbol. A candidate that reads a symbol costs nothing
    // against the bound, so that ReadAll finds every symbol of a sheet.
    const double pixels = static_cast<double>(given_.picture.size());
    double fineSamples = 0.0;
    const double fineBound = kMicroFineSamplesPerPixel * pixels + kMicroFineSamplesAlways;
    for (const MicroCandidate& candidate : candidates) {
        if (Done() || Spent()) return;
        if (NearRead(results_, candidate.seed)) continue;
        MicroLocateOptions fine;
        const int32_t from = -static_cast<int32_t>(std::floor(candidate.before / kMicroFineStep + 0.5)),
                      to = static_cast<int32_t>(std::floor(candidate.after / kMicroFineStep + 0.5));
        for (int32_t k = from; k <= to; ++k) fine.angles.push_back(candidate.angle + k * kMicroFineStep);
        fine.lineSpacing = std::min(kMicroFineMaxSpacing, std::max(kMicroFineSpacing, 0.7 * candidate.module));
        fine.window = &candidate.window;
        fine.barValue = candidate.lightOnDark ? 0 : 1;
        fine.budget = &budget_;
        fine.maxFrames = kMicroFramesPerCandidate;
        // Row ends run on into a dark ground only where the coarse scan saw
        // such stop bars: a label cut at its symbol on a dark ground shows
        // them on every row, where a light code on a dark ground (its
        // spaces the dark view's bars) gives the fine scan chance ones.
        fine.groundEnds = !candidate.lightOnDark && candidate.groundEnds > 0;
        const LineWindow& w = candidate.window;
        const double area = std::min(pixels, (w.hi[0] - w.lo[0]) * (w.hi[1] - w.lo[1]));
        const double samples = area * static_cast<double>(fine.angles.size()) / fine.lineSpacing;
        if (fineSamples > fineBound) return;
        const std::size_t before = results_.size();
        MicroLocateStats found;
        const std::vector<MicroFrame> frames = LocateMicroSymbols(dark, fine, &found);
        if (found.stopped) timedOut_ = true;
        // The frame's read samples the grey picture, which a session always
        // has; the binary view is its fallback where there is none, so the
        // polarity's own view is not made for it.
        const BinaryImage& binary =
            given_.views.Made(candidate.lightOnDark) ? given_.views.Of(candidate.lightOnDark) : dark;
        for (const MicroFrame& frame : frames) {
            if (Done() || Spent()) return;
            const Quad& q = frame.corners;
            const Point centre{0.25 * (q.topLeft.x + q.topRight.x + q.bottomRight.x + q.bottomLeft.x),
                               0.25 * (q.topLeft.y + q.topRight.y + q.bottomRight.y + q.bottomLeft.y)};
            if (InsideRead(results_, centre)) continue;
            bzreader::ReadResult read;
            if (ReadMicroFrame(given_.picture, binary, frame, candidate.lightOnDark, budget_, &read))
                Keep(std::move(read));
        }
        if (results_.size() == before) fineSamples += samples;
    }
}

}  // namespace engine
}  // namespace bz
