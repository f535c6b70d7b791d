// Sines and cosines of the skew vote's line angles and of the turns that
// level the picture, from committed tables rather than the maths library:
// libraries differ in the last bit of some values (MinGW's and glibc's in
// 14 of the vote's and one of the turns'), and a different bit can change
// a vote's winner or a resampled pixel. The tables hold glibc's values.
#ifndef BZDECODE_GEOMETRY_TRIG_TABLES_H
#define BZDECODE_GEOMETRY_TRIG_TABLES_H

#include <cstdint>

namespace bz {

constexpr double kTenthDegreeToRadian = 0.001745329251993889;
constexpr double kDegreeToRadian = 0.01745329251993889;
constexpr double kRadianToDegree = 57.29577951309679;

// Angle indices count tenths of a degree; the vote tries 60.0 ... 119.9.
constexpr int32_t kFirstVotedAngle = 600;
constexpr int32_t kLastVotedAngle = 1199;
constexpr int32_t kVotedAngleCount = kLastVotedAngle - kFirstVotedAngle + 1;

struct SineCosine {
    double sine;
    double cosine;
};

extern const SineCosine kVoteAngleTable[kVotedAngleCount];
extern const SineCosine kLevellingTurnTable[kVotedAngleCount + 1];

// sin and cos of angleIndex x 0.001745329251993889 radians.
// angleIndex: kFirstVotedAngle ... kLastVotedAngle.
inline const SineCosine& VoteAngle(int32_t angleIndex) {
    return kVoteAngleTable[angleIndex - kFirstVotedAngle];
}

// Levelling turn in degrees of angle index j: the vote's angle
// j x 0.001745329251993889 x 57.29577951309679 minus 90, in that order.
inline double LevellingTurnDegrees(int32_t angleIndex) {
    return angleIndex * kTenthDegreeToRadian * kRadianToDegree - 90.0;
}

// sin and cos of LevellingTurnDegrees(angleIndex) x 0.01745329251993889
// radians, for the indices a vote can report: 0 (nothing voted) and
// kFirstVotedAngle ... kLastVotedAngle. False for any other index.
inline bool LevellingTurn(int32_t angleIndex, SineCosine* turn) {
    if (angleIndex == 0) {
        *turn = kLevellingTurnTable[0];
        return true;
    }
    if (angleIndex < kFirstVotedAngle || angleIndex > kLastVotedAngle) return false;
    *turn = kLevellingTurnTable[angleIndex - kFirstVotedAngle + 1];
    return true;
}

}  // namespace bz

#endif
