// The C API of Macro PDF417 files: a read that also gives the control
// block, and the join of segments (bzreader::MergeSequence) over plain C
// structs. Strings and arrays handed out are malloc'd, as BzrRead's
// payload is, so that each has one free function; an allocation failure
// anywhere gives BzrOutOfMemory with nothing handed out.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/c_read.h"

namespace bzreader {
namespace {

void EmptyMacro(BzrMacro* macro) {
    std::memset(macro, 0, sizeof *macro);
    macro->segmentIndex = -1;
    macro->segmentCount = -1;
    macro->checksum = -1;
    macro->timeStamp = -1;
    macro->fileSize = -1;
}

// A malloc'd zero-terminated copy; *failed is set when malloc fails.
char* CopyString(const std::string& text, bool* failed) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// An optional field's copy: NULL where the block holds none.
char* CopyField(const std::string& text, bool* failed) {
    return text.empty() ? nullptr : CopyString(text, failed);
}

// *into (emptied first) as the C form of from; false, with *into emptied
// again, when memory runs out.
bool FillMacro(const Macro& from, BzrMacro* into) {
    EmptyMacro(into);
    if (!from.present) return true;
    bool failed = false;
    into->present = 1;
    into->segmentIndex = from.segmentIndex;
    into->lastSegment = from.lastSegment ? 1 : 0;
    into->segmentCount = from.segmentCount;
    into->checksum = from.checksum;
    into->timeStamp = from.timeStamp;
    into->fileSize = from.fileSize;
    into->fileId = CopyString(from.fileId, &failed);
    into->fileName = CopyField(from.fileName, &failed);
    into->sender = CopyField(from.sender, &failed);
    into->addressee = CopyField(from.addressee, &failed);
    if (failed) BzrFreeMacro(into);
    return !failed;
}

std::string StringOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The engine's form of a caller's macro; the numbers as given, anything
// below -1 taken as -1 (none), a checksum beyond 16 bits as none.
Macro MacroOf(const BzrMacro& from) {
    Macro macro;
    macro.present = true;
    macro.segmentIndex = from.segmentIndex;
    macro.fileId = StringOf(from.fileId);
    macro.lastSegment = from.lastSegment != 0;
    macro.segmentCount = from.segmentCount >= 1 ? from.segmentCount : -1;
    macro.fileName = StringOf(from.fileName);
    macro.timeStamp = from.timeStamp >= 0 ? from.timeStamp : -1;
    macro.sender = StringOf(from.sender);
    macro.addressee = StringOf(from.addressee);
    macro.fileSize = from.fileSize >= 0 ? from.fileSize : -1;
    macro.checksum = from.checksum >= 0 && from.checksum <= 0xFFFF ? from.checksum : -1;
    return macro;
}

void EmptyFile(BzrMergedFile* file) {
    std::memset(file, 0, sizeof *file);
    file->segmentCount = -1;
    EmptyMacro(&file->fields);
}

void FreeFile(BzrMergedFile* file) {
    std::free(file->payload);
    std::free(file->missingSegments);
    BzrFreeMacro(&file->fields);
    EmptyFile(file);
}

// *into as the C form of from; false when memory runs out (what was
// filled is then released by the caller through FreeFile).
bool FillFile(const MergedFile& from, BzrMergedFile* into) {
    EmptyFile(into);
    into->status = static_cast<int32_t>(from.status);
    into->segmentCount = from.segmentCount;
    if (from.status == MergeStatus::Ok) {
        into->payload = static_cast<unsigned char*>(std::malloc(from.payload.size() + 1));
        if (into->payload == nullptr) return false;
        if (!from.payload.empty()) std::memcpy(into->payload, from.payload.data(), from.payload.size());
        into->payload[from.payload.size()] = 0;
        into->payloadLength = from.payload.size();
    }
    if (!from.missingSegments.empty()) {
        const size_t bytes = from.missingSegments.size() * sizeof(int32_t);
        into->missingSegments = static_cast<int32_t*>(std::malloc(bytes));
        if (into->missingSegments == nullptr) return false;
        std::memcpy(into->missingSegments, from.missingSegments.data(), bytes);
        into->missingCount = from.missingSegments.size();
    }
    return FillMacro(from.fields, &into->fields);
}

bool ValidInput(const BzrResult* results, const BzrMacro* macros, size_t count) {
    if (count == 0) return true;
    if (results == nullptr || macros == nullptr) return false;
    for (size_t i = 0; i < count; ++i) {
        if (results[i].status != BzrOk || macros[i].present == 0) continue;
        if (results[i].payload == nullptr && results[i].payloadLength > 0) return false;
        if (macros[i].fileId == nullptr) return false;
    }
    return true;
}

int32_t MergeForC(const BzrResult* results, const BzrMacro* macros, size_t count, BzrMergedFile** files,
                  size_t* fileCount) {
    // Only the segments are copied into the engine's form, so that a list
    // of many other symbols costs no copies of their bytes.
    std::vector<ReadResult> symbols;
    for (size_t i = 0; i < count; ++i) {
        if (results[i].status != BzrOk || macros[i].present == 0) continue;
        ReadResult symbol;
        symbol.status = Status::Ok;
        if (results[i].payloadLength > 0)
            symbol.payload.assign(results[i].payload, results[i].payload + results[i].payloadLength);
        symbol.macro = MacroOf(macros[i]);
        symbols.push_back(std::move(symbol));
    }
    const std::vector<MergedFile> merged = MergeSequence(symbols);
    if (merged.empty()) return BzrOk;
    BzrMergedFile* out = static_cast<BzrMergedFile*>(std::calloc(merged.size(), sizeof(BzrMergedFile)));
    if (out == nullptr) return BzrOutOfMemory;
    for (size_t k = 0; k < merged.size(); ++k) EmptyFile(&out[k]);
    for (size_t k = 0; k < merged.size(); ++k) {
        if (!FillFile(merged[k], &out[k])) {
            BzrFreeMergedFiles(out, merged.size());
            return BzrOutOfMemory;
        }
    }
    *files = out;
    *fileCount = merged.size();
    return BzrOk;
}

}  // namespace

bool FillCMacro(const Macro& from, BzrMacro* macro) { return FillMacro(from, macro); }

}  // namespace bzreader

extern "C" {

BZR_API int32_t BZR_CALL BzrReadMacro(const unsigned char* data, int32_t width, int32_t height,
                                      int32_t stride, int32_t effort, double timeBudgetMs,
                                      BzrResult* result, BzrMacro* macro) {
    if (macro == nullptr) {
        // The result is filled as BzrRead fills one it refuses; what it
        // held before is the caller's, never freed here.
        if (result != nullptr) BzrRead(nullptr, 0, 0, 0, 0, 0.0, result);
        return BzrInvalidArgument;
    }
    bzreader::EmptyMacro(macro);
    bzreader::ReadResult read;
    const int32_t status =
        bzreader::ReadForC(data, width, height, stride, effort, timeBudgetMs, result, &read);
    if (status != BzrOk) return status;
    if (!bzreader::FillMacro(read.macro, macro)) {
        BzrFreeResult(result);
        result->status = BzrOutOfMemory;
        return BzrOutOfMemory;
    }
    return status;
}

BZR_API void BZR_CALL BzrFreeMacro(BzrMacro* macro) {
    if (macro == nullptr) return;
    std::free(macro->fileId);
    std::free(macro->fileName);
    std::free(macro->sender);
    std::free(macro->addressee);
    bzreader::EmptyMacro(macro);
}

BZR_API int32_t BZR_CALL BzrMergeSequence(const BzrResult* results, const BzrMacro* macros, size_t count,
                                          BzrMergedFile** files, size_t* fileCount) {
    if (files == nullptr || fileCount == nullptr) return BzrInvalidArgument;
    *files = nullptr;
    *fileCount = 0;
    if (!bzreader::ValidInput(results, macros, count)) return BzrInvalidArgument;
    try {
        return bzreader::MergeForC(results, macros, count, files, fileCount);
    } catch (const std::bad_alloc&) {
        return BzrOutOfMemory;
    }
}

BZR_API void BZR_CALL BzrFreeMergedFiles(BzrMergedFile* files, size_t fileCount) {
    if (files == nullptr) return;
    for (size_t k = 0; k < fileCount; ++k) bzreader::FreeFile(&files[k]);
    std::free(files);
}

}  // extern "C"
