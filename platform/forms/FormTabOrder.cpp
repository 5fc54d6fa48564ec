// A form's controls in tab order: the order of their tab indexes, then of
// their making, chained in the native widgets; the first takes the focus.
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/forms/Form.h"
#include "platform/forms/native/NativeAccess.h"

namespace forms {

namespace {

std::vector<VisualControl*> InTabOrder(const std::vector<Control*>& controls) {
    // Equal tab indexes keep the order the controls were made in: sorted by
    // index, then place. (std::stable_sort would do, but its buffer is
    // deprecated in Debian 12's libstdc++ and newer clangs warn of it.)
    std::vector<std::pair<VisualControl*, std::size_t>> placed;
    for (Control* c : controls) {
        auto* v = dynamic_cast<VisualControl*>(c);
        if (v && v->TakesFocus() && native::NativeAccess::WidgetIfMade(*v)) placed.emplace_back(v, placed.size());
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first->TabIndex(), a.second) < std::make_pair(b.first->TabIndex(), b.second);
    });
    std::vector<VisualControl*> order;
    for (const auto& p : placed) order.push_back(p.first);
    return order;
}

}  // namespace

std::vector<VisualControl*> Form::ChainTabOrder() {
    auto order = InTabOrder(controls_);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(native::NativeAccess::WidgetIfMade(*order[i - 1]),
                             native::NativeAccess::WidgetIfMade(*order[i]));
    return order;
}

void Form::ApplyTabOrder() {
    // A control hidden at the load makes its native widget when first shown.
    for (Control* c : controls_) {
        auto* v = dynamic_cast<VisualControl*>(c);
        if (v && v->Visible()) native::NativeAccess::Widget(*v);
    }
    const auto order = ChainTabOrder();
    // The first control in tab order that takes the focus gets it.
    if (!order.empty()) native::NativeAccess::WidgetIfMade(*order.front())->setFocus();
}

}  // namespace forms
