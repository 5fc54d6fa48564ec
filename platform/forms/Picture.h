#pragma once
// Picture objects: an image with a handle the shell can be given. They are made
// and read on the platform side (native/PictureImages.h).
#include <memory>

#include "platform/forms/Types.h"

namespace forms {

namespace native {
struct PictureImages;
}  // namespace native

class StdPicture {
public:
    StdPicture();   // an empty picture: Handle 0
    ~StdPicture();
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    Long Handle() const { return handle_; }
    bool Empty() const { return handle_ == 0; }

private:
    friend struct native::PictureImages;
    struct Data;
    std::unique_ptr<Data> data_;
    Long handle_ = 0;
};

// A reference to a picture; null is "no picture" (Nothing).
using Picture = std::shared_ptr<StdPicture>;

// The handle of a picture object; errNoObject when there is none.
Long HandleOf(const Picture& picture);

}  // namespace forms
