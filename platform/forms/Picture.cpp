/*
 * Keeps a picture's images together with a shell icon handle registered from the first image. The
 * destructor unregisters that handle, and HandleOf reads it.
 */
#include "platform/forms/Picture.h"

#include "platform/desktop/qt/TypeConversions.h"
#include "platform/forms/Errors.h"
#include "platform/forms/native/PictureImages.h"
#include "platform/win32/Handles.h"

namespace forms {

struct StdPicture::Data {
    std::vector<QImage> images;
};

StdPicture::StdPicture() : data_(std::make_unique<Data>()) {}

StdPicture::~StdPicture() {
    if (handle_) win32::UnregisterIcon(handle_);
}

Picture native::PictureImages::Make(const std::vector<QImage>& images) {
    auto picture = std::make_shared<StdPicture>();
    picture->data_->images = images;
    // With no images, or a null first image, the handle stays 0, so the picture counts as Empty.
    if (!images.empty() && !images.front().isNull())
        picture->handle_ = win32::RegisterIcon(desktop::qt::FromQImage(images.front()));
    return picture;
}

const std::vector<QImage>& native::PictureImages::Of(const StdPicture& picture) { return picture.data_->images; }

Long HandleOf(const Picture& picture) {
    if (!picture) errors::Raise(errors::errNoObject);
    return picture->Handle();
}

}  // namespace forms
