// Layout files (assets/scenes/*.json): the widget tree of a scene and the templates from which
// per-item widgets are made.
//
// A file is {"widgets": [WIDGET…], "templates": {"NAME": WIDGET, …}}; a WIDGET is
// {"type": "Button", "name": "okButton", "anchor": [x, y], "pivot": [x, y], "pos": [x, y],
//  "size": [w, h], "scale": [x, y], "rotation": deg, "stretch": bool, "active": bool,
//  "order": n, "color": "#rrggbb", "raycast": bool, "children": [WIDGET…]} plus the fields of
// its kind: "sprite", "text", "fontSize", "align", "wrap", "fill", "fillMethod", "preserveAspect",
// "interactable", "isOn", "min", "max", "value", "wholeNumbers", "placeholder", "limit",
// "options", "optionHeight", "visibleOptions". In a template, "{key}" in a name is replaced by
// the item's key.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/widget.h"

namespace ww::core {
class App;
}  // namespace ww::core

namespace ww::ui {

class Layout {
 public:
  // Throws std::runtime_error naming the file and the fault: a layout that does not load is a
  // bug to be seen at once, not at the first tap.
  static Layout Parse(std::string_view json, std::string_view origin);
  // Parses a file once per process while it stays unchanged; layouts of one file share the
  // parsed tree, which nothing changes once it is made.
  // A layout file, parsed once while it is unchanged and kept by the App that loads it.
  static Layout Load(const std::filesystem::path& file, core::App& app);

  Layout(Layout&&) noexcept;
  Layout& operator=(Layout&&) noexcept;
  ~Layout();

  // Adds every top-level widget of the file under parent.
  void Build(Widget& parent) const;
  bool HasTemplate(std::string_view name) const;
  // A new widget tree from a template; throws for an unknown template.
  std::unique_ptr<Widget> Instantiate(std::string_view templateName, std::string_view key) const;

 private:
  struct Data;
  explicit Layout(std::shared_ptr<const Data> data);
  std::shared_ptr<const Data> data_;
};

}  // namespace ww::ui
