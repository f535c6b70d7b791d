// One read of one picture, as a sequence of steps over the state they
// share: the symbols read so far, what the scans saw, the frames kept for
// a read as mirrored symbols, and the budget's verdicts. The order of the
// steps is one table (kReadSteps in read_session.cpp), the same for every
// effort; what an effort changes is a row of another (kEffortPlans).
//
//   1. CoarseScan: both polarities from one scan of the dark-bars view, 4
//      directions, lines 4 pixels apart; reads the frames it fits.
//   2. MirroredFrames: nothing read, but frames whose row indicators count
//      from the outline's bottom: read as mirrored symbols (after each of
//      the scans that may fit such frames anew).
//   2a. CoarseLoneEdges: nothing read, but an outline fitted and failed:
//      two of the coarse scan's lone edges read from their own side (the
//      symbol whose side that outline paired wrongly).
//   3. MoreDirections: 8 directions on each polarity that matched.
//   3a. EarlyLoneEdges: nothing read, but the coarse scans left edges
//      unpaired: two of them read from their own side (a compact symbol,
//      or one whose other side is lost and not merely unseen; where an
//      outline they fitted failed, a whole one's too).
//   4. DecoderAndFullScan: per polarity with stray matches, the five
//      functions' stages, then the full scan of the effort's directions.
//   4a. LoneEdgesAtGivenSize: nothing read at the picture's size: the
//      lone edges of modules 1.6 pixels or wider on no outline that failed
//      (an outline fitted through a wrong pair of edges fails; the edge
//      left over reads).
//   5. TwiceSize: where edges were seen but nothing read (or on a small
//      picture), the coarse look at the picture at twice its size.
//   6. LoneEdges: symbols still wanted, a few of the edges no outline took
//      and no symbol read explains, each read from its own side (compact
//      PDF417, or PDF417 with its other side lost). First, a few of the
//      start edges no outline took, cut where their row indicators start
//      again (a stack of symbols with their start patterns in line).
//   7. MicroScan: where MicroPDF417 is asked for, a coarse scan of the
//      dark-bars view (both polarities) for right row ends that agree as a
//      symbol's do, then the fine scan and the read only in a window
//      around each such place.
#ifndef BZDECODE_READER_READ_SESSION_H
#define BZDECODE_READER_READ_SESSION_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/binary_views.h"
#include "reader/budget.h"
#include "reader/guard_patterns.h"
#include "reader/read_outcome.h"
#include "reader/locate.h"

namespace bz {
namespace engine {

// What an effort changes in the steps.
struct EffortPlan {
    bzreader::Effort effort;
    int32_t fullScanDirections;    // directions of the full scan over 180 degrees
    bool fullScanOnEveryPolarity;  // false: on the first polarity that gets one only
    bool twiceSize;                // whether the look at twice the size is taken
};

// The plan of an effort (Normal's for a value outside the enum).
const EffortPlan& PlanOf(bzreader::Effort effort);

// What a read may be given in place of the engine's own parts: the
// binarizer of its views and the guard patterns its scans look for (for
// another member of the family, or a test).
struct ReadSeams {
    const Binarizer* binarizer = &kBlockBinarizer;
    const GuardPatternSet* guards = &kPdf417Guards;
};

class ReadSession {
public:
    // picture, budget and what seams point to alive for the session's
    // lifetime; options valid (ValidOptions).
    ReadSession(GreyView picture, const bzreader::ReadOptions& options, const Budget& budget,
                const ReadSeams& seams = ReadSeams());

    // Runs every step of the table in order and gives what was read (at
    // most options.maxSymbols, first read first) and, in *outcome, whether
    // the read ran out of time and what began when.
    std::vector<bzreader::ReadResult> Run(ReadOutcome* outcome);

    // The steps (see the file's comment). Each does nothing once enough
    // symbols are read or the budget is spent.
    void CoarseScan();
    void MirroredFrames();
    void MoreDirections();
    void DecoderAndFullScan();
    void AveragedFrames();
    void EarlyLoneEdges();
    void CoarseLoneEdges();
    void LoneEdgesAtGivenSize();
    void TwiceSize();
    void LoneEdges();
    void MicroScan();

private:
    // A picture the scans look at: the one given, or one made from it at
    // `scale` times its size, with its binary views.
    struct Scaled {
        GreyView picture;
        BinaryViews views;
        double scale;
    };
    // A frame whose grid read found its rows running backwards, kept for
    // the read as a mirrored symbol.
    struct UnreadFrame {
        bool lightOnDark;
        SymbolFrame frame;
    };

    bool Done() const { return results_.size() >= wanted_; }
    // Whether the budget is spent (remembered once it is).
    bool Spent();
    // Whether a step may begin: one that stops at the budget (costMs 0)
    // where it is not spent yet, one that cannot stop where the rest
    // affords costMs; what begins is recorded, and a step passed over for
    // its cost makes a read that finds nothing a time-out too.
    bool Begin(Stage stage, double costMs);
    // Whether scaled holds the polarity's binary view or the budget's rest
    // affords making it.
    bool ViewAfforded(Scaled& scaled, bool lightOnDark);
    LocateOptions ScanOptions(int32_t directions, int32_t spacing) const;
    // Reads the frames that are not inside a symbol read already; what it
    // reads is put back in the given picture's coordinates.
    void ReadFrames(Scaled& scaled, bool lightOnDark, const std::vector<SymbolFrame>& frames);
    // Locates on one polarity of scaled and reads what it finds; what the
    // scan saw.
    LocateStats LocateAndRead(Scaled& scaled, bool lightOnDark, int32_t directions, int32_t spacing,
                              Stage stage);
    void KeepUnread(bool lightOnDark, const SymbolFrame& frame);
    // Reads from at most `most` of the lone edges seen so far (see
    // ReadFromLoneEdge for onlyWhereLost); of those, the ones whose module
    // is under minModule pixels are passed over. Edges on a frame that
    // failed are not tried where onlyWhereLost or offFailed, nor, where
    // offFailed, those along one of its sides (a part of their symbol).
    void ReadLoneEdges(std::size_t most, bool onlyWhereLost, double minModule = 0.0, bool offFailed = false);
    // Reads the symbols stacked along at most `most` of the lone start
    // edges seen so far, those with the most hits first
    // (ReadStackedAlongEdge).
    void ReadStackedLoneEdges(std::size_t most);
    // Adds a symbol read to the results unless its format is not one the
    // options ask for or it is a symbol read already.
    void Keep(bzreader::ReadResult read);
    // Keep for a symbol read in a picture `scale` times the given one's
    // size: its corners put back in the given picture's coordinates.
    void KeepScaled(double scale, bzreader::ReadResult read);

    const EffortPlan& plan_;
    const Budget& budget_;
    const ReadSeams seams_;
    const std::size_t wanted_;
    const uint32_t formats_;  // the FormatFlag set the options ask for
    Scaled given_;
    bool polarities_[2];  // the likelier polarity first
    std::vector<bzreader::ReadResult> results_;
    ReadOutcome outcome_;
    bool timedOut_ = false;
    // A step passed over because the budget's rest could not afford it:
    // nothing read then is a time-out too, though the cheaper, stoppable
    // steps still use what is left.
    bool passedOver_ = false;
    LocateStats coarse_[2];
    LocateStats full_[2];
    std::vector<UnreadFrame> unread_;
    // The lone edges seen by the scans of the given picture, by polarity,
    // and the frames fitted there that no read took (the first
    // kFailedFrames): an edge on one of those belongs to a symbol whose
    // both sides were seen, not to one that lost a side.
    std::vector<LoneEdge> lone_[2];
    std::vector<SymbolFrame> failed_;
    // The lone edges read from their own side without onlyWhereLost, by
    // polarity: a later step does not read the same edge again.
    std::vector<LoneEdge> loneTried_[2];
    std::size_t mirrorTried_ = 0;
    // Frames of the given picture that no read took and whose rows did not
    // run backwards (the first kFailedFrames), for AveragedFrames.
    std::vector<UnreadFrame> toAverage_;
    // Reads the frames of scaled (the given picture's toAverage_, or a
    // larger picture's own) that no read covers with ReadFrameAveraged.
    void ReadAveraged(Scaled& scaled, const std::vector<UnreadFrame>& frames);
};

}  // namespace engine
}  // namespace bz

#endif
