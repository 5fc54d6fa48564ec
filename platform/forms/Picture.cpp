#include "platform/forms/Picture.h"

#include <QImage>

#include "platform/forms/Errors.h"
#include "platform/win32/Handles.h"

namespace forms {

struct StdPicture::Data {
    std::vector<QImage> images;
};

StdPicture::StdPicture() : data_(std::make_unique<Data>()) {}

StdPicture::StdPicture(const std::vector<QImage>& images) : data_(std::make_unique<Data>()) {
    data_->images = images;
    if (!images.empty() && !images.front().isNull()) handle_ = win32::RegisterIcon(images.front());
}

StdPicture::~StdPicture() {
    if (handle_) win32::UnregisterIcon(handle_);
}

const std::vector<QImage>& StdPicture::Images() const { return data_->images; }

Long HandleOf(const Picture& picture) {
    if (!picture) Raise(errNoObject);
    return picture->Handle();
}

}  // namespace forms
