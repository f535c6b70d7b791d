#include "support/tight_render.h"

namespace bztest {

GreyPicture RenderWithoutQuietZone(const ZintSymbol& symbol, int moduleWidth) {
    RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = 3 * moduleWidth;
    options.quietZone = 0;
    return RenderSymbol(symbol, options);
}

}  // namespace bztest
