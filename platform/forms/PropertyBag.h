#pragma once
// The saved properties of a user control: name to value, defaults not stored.
#include <map>
#include <string>
#include <variant>

#include "platform/forms/Picture.h"
#include "platform/forms/Types.h"

namespace forms {

using Variant = std::variant<std::monostate, std::string, Integer, Long, Picture>;

// Conversions of a stored value; errTypeMismatch when it is of another kind.
std::string AsString(const Variant& v);
Boolean AsBoolean(const Variant& v);
Picture AsPicture(const Variant& v);

class PropertyBag {
public:
    // The stored value, or the default for a missing entry.
    Variant ReadProperty(const std::string& name, const Variant& defaultValue = {}) const;
    // Stores nothing (and drops an earlier entry) for a value equal to its default.
    void WriteProperty(const std::string& name, const Variant& value, const Variant& defaultValue = {});

    const std::map<std::string, Variant>& Entries() const { return entries_; }
    bool Has(const std::string& name) const { return entries_.count(name) > 0; }

private:
    std::map<std::string, Variant> entries_;
};

// Equal as the bag compares with defaults: an empty picture is no picture.
bool SameValue(const Variant& a, const Variant& b);

}  // namespace forms
