#include "support/picture_reads.h"

#include "bzdecode.h"
#include "support/scene_render.h"

namespace bztest {

uint32_t FamilyFlagOf(bzreader::Format format) {
    switch (format) {
    case bzreader::Format::Pdf417: return FamilyFlag(ZintFamily::Pdf417);
    case bzreader::Format::CompactPdf417: return FamilyFlag(ZintFamily::Compact);
    case bzreader::Format::MicroPdf417: return FamilyFlag(ZintFamily::Micro);
    }
    return 0;
}

FiveFunctionsRead DecodeWithFiveFunctions(uint8_t* pixels, int32_t width, int32_t height) {
    BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels;
    record.width = width;
    record.height = height;
    FiveFunctionsRead read;
    read.code = BzPDF417Decode(&record);
    if (read.code == BzOk)
        read.payload.assign(reinterpret_cast<const char*>(record.data), static_cast<size_t>(record.dataLength));
    BzPDF417Init(&record);
    return read;
}

}  // namespace bztest
