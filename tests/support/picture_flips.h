// Test support: a grey picture seen in a mirror, for the tests that read
// symbols printed mirror-wise.
#ifndef BZDECODE_TESTS_SUPPORT_PICTURE_FLIPS_H
#define BZDECODE_TESTS_SUPPORT_PICTURE_FLIPS_H

#include "support/grey_picture.h"

namespace bztest {

// picture with every row reversed (column x becomes width - 1 - x); the
// same size. picture's pixels must hold width x height values.
GreyPicture FlippedLeftRight(const GreyPicture& picture);

}  // namespace bztest

#endif
