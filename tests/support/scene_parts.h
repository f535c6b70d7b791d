// Test support, inside the scene generator: the pieces scene_render.cpp
// and scene_family.cpp share (payloads, the camera's effects, the map of
// a drawn grid). Tests call scene_render.h, not these.
#ifndef BZDECODE_TESTS_SUPPORT_SCENE_PARTS_H
#define BZDECODE_TESTS_SUPPORT_SCENE_PARTS_H

#include <string>

#include "support/scene_render.h"

namespace bztest {

// length random bytes: text, digits or arbitrary bytes, a third each.
std::string RandomPayload(SceneRandom& random, int length);

// What a camera does to a picture (see PhotoScene): light falling off to
// 55 %, a Gaussian blur of sigma pixels, Gaussian noise of sigma grey
// levels, a JPEG round trip at quality 1 ... 100.
void FallOff(GreyPicture& picture, SceneRandom& random);
void GaussianBlur(GreyPicture& picture, double sigma);
void GaussianNoise(GreyPicture& picture, double sigma, SceneRandom& random);
void JpegRoundTrip(GreyPicture& picture, int quality);
// Text-like marks, ruled lines and blocks over the whole canvas.
void DrawGroundClutter(SceneCanvas& canvas, SceneRandom& random);

// Where the point `column` modules across and `down` module widths down
// from grid's top-left corner lands when the grid is drawn at quad (as
// SceneCanvas::DrawAt draws it); points outside the grid extend the map.
ScenePoint GridPoint(const ModuleGrid& grid, const Quad& quad, double column, double down);

// The scene of one of the family's categories (Compact ... MacroFile);
// an empty scene for any other category.
Scene FamilyScene(SceneCategory category, SceneRandom& random);

}  // namespace bztest

#endif
