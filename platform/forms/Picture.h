#pragma once
// Picture objects: an image with a handle the shell can be given.
#include <memory>
#include <vector>

#include "platform/forms/Types.h"

class QImage;

namespace forms {

class StdPicture {
public:
    StdPicture();   // an empty picture: Handle 0
    // An icon picture in one or more sizes; the first is what the shell shows.
    explicit StdPicture(const std::vector<QImage>& images);
    ~StdPicture();
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    Long Handle() const { return handle_; }
    bool Empty() const { return handle_ == 0; }
    const std::vector<QImage>& Images() const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
    Long handle_ = 0;
};

// A reference to a picture; null is "no picture" (Nothing).
using Picture = std::shared_ptr<StdPicture>;

// The handle of a picture object; errNoObject when there is none.
Long HandleOf(const Picture& picture);

}  // namespace forms
