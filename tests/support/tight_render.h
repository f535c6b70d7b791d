// Test support: libzint symbols drawn edge to edge, with no quiet zone, for
// the tests of symbols that touch the picture's edge or each other.
#ifndef BZDECODE_TESTS_SUPPORT_TIGHT_RENDER_H
#define BZDECODE_TESTS_SUPPORT_TIGHT_RENDER_H

#include "support/grey_picture.h"
#include "support/zint_render.h"

namespace bztest {

// symbol drawn at moduleWidth pixels per module, rows three modules tall,
// with no quiet zone: the picture's first and last columns and rows are the
// symbol's.
GreyPicture RenderWithoutQuietZone(const ZintSymbol& symbol, int moduleWidth);

}  // namespace bztest

#endif
