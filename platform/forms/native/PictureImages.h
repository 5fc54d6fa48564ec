#pragma once
// The images inside a picture object. Private to platform/ (and the tests).
#include <QImage>

#include <vector>

#include "platform/forms/Picture.h"

namespace forms::native {

struct PictureImages {
    // An icon picture in one or more sizes; the first is what the shell shows.
    static Picture Make(const std::vector<QImage>& images);
    static const std::vector<QImage>& Of(const StdPicture& picture);
};

}  // namespace forms::native
