#include "support/macro_symbol.h"

#include <cstddef>

#include "support/symbol_builder.h"

namespace bztest {

namespace {

constexpr uint32_t kTextLatch = 900;
constexpr uint32_t kByteLatch = 901;
constexpr uint32_t kByteLatchSix = 924;
constexpr uint32_t kEciCharacterSet = 927;
constexpr uint32_t kControlBlock = 928;
constexpr uint32_t kOptionalField = 923;
constexpr uint32_t kLastSegment = 922;

// Byte compaction: each full group of six bytes as five base-900 digits,
// the rest one codeword a byte. A multiple of six bytes takes the latch
// 924: after 901, readers take a last group of five codewords as five
// single bytes.
std::vector<uint32_t> ByteCodewords(const std::string& bytes) {
    std::vector<uint32_t> out{bytes.size() % 6 == 0 ? kByteLatchSix : kByteLatch};
    size_t i = 0;
    for (; i + 6 <= bytes.size(); i += 6) {
        uint64_t value = 0;
        for (size_t k = 0; k < 6; ++k) value = value << 8 | static_cast<uint8_t>(bytes[i + k]);
        uint32_t digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<uint32_t>(value % 900);
            value /= 900;
        }
        out.insert(out.end(), digits, digits + 5);
    }
    for (; i < bytes.size(); ++i) out.push_back(static_cast<uint8_t>(bytes[i]));
    return out;
}

// Upper-case letters and spaces in pairs; an odd one out is padded with
// the punctuation shift, which gives nothing at the end of a run.
std::vector<uint32_t> UpperTextCodewords(const std::string& text) {
    std::vector<uint32_t> values;
    for (const char c : text) values.push_back(c == ' ' ? 26u : static_cast<uint32_t>(c - 'A'));
    if (values.size() % 2 != 0) values.push_back(29);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < values.size(); i += 2) out.push_back(30 * values[i] + values[i + 1]);
    return out;
}

// Numeric compaction of value: its digits after a leading 1, in base 900.
std::vector<uint32_t> NumberCodewords(int64_t value) {
    const std::string digits = "1" + std::to_string(value);
    uint64_t number = 0;
    for (const char d : digits) number = number * 10 + static_cast<uint64_t>(d - '0');
    std::vector<uint32_t> out;
    do {
        out.insert(out.begin(), static_cast<uint32_t>(number % 900));
        number /= 900;
    } while (number > 0);
    return out;
}

void AddField(int designator, const std::vector<uint32_t>& content, std::vector<uint32_t>* out) {
    out->push_back(kOptionalField);
    out->push_back(static_cast<uint32_t>(designator));
    out->insert(out->end(), content.begin(), content.end());
}

}  // namespace

std::vector<uint32_t> MacroSegmentCodewords(const MacroSegmentRequest& r) {
    std::vector<uint32_t> out;
    for (const uint32_t value : r.eciValues) {
        out.push_back(kEciCharacterSet);
        out.push_back(value);
    }
    const std::vector<uint32_t> bytes = ByteCodewords(r.bytes);
    out.insert(out.end(), bytes.begin(), bytes.end());
    if (r.segmentIndex < 0) return out;
    out.push_back(kControlBlock);
    const uint32_t index = 100000u + static_cast<uint32_t>(r.segmentIndex);
    out.push_back(index / 900);
    out.push_back(index % 900);
    out.insert(out.end(), r.fileId.begin(), r.fileId.end());
    if (!r.fileName.empty()) AddField(0, UpperTextCodewords(r.fileName), &out);
    if (r.segmentCount >= 0) AddField(1, NumberCodewords(r.segmentCount), &out);
    if (r.timeStamp >= 0) AddField(2, NumberCodewords(r.timeStamp), &out);
    if (!r.sender.empty()) AddField(3, UpperTextCodewords(r.sender), &out);
    if (!r.addressee.empty()) AddField(4, UpperTextCodewords(r.addressee), &out);
    if (r.fileSize >= 0) AddField(5, NumberCodewords(r.fileSize), &out);
    if (r.checksum >= 0) AddField(6, NumberCodewords(r.checksum), &out);
    if (r.last) out.push_back(kLastSegment);
    return out;
}

GreyPicture MacroSegmentPicture(const MacroSegmentRequest& request) {
    constexpr int kColumns = 4, kLevel = 2, kEcCount = 8;
    constexpr int kModule = 3, kRowHeight = 9, kQuiet = 4;
    const std::vector<uint32_t> data = MacroSegmentCodewords(request);
    int rows = static_cast<int>((1 + data.size() + kEcCount + kColumns - 1) / kColumns);
    if (rows < 3) rows = 3;
    // The length descriptor counts itself and the data; text latches pad
    // the data region out to the rows.
    std::vector<uint32_t> region(static_cast<size_t>(rows * kColumns - kEcCount), kTextLatch);
    region[0] = static_cast<uint32_t>(region.size());
    for (size_t k = 0; k < data.size(); ++k) region[1 + k] = data[k];
    const std::vector<uint32_t> sequence = AppendErrorCorrection(region, kEcCount);
    const std::vector<int32_t> matrix = BuildPatternMatrix(rows, kColumns, kLevel, sequence);
    const std::vector<std::vector<uint8_t>> modules = PatternModules(rows, kColumns + 4, matrix);
    const int widthModules = static_cast<int>(modules[0].size());
    GreyPicture picture;
    picture.width = (widthModules + 2 * kQuiet) * kModule;
    picture.height = rows * kRowHeight + 2 * kQuiet * kModule;
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 255);
    for (int y = 0; y < rows * kRowHeight; ++y)
        for (int x = 0; x < widthModules * kModule; ++x)
            if (modules[static_cast<size_t>(y / kRowHeight)][static_cast<size_t>(x / kModule)] != 0)
                picture.pixels[static_cast<size_t>(y + kQuiet * kModule) * static_cast<size_t>(picture.width) +
                               static_cast<size_t>(x + kQuiet * kModule)] = 0;
    return picture;
}

}  // namespace bztest
