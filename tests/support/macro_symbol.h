// Test support: Macro PDF417 segments with every optional field of the
// control block (file name, time stamp, sender, addressee, file size,
// checksum), which libzint does not write, as codewords and as grey
// pictures drawn from first principles.
#ifndef BZDECODE_TESTS_SUPPORT_MACRO_SYMBOL_H
#define BZDECODE_TESTS_SUPPORT_MACRO_SYMBOL_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/grey_picture.h"

namespace bztest {

// One segment: its bytes and its control block. Fields left at -1 or
// empty are not written; the text fields hold upper-case letters and
// spaces only (the text compaction's upper-case sub-mode).
struct MacroSegmentRequest {
    std::string bytes;                  // in byte compaction
    std::vector<uint32_t> eciValues;    // ECI designators (927) before the bytes, each < 900
    int32_t segmentIndex = 0;           // -1: no control block at all
    std::vector<uint32_t> fileId{17};   // codewords, each < 900
    bool last = false;
    int32_t segmentCount = -1;
    std::string fileName, sender, addressee;
    int64_t timeStamp = -1, fileSize = -1;
    int32_t checksum = -1;
};

// The data codewords after the length descriptor: the ECIs, the bytes,
// then 928 and the control block.
std::vector<uint32_t> MacroSegmentCodewords(const MacroSegmentRequest& request);

// The segment as an upright symbol of 4 data columns at level 2, drawn 3
// pixels a module, rows 9 pixels high, in a quiet zone of 4 modules.
GreyPicture MacroSegmentPicture(const MacroSegmentRequest& request);

}  // namespace bztest

#endif
