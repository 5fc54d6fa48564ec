#pragma once
// Where the command being handled came from. A form shown at a command given
// from the keyboard (or by an assistive technology) takes the focus; a form
// that a timer shows does not, and asks for attention instead.
namespace forms {

enum class Origin { Other, Keyboard, Timer };

// The origin of the innermost command being handled.
Origin CurrentOrigin();

// Marks the commands run while it lives.
class OriginScope {
public:
    explicit OriginScope(Origin origin);
    ~OriginScope();
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    Origin previous_;
};

}  // namespace forms
