// Record housekeeping: emptying a record and releasing its picture.
#include <cstring>

#include "core/memory.h"
#include "bzdecode.h"

extern "C" {

BZ_API void BZ_CALL BzPDF417Init(BzBarImage* record) {
    if (record == nullptr) return;
    // A picture that image pointed to is forgotten, not released.
    record->image = nullptr;
    record->width = 0;
    record->height = 0;
    record->dataLength = 0;
    std::memset(record->data, 0, sizeof record->data);
}

BZ_API void BZ_CALL BzPDF417MemoryFree(BzBarImage* record) {
    if (record == nullptr) return;
    if (record->image != nullptr) {
        bz::ReleaseBytes(record->image);
        record->image = nullptr;
    }
    BzPDF417Init(record);
}

}  // extern "C"
