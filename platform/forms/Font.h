#pragma once
// A control's font, as the toolkit's font object: name, size in points, weight.
#include <functional>
#include <string>

#include "platform/forms/Types.h"

namespace forms {

class Font {
public:
    explicit Font(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

    const std::string& Name() const { return name_; }
    void setName(const std::string& name) {
        name_ = name;
        notify();
    }
    Single Size() const { return size_; }
    void setSize(Single points) {
        size_ = points;
        notify();
    }
    int Weight() const { return weight_; }
    void setWeight(int weight) {
        weight_ = weight;
        notify();
    }
    // Bold is weight 700, regular 400: a glyph designed at 500 is 400 once un-bolded.
    bool Bold() const { return weight_ >= 550; }
    void setBold(bool bold) {
        weight_ = bold ? 700 : 400;
        notify();
    }
    bool Italic() const { return italic_; }
    void setItalic(bool italic) {
        italic_ = italic;
        notify();
    }
    int Charset() const { return charset_; }

    // Sets every attribute at once, for a control's designed font.
    void Design(const std::string& name, Single points, int weight = 400, int charset = 0) {
        name_ = name;
        size_ = points;
        weight_ = weight;
        charset_ = charset;
        notify();
    }

private:
    void notify() {
        if (changed_) changed_();
    }

    std::function<void()> changed_;
    std::string name_ = "MS Sans Serif";
    Single size_ = 8.25f;
    int weight_ = 400;
    bool italic_ = false;
    int charset_ = 0;
};

}  // namespace forms
