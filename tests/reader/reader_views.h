// Reader tests: a test picture seen through the reader's public view, and
// a result's payload as a string for comparisons.
#ifndef BZDECODE_TESTS_READER_READER_VIEWS_H
#define BZDECODE_TESTS_READER_READER_VIEWS_H

#include <string>

#include "bzreader.h"
#include "support/grey_picture.h"

namespace readertest {

// The picture's pixels, unpadded rows; valid while p lives unchanged.
inline bzreader::GreyView View(const bztest::GreyPicture& p) {
    bzreader::GreyView view;
    view.data = p.pixels.data();
    view.width = p.width;
    view.height = p.height;
    return view;
}

inline std::string Bytes(const bzreader::ReadResult& r) { return std::string(r.payload.begin(), r.payload.end()); }

}  // namespace readertest

#endif
