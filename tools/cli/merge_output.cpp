/*
 * Turns macro segments gathered from many pictures into joined files and prints each as a raw
 * record, a JSON object, a hex line, a text line or an error sentence. Symbols go through
 * MacroSegments::Add first, picture by picture, and MergeSegments then works on the whole
 * collection, since one file's segments may be spread over several pictures. EntryOf turns each
 * merge status into a result code and a detail, and uses the index that symbols and origins share
 * to name the picture a segment came from. The printing functions need only the finished
 * MergedEntry, not the collection.
 */
#include "merge_output.h"

#include <cstdint>
#include <map>

#include "bzdecode.h"
#include "escaped_text.h"
#include "output_format.h"
#include "result_codes.h"

namespace bzcli {

namespace {

// "1", "1 and 3", "0, 2 and 3".
std::string ListOf(const std::vector<int32_t>& indices) {
    std::string out;
    for (size_t k = 0; k < indices.size(); ++k) {
        if (k > 0) out += k + 1 == indices.size() ? " and " : ", ";
        out += std::to_string(indices[k]);
    }
    return out;
}

// A negative entry in missingSegments is no index but the sign of an unknown count, so it is left
// out of the list. Missing 2 with a count of 5 gives "segment 2 of 5 was not read"; with no count
// the "of 5" goes and the second sentence is added after a semicolon.
std::string MissingDetail(const bzreader::MergedFile& file) {
    std::vector<int32_t> listed;
    for (const int32_t index : file.missingSegments)
        if (index >= 0) listed.push_back(index);
    std::string words;
    if (!listed.empty()) {
        words = (listed.size() == 1 ? "segment " : "segments ") + ListOf(listed);
        if (file.segmentCount >= 0) words += " of " + std::to_string(file.segmentCount);
        words += listed.size() == 1 ? " was not read" : " were not read";
    }
    if (file.segmentCount < 0) {
        if (!words.empty()) words += "; ";
        // Takes the last element as the highest index, which relies on file.segments being sorted
        // by segmentIndex.
        const int32_t highest = file.segments.empty() ? -1 : file.segments.back().segmentIndex;
        words += "no segment read is the last or says how many there are, so more may follow segment " +
                 std::to_string(highest);
    }
    return words;
}

// Which segment two readings disagree on, or which lies past the count.
std::string ConflictDetail(const bzreader::MergedFile& file, const MacroSegments& segments) {
    const int32_t highest = file.segments.empty() ? -1 : file.segments.back().segmentIndex;
    // Indices start at 0, so with a count of 4 the highest valid one is 3, and a segment 4 already
    // lies beyond.
    if (file.segmentCount >= 0 && highest >= file.segmentCount)
        return "segment " + std::to_string(highest) + " lies beyond the segment count of " +
               std::to_string(file.segmentCount);
    std::map<int32_t, size_t> first;
    for (size_t k = 0; k < segments.symbols.size(); ++k) {
        const bzreader::ReadResult& symbol = segments.symbols[k];
        if (symbol.macro.fileId != file.fileId) continue;
        // emplace leaves an index that is already in the map alone, so known.first points to the
        // first reading and each later one is compared with that. A repeat with equal bytes is no
        // conflict and is passed over.
        const auto known = first.emplace(symbol.macro.segmentIndex, k);
        if (!known.second && segments.symbols[known.first->second].payload != symbol.payload) {
            const MacroSegments::Origin& a = segments.origins[known.first->second];
            const MacroSegments::Origin& b = segments.origins[k];
            return "segment " + std::to_string(symbol.macro.segmentIndex) + " was read with different bytes in " +
                   a.file + " and " + b.file;
        }
    }
    // Reached when neither check above finds the cause, so that the entry still has a detail.
    return "two segments disagree";
}

// Adds up the segments' own payloads, so the figure in a mismatch message does not depend on what
// file.payload holds after a failed merge.
size_t JoinedLength(const bzreader::MergedFile& file, const MacroSegments& segments) {
    size_t length = 0;
    for (const bzreader::MergedSegment& segment : file.segments) length += segments.symbols[segment.symbol].payload.size();
    return length;
}

std::string SegmentsJson(const bzreader::MergedFile& file, const MacroSegments& segments) {
    std::string out = "[";
    for (size_t k = 0; k < file.segments.size(); ++k) {
        // MergedSegment::symbol is an index into the list given to MergeSequence, and origins runs
        // parallel to that list. origin.symbol is a different number: the index within its
        // picture.
        const MacroSegments::Origin& origin = segments.origins[file.segments[k].symbol];
        if (k > 0) out += ",";
        out += "{\"segmentIndex\":" + std::to_string(file.segments[k].segmentIndex) +
               ",\"file\":" + JsonString(origin.file) + ",\"symbol\":" + std::to_string(origin.symbol) + "}";
    }
    return out + "]";
}

MergedEntry EntryOf(bzreader::MergedFile file, const MacroSegments& segments) {
    MergedEntry entry;
    switch (file.status) {
        case bzreader::MergeStatus::Ok:
            entry.result = BzOk;
            break;
        case bzreader::MergeStatus::MissingSegments:
            entry.result = kMacroIncomplete;
            entry.detail = MissingDetail(file);
            break;
        case bzreader::MergeStatus::ConflictingSegments:
            entry.result = kMacroConflict;
            entry.detail = ConflictDetail(file, segments);
            break;
        case bzreader::MergeStatus::ChecksumMismatch:
            entry.result = kMacroMismatch;
            entry.detail = "the joined " + std::to_string(JoinedLength(file, segments)) +
                           " bytes do not give the checksum field's " + std::to_string(file.fields.checksum);
            break;
        case bzreader::MergeStatus::SizeMismatch:
            entry.result = kMacroMismatch;
            entry.detail = "the file size field says " + std::to_string(file.fields.fileSize) +
                           " bytes, the segments join to " + std::to_string(JoinedLength(file, segments));
            break;
    }
    // Must come before the move below, because it still reads file.segments.
    entry.segmentsJson = SegmentsJson(file, segments);
    entry.file = std::move(file);
    return entry;
}

}  // namespace

bool IsMacroSegment(const bzreader::ReadResult& symbol) {
    return symbol.status == bzreader::Status::Ok && symbol.macro.present && symbol.macro.segmentIndex >= 0;
}

void MacroSegments::Add(const std::string& file, const std::vector<bzreader::ReadResult>& pictureSymbols) {
    for (size_t k = 0; k < pictureSymbols.size(); ++k) {
        if (!IsMacroSegment(pictureSymbols[k])) continue;
        symbols.push_back(pictureSymbols[k]);
        // k counts the skipped symbols too: a segment that follows one plain symbol is stored with
        // symbol 1. Both lists grow together, which keeps origins[n] the source of symbols[n].
        origins.push_back(Origin{file, k});
    }
}

std::vector<MergedEntry> MergeSegments(const MacroSegments& segments) {
    std::vector<MergedEntry> entries;
    for (bzreader::MergedFile& file : bzreader::MergeSequence(segments.symbols))
        entries.push_back(EntryOf(std::move(file), segments));
    return entries;
}

std::string MergedName(const MergedEntry& entry) { return "macro:" + entry.file.fileId; }

std::string MergedJsonLine(const MergedEntry& entry) {
    const bzreader::MergedFile& file = entry.file;
    const bool joined = entry.result == BzOk;
    std::string message = ResultCodeMessage(entry.result);
    if (joined) message = "joined";
    if (!entry.detail.empty()) message += ": " + entry.detail;
    const unsigned char* bytes = file.payload.data();
    const size_t length = file.payload.size();
    std::string out = "{\"macroFile\":" + JsonString(file.fileId);
    out += ",\"result\":" + std::to_string(entry.result);
    out += ",\"name\":" + JsonString(std::string(ResultCodeName(entry.result)));
    out += ",\"message\":" + JsonString(message);
    out += ",\"length\":" + std::to_string(length);
    out += ",\"hex\":\"" + HexDigits(bytes, length) + "\"";
    out += ",\"text\":";
    out += joined ? TextJson(bytes, length, file.eci) : "null";
    // The count as the file has it: the field, or one more than the index
    // of the segment marked last.
    bzreader::Macro fields = file.fields;
    fields.segmentCount = file.segmentCount;
    // No comma is written here, so the string from MacroFieldsJson has to bring its own before the
    // first field.
    out += MacroFieldsJson(fields);
    out += ",\"missingSegments\":[";
    bool first = true;
    for (const int32_t index : file.missingSegments) {
        if (index < 0) continue;  // the count is unknown: segmentCount null says so
        if (!first) out += ",";
        out += std::to_string(index);
        first = false;
    }
    out += "]";
    out += ",\"eci\":" + EciJson(file.eci);
    out += ",\"segments\":" + entry.segmentsJson;
    out += "}";
    return out;
}

std::string MergedHexLine(const MergedEntry& entry) {
    std::string line = MergedName(entry) + ": " + std::to_string(entry.result) + " " + ResultCodeName(entry.result);
    if (entry.result == BzOk) line += " " + HexDigits(entry.file.payload.data(), entry.file.payload.size());
    return line;
}

std::string MergedTextLine(const MergedEntry& entry) {
    std::string line = EscapedFileName(MergedName(entry)) + ": ";
    if (entry.result != BzOk) return line + "[" + ResultCodeName(entry.result) + "]";
    std::string text = EscapedText(entry.file.payload.data(), entry.file.payload.size());
    // A payload "[x]" is printed as "\x5bx]", so a text that starts with a bracket can only be a
    // failure's code name.
    if (!text.empty() && text[0] == '[') text.replace(0, 1, "\\x5b");
    return line + text;
}

std::string MergedRawRecord(const MergedEntry& entry) {
    std::string record(entry.file.payload.begin(), entry.file.payload.end());
    record.push_back('\n');
    return record;
}

std::string MergedErrorLine(const MergedEntry& entry) {
    return "macro file " + entry.file.fileId + ": " + ExplainResult(entry.result, entry.detail);
}

}  // namespace bzcli
