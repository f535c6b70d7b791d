// Joins the segments of Macro PDF417 files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bzreader.h"

namespace bzreader {
namespace {

// The optional fields of a file: each from the first segment that holds it.
void TakeFields(const Macro& from, Macro* into) {
    if (into->segmentCount < 0) into->segmentCount = from.segmentCount;
    if (into->fileName.empty()) into->fileName = from.fileName;
    if (into->timeStamp < 0) into->timeStamp = from.timeStamp;
    if (into->sender.empty()) into->sender = from.sender;
    if (into->addressee.empty()) into->addressee = from.addressee;
    if (into->fileSize < 0) into->fileSize = from.fileSize;
    if (into->checksum < 0) into->checksum = from.checksum;
}

// The segments of one file, by index (each the place of the first symbol
// read that holds it), and whether two readings of one index disagree.
struct FileSegments {
    std::string fileId;
    std::map<int32_t, size_t> byIndex;
    bool conflicting = false;
    int32_t lastIndex = -1;  // of a segment marked last
    Macro fields;
};

MergedFile Join(const std::vector<ReadResult>& symbols, const FileSegments& file) {
    MergedFile merged;
    merged.fileId = file.fileId;
    for (const auto& segment : file.byIndex) merged.segments.push_back(MergedSegment{segment.first, segment.second});
    merged.fields = file.fields;
    merged.fields.present = true;
    merged.fields.fileId = file.fileId;
    merged.fields.segmentIndex = -1;
    merged.fields.lastSegment = false;
    int32_t count = file.fields.segmentCount;
    if (count < 0 && file.lastIndex >= 0) count = file.lastIndex + 1;
    merged.segmentCount = count;
    if (file.conflicting) {
        merged.status = MergeStatus::ConflictingSegments;
        return merged;
    }
    // Without a count, the segments up to the highest read are looked for,
    // and more may follow.
    const int32_t highest = file.byIndex.empty() ? -1 : file.byIndex.rbegin()->first;
    const int32_t through = count >= 0 ? count - 1 : highest;
    for (int32_t index = 0; index <= through; ++index)
        if (file.byIndex.count(index) == 0) merged.missingSegments.push_back(index);
    if (count < 0) merged.missingSegments.push_back(-1);
    // A segment beyond the count: the count is wrong, or two files share the id.
    if (count >= 0 && highest >= count) {
        merged.status = MergeStatus::ConflictingSegments;
        return merged;
    }
    if (!merged.missingSegments.empty()) {
        merged.status = MergeStatus::MissingSegments;
        return merged;
    }
    std::vector<uint8_t> joined;
    std::vector<Eci> eci;
    for (const auto& segment : file.byIndex) {
        const ReadResult& symbol = symbols[segment.second];
        for (Eci designator : symbol.eci) {
            designator.payloadOffset += joined.size();
            eci.push_back(designator);
        }
        joined.insert(joined.end(), symbol.payload.begin(), symbol.payload.end());
    }
    if (file.fields.checksum >= 0) {
        const uint16_t sum = static_cast<uint16_t>(file.fields.checksum);
        if (MacroChecksum(joined.data(), joined.size(), 0xFFFF) != sum &&
            MacroChecksum(joined.data(), joined.size(), 0) != sum) {
            merged.status = MergeStatus::ChecksumMismatch;
            return merged;
        }
    }
    if (file.fields.fileSize >= 0 && static_cast<uint64_t>(file.fields.fileSize) != joined.size()) {
        merged.status = MergeStatus::SizeMismatch;
        return merged;
    }
    merged.status = MergeStatus::Ok;
    merged.payload = std::move(joined);
    merged.eci = std::move(eci);
    return merged;
}

}  // namespace

uint16_t MacroChecksum(const uint8_t* bytes, size_t size, uint16_t initial) {
    uint32_t crc = initial;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
        crc &= 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

std::vector<MergedFile> MergeSequence(const std::vector<ReadResult>& symbols) {
    std::vector<FileSegments> files;
    for (size_t place = 0; place < symbols.size(); ++place) {
        const ReadResult& symbol = symbols[place];
        if (symbol.status != Status::Ok || !symbol.macro.present || symbol.macro.segmentIndex < 0) continue;
        const Macro& macro = symbol.macro;
        auto file = std::find_if(files.begin(), files.end(),
                                 [&](const FileSegments& f) { return f.fileId == macro.fileId; });
        if (file == files.end()) {
            files.push_back(FileSegments{});
            file = files.end() - 1;
            file->fileId = macro.fileId;
        }
        const auto known = file->byIndex.find(macro.segmentIndex);
        if (known == file->byIndex.end())
            file->byIndex[macro.segmentIndex] = place;
        else if (symbols[known->second].payload != symbol.payload)
            file->conflicting = true;
        if (macro.lastSegment) file->lastIndex = std::max(file->lastIndex, macro.segmentIndex);
        TakeFields(macro, &file->fields);
    }
    std::vector<MergedFile> merged;
    merged.reserve(files.size());
    for (const FileSegments& file : files) merged.push_back(Join(symbols, file));
    return merged;
}

}  // namespace bzreader
