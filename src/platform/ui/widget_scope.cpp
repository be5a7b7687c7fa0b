// Lookups and bindings inside one subtree of widgets.
#include "platform/ui/widget_scope.h"

namespace ww::ui {

// Names need not be unique; no match gives an empty vector, which Require turns into an exception
// and OnEachClick into no work.
std::vector<Widget*> WidgetScope::FindAll(std::string_view name) const {
  std::vector<Widget*> found;
  ForEachWidget(*root_, [&](Widget& widget) {
    if (widget.name() == name) found.push_back(&widget);
  });
  return found;
}

void WidgetScope::OnClick(std::string_view buttonName, std::function<void()> handler) const {
  Require<Button>(buttonName).onClick.push_back(std::move(handler));
}

void WidgetScope::OnEachClick(std::string_view buttonName, const std::function<void()>& handler) const {
  for (Widget* widget : FindAll(buttonName)) {
    // Widgets of another kind under the same name are passed over; each button stores its own copy
    // of the handler.
    if (auto* button = dynamic_cast<Button*>(widget)) button->onClick.push_back(handler);
  }
}

}  // namespace ww::ui
