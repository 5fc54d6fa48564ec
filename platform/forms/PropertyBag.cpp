/*
 * Converts stored values between kinds and keeps named properties without their defaults. Writing
 * a value equal to its default removes the entry, and reading a missing entry returns the default.
 */
#include "platform/forms/PropertyBag.h"

#include "platform/forms/Errors.h"

namespace forms {

namespace {
// True only for a Picture alternative that is null or Empty. Any other kind is not a picture at
// all.
bool NoPicture(const Variant& v) {
    const Picture* p = std::get_if<Picture>(&v);
    return p && (!*p || (*p)->Empty());
}
}  // namespace

std::string AsString(const Variant& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (std::holds_alternative<std::monostate>(v)) return {};
    if (auto i = std::get_if<Integer>(&v)) return std::to_string(*i);
    if (auto l = std::get_if<Long>(&v)) return std::to_string(*l);
    errors::Raise(errors::errTypeMismatch);
}

Boolean AsBoolean(const Variant& v) {
    if (auto i = std::get_if<Integer>(&v)) return *i ? True : False;
    if (auto l = std::get_if<Long>(&v)) return *l ? True : False;
    if (std::holds_alternative<std::monostate>(v)) return False;
    if (auto s = std::get_if<std::string>(&v)) {
        // Only these four spellings are accepted. Any other string falls through to
        // errTypeMismatch.
        if (*s == "True" || *s == "-1") return True;
        if (*s == "False" || *s == "0") return False;
    }
    errors::Raise(errors::errTypeMismatch);
}

Picture AsPicture(const Variant& v) {
    if (auto p = std::get_if<Picture>(&v)) return *p;
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    errors::Raise(errors::errTypeMismatch);
}

bool SameValue(const Variant& a, const Variant& b) {
    // Once either side is a missing picture, both sides must be a missing picture or monostate. So
    // a null picture, an Empty one and monostate all match each other.
    if (NoPicture(a) || NoPicture(b))
        return (NoPicture(a) || std::holds_alternative<std::monostate>(a)) &&
               (NoPicture(b) || std::holds_alternative<std::monostate>(b));
    return a == b;
}

Variant PropertyBag::ReadProperty(const std::string& name, const Variant& defaultValue) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(const std::string& name, const Variant& value, const Variant& defaultValue) {
    if (SameValue(value, defaultValue)) {
        entries_.erase(name);
        return;
    }
    entries_[name] = value;
}

}  // namespace forms
