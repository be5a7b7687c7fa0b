// Widgets found by name inside one subtree: a screen whose buttons share their names with another
// screen's (the library's add screen and the online avatar editor) binds only its own.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widgets.h"

namespace ww::ui {

class WidgetScope {
 public:
  explicit WidgetScope(Widget& root) : root_(&root) {}

  Widget& root() const { return *root_; }
  // Every widget of that name in the subtree, the root included, in tree order.
  std::vector<Widget*> FindAll(std::string_view name) const;
  // The first widget of that name and kind; a missing one throws, for components binding their
  // widgets while the scene is built.
  template <class T>
  T& Require(std::string_view name) const {
    const auto all = FindAll(name);
    T* found = all.empty() ? nullptr : dynamic_cast<T*>(all.front());
    if (!found) throw std::runtime_error("missing widget '" + std::string(name) + "'");
    return *found;
  }
  // Binds a click handler to the first button of that name.
  void OnClick(std::string_view buttonName, std::function<void()> handler) const;
  // The same handler on every button of that name; none there is no fault.
  void OnEachClick(std::string_view buttonName, const std::function<void()>& handler) const;

 private:
  Widget* root_;
};

}  // namespace ww::ui
