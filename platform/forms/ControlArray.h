#pragma once
// A control array: like controls under one name, told apart by their Index.
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Errors.h"

namespace forms {

template <class C>
class ControlArray {
public:
    ControlArray(Container& container, const std::string& name, int count) {
        for (int i = 0; i < count; ++i) items_.push_back(std::make_unique<C>(container, name, i));
    }
    C& operator[](int index) {
        if (index < 0 || index >= static_cast<int>(items_.size())) errors::Raise(errors::errInvalidProcedureCall);
        return *items_[index];
    }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::unique_ptr<C>> items_;
};

}  // namespace forms
