// Reads layout files into widget trees; unknown kinds, fields and values fail loudly.
#include "platform/ui/layout.h"

#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <stdexcept>
#include "platform/core/app.h"

#include "platform/services/file_cache.h"
#include "platform/ui/widgets.h"

namespace ww::ui {

using nlohmann::json;

// Turns JSON text into trees of widgets in two stages. Parse splits a document into top-level
// widget nodes and named template nodes, which a Layout then holds as shared read-only data. Build
// and Instantiate hand those nodes to a Builder, which checks each node, creates the widget, fills
// it and recurses into its children. Parse runs both of them once on the new layout, so a bad node
// throws there. Widgets are made anew on every call, so changing one leaves the parsed nodes as
// they were.
struct Layout::Data {
  std::string origin;
  json widgets = json::array();
  // The transparent comparison lets HasTemplate and Instantiate look up a string_view without
  // making a string.
  std::map<std::string, json, std::less<>> templates;
};

namespace {

// Makes widgets for one origin and one key. Both are kept as copies and the methods are const, so
// one builder can make many nodes, and a nested child gets the same key as its parent.
class Builder {
 public:
  Builder(std::string_view origin, std::string_view key) : origin_(origin), key_(key) {}
  std::unique_ptr<Widget> Make(const json& node) const;

 private:
  [[noreturn]] void Fail(const json& node, const std::string& what) const;
  std::unique_ptr<Widget> Create(const json& node, const std::string& type, const std::string& name) const;
  void CheckFields(const json& node, const std::string& type) const;
  void ApplyCommon(const json& node, Widget& widget) const;
  void ApplyKind(const json& node, Widget& widget) const;
  std::string Name(const json& node) const;
  Vec2 Pair(const json& node, const char* field, Vec2 fallback) const;
  Color ColorField(const json& node, const char* field, Color fallback) const;

  std::string origin_;
  std::string key_;
};

// Fields accepted on every type. Make reads type, name and children, and ApplyCommon reads the
// rest. A new field must be added here as well as there, or CheckFields rejects it.
const std::set<std::string, std::less<>> kCommonFields{"type",  "name",  "anchor",   "pivot",   "pos",
                                                       "size",  "scale", "rotation", "stretch", "active",
                                                       "order", "color", "raycast",  "children"};

// Extra fields by type. Every type that Create accepts needs an entry, even an empty one as for
// ScrollView, because CheckFields uses the entry without testing that it exists.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> kKindFields{
    {"Panel", {"sprite"}},
    {"Label", {"text", "fontSize", "minFontSize", "align", "wrap"}},
    {"Image", {"sprite", "fill", "fillMethod", "preserveAspect"}},
    {"Button", {"sprite", "interactable"}},
    {"Toggle", {"interactable", "isOn"}},
    {"Slider", {"interactable", "min", "max", "value", "wholeNumbers"}},
    {"InputField", {"interactable", "text", "placeholder", "limit", "fontSize"}},
    {"Dropdown", {"interactable", "options", "value", "fontSize", "optionHeight", "visibleOptions"}},
    {"ScrollView", {}},
};

constexpr std::array<std::pair<std::string_view, Alignment>, 9> kAlignments{{
    {"topLeft", Alignment::TopLeft},
    {"top", Alignment::Top},
    {"topRight", Alignment::TopRight},
    {"left", Alignment::Left},
    {"center", Alignment::Center},
    {"right", Alignment::Right},
    {"bottomLeft", Alignment::BottomLeft},
    {"bottom", Alignment::Bottom},
    {"bottomRight", Alignment::BottomRight},
}};

// Gives messages such as "main.json: widget 'okButton': needs a type". Being noreturn, it can end
// a function that must return a value, as in Create.
[[noreturn]] void Fail(const std::string& origin, const std::string& name, const std::string& what) {
  throw std::runtime_error(origin + ": widget '" + name + "': " + what);
}

void Builder::Fail(const json& node, const std::string& what) const {
  // Make may report a node that is not an object or has no usable name, so each is tested before
  // the name is read; such a node is shown as "?".
  const bool named = node.is_object() && node.contains("name") && node["name"].is_string();
  ::ww::ui::Fail(origin_, named ? node["name"].get<std::string>() : "?", what);
}

std::string Builder::Name(const json& node) const {
  if (!node.contains("name") || !node["name"].is_string()) Fail(node, "needs a name");
  std::string name = node["name"].get<std::string>();
  // The search resumes behind the inserted key, so a key that itself contains "{key}" is not
  // expanded again and the loop ends. With key "7", "row{key}" becomes "row7".
  for (auto at = name.find("{key}"); at != std::string::npos; at = name.find("{key}", at + key_.size())) {
    name.replace(at, 5, key_);
  }
  return name;
}

// A missing field gives the fallback, which ApplyCommon sets to the widget's current value, so the
// defaults of its class survive. A field that is present must be exactly two numbers.
Vec2 Builder::Pair(const json& node, const char* field, Vec2 fallback) const {
  if (!node.contains(field)) return fallback;
  const json& pair = node[field];
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
    Fail(node, std::string(field) + " must be [x, y]");
  }
  return {pair[0].get<float>(), pair[1].get<float>()};
}

Color Builder::ColorField(const json& node, const char* field, Color fallback) const {
  if (!node.contains(field)) return fallback;
  // A value that is not a string takes the same path as text that does not parse, so both end in
  // the same message.
  auto color = node[field].is_string() ? ParseColor(node[field].get<std::string>()) : std::nullopt;
  if (!color) Fail(node, std::string("bad colour in ") + field);
  return *color;
}

// Catches misspelt and misplaced fields: "isOn" on a Slider throws instead of being ignored. The
// type must already be known to kKindFields.
void Builder::CheckFields(const json& node, const std::string& type) const {
  const auto kind = kKindFields.find(type);
  for (const auto& [field, value] : node.items()) {
    if (!kCommonFields.contains(field) && !kind->second.contains(field)) {
      Fail(node, "unknown field '" + field + "' for " + type);
    }
  }
}

// The type names match exactly, including case. An unknown one throws here, before CheckFields
// looks it up.
std::unique_ptr<Widget> Builder::Create(const json& node, const std::string& type,
                                        const std::string& name) const {
  if (type == "Panel") return std::make_unique<Panel>(name);
  if (type == "Label") return std::make_unique<Label>(name);
  if (type == "Image") return std::make_unique<Image>(name);
  if (type == "Button") return std::make_unique<Button>(name);
  if (type == "Toggle") return std::make_unique<Toggle>(name);
  if (type == "Slider") return std::make_unique<Slider>(name);
  if (type == "InputField") return std::make_unique<InputField>(name);
  if (type == "Dropdown") return std::make_unique<Dropdown>(name);
  if (type == "ScrollView") return std::make_unique<ScrollView>(name);
  Fail(node, "unknown type '" + type + "'");
}

// Absent fields keep what the widget's constructor set. A present field of the wrong JSON type
// makes the library throw, which Make turns into a message naming the widget.
void Builder::ApplyCommon(const json& node, Widget& widget) const {
  RectTransform& rect = widget.rect;
  rect.anchor = Pair(node, "anchor", rect.anchor);
  rect.pivot = Pair(node, "pivot", rect.pivot);
  rect.position = Pair(node, "pos", rect.position);
  rect.size = Pair(node, "size", rect.size);
  rect.scale = Pair(node, "scale", rect.scale);
  rect.rotation = node.value("rotation", rect.rotation);
  rect.stretch = node.value("stretch", rect.stretch);
  // Unlike its neighbours this falls back to a fixed true, not to the widget's current value.
  widget.activeSelf = node.value("active", true);
  if (node.contains("order")) widget.sortingOrder = node["order"].get<int>();
  widget.color = ColorField(node, "color", widget.color);
  widget.raycastTarget = node.value("raycast", widget.raycastTarget);
}

template <class T>
void ApplySelectable(const json& node, T& widget) {
  widget.interactable = node.value("interactable", widget.interactable);
}

// Each kind is recognised by the object's class, not by the type text. The tests are separate ifs,
// so an object that matches several of these classes is filled by each matching block.
void Builder::ApplyKind(const json& node, Widget& widget) const {
  if (auto* panel = dynamic_cast<Panel*>(&widget)) panel->sprite = node.value("sprite", panel->sprite);
  if (auto* label = dynamic_cast<Label*>(&widget)) {
    label->text = node.value("text", label->text);
    label->fontSize = node.value("fontSize", label->fontSize);
    label->minFontSize = node.value("minFontSize", label->minFontSize);
    label->wrap = node.value("wrap", label->wrap);
    if (node.contains("align")) {
      const std::string align = node["align"].get<std::string>();
      auto it = std::find_if(kAlignments.begin(), kAlignments.end(),
                             [&](const auto& a) { return a.first == align; });
      // This throws a runtime_error, which the catch for JSON errors in Make lets through, so the
      // message is not wrapped a second time.
      if (it == kAlignments.end()) Fail(node, "unknown align '" + align + "'");
      label->alignment = it->second;
    }
  }
  if (auto* image = dynamic_cast<Image*>(&widget)) {
    image->sprite = node.value("sprite", image->sprite);
    image->fillAmount = node.value("fill", image->fillAmount);
    image->preserveAspect = node.value("preserveAspect", image->preserveAspect);
    // An image without this field is set to None, whatever its class starts with.
    const std::string method = node.value("fillMethod", std::string("none"));
    if (method != "none" && method != "horizontal" && method != "radial") Fail(node, "unknown fillMethod");
    image->fillMethod = method == "horizontal" ? FillMethod::Horizontal
                        : method == "radial"   ? FillMethod::Radial
                                               : FillMethod::None;
  }
  if (auto* button = dynamic_cast<Button*>(&widget)) {
    ApplySelectable(node, *button);
    button->sprite = node.value("sprite", button->sprite);
  }
  if (auto* toggle = dynamic_cast<Toggle*>(&widget)) {
    ApplySelectable(node, *toggle);
    toggle->isOn = node.value("isOn", toggle->isOn);
  }
  if (auto* slider = dynamic_cast<Slider*>(&widget)) {
    ApplySelectable(node, *slider);
    slider->minValue = node.value("min", slider->minValue);
    slider->maxValue = node.value("max", slider->maxValue);
    slider->wholeNumbers = node.value("wholeNumbers", slider->wholeNumbers);
    slider->value = node.value("value", slider->value);
  }
  if (auto* input = dynamic_cast<InputField*>(&widget)) {
    ApplySelectable(node, *input);
    input->text = node.value("text", input->text);
    input->placeholder = node.value("placeholder", input->placeholder);
    input->characterLimit = node.value("limit", input->characterLimit);
    input->fontSize = node.value("fontSize", input->fontSize);
  }
  if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
    ApplySelectable(node, *dropdown);
    dropdown->options = node.value("options", dropdown->options);
    dropdown->value = node.value("value", dropdown->value);
    dropdown->fontSize = node.value("fontSize", dropdown->fontSize);
    dropdown->optionHeight = node.value("optionHeight", dropdown->optionHeight);
    dropdown->visibleOptions = node.value("visibleOptions", dropdown->visibleOptions);
  }
}

// Makes one node and everything below it. A fault anywhere throws, and the part of the tree
// already made is freed by its unique_ptr.
std::unique_ptr<Widget> Builder::Make(const json& node) const {
  if (!node.is_object()) Fail(node, "must be an object");
  const std::string name = Name(node);
  if (!node.contains("type") || !node["type"].is_string()) Fail(node, "needs a type");
  const std::string type = node["type"].get<std::string>();
  std::unique_ptr<Widget> widget = Create(node, type, name);
  // Must follow Create, which has by now rejected any type without an entry in kKindFields.
  CheckFields(node, type);
  try {
    ApplyCommon(node, *widget);
    ApplyKind(node, *widget);
  } catch (const json::exception& error) {
    Fail(node, std::string("bad value: ") + error.what());
  }
  const json children = node.value("children", json::array());
  // Children are added in file order. This stays outside the try block; a fault in a child has
  // already been reported under the child's own name.
  for (const json& child : children) widget->AddChild(Make(child));
  return widget;
}

}  // namespace

Layout::Layout(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
// Layouts can be moved but not copied. One that was moved from holds no data, and Build,
// HasTemplate and Instantiate would dereference null, so it may only be assigned to or destroyed.
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;
Layout::~Layout() = default;

Layout Layout::Parse(std::string_view text, std::string_view origin) {
  auto data = std::make_shared<Data>();
  data->origin = origin;
  // With exceptions turned off, a syntax error yields a discarded value. The test below therefore
  // covers broken JSON and a valid document that is, say, an array with one message.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    throw std::runtime_error(std::string(origin) + ": not a JSON object");
  }
  // Both sections are optional; a file without them gives a layout that builds nothing and has no
  // templates.
  data->widgets = document.value("widgets", json::array());
  const json templates = document.value("templates", json::object());
  for (auto it = templates.begin(); it != templates.end(); ++it) data->templates[it.key()] = it.value();
  Layout layout(std::move(data));
  // Build once into a scratch root so that faults show at load, not when a template is first used.
  Panel scratch("scratch");
  layout.Build(scratch);
  // Each result is dropped at once; only a throw matters. Without this pass a misspelt field in a
  // template would go unnoticed until its first use.
  for (const auto& [name, node] : layout.data_->templates) layout.Instantiate(name, "key");
  return layout;
}

Layout Layout::Load(const std::filesystem::path& file, core::App& app) {
  return Layout(
      services::FileCacheService<Data>::Of(app.services()).Get(file, [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error(path.string() + ": cannot read");
        std::stringstream text;
        text << in.rdbuf();
        // Only the file name becomes the origin, so faults inside the layout are reported without
        // the directory; an unreadable file is reported with its whole path.
        return Parse(text.str(), path.filename().string()).data_;
      }));
}

// Adds to whatever the parent already holds, so a second call adds a second set of widgets.
void Layout::Build(Widget& parent) const {
  const Builder builder(data_->origin, "");
  for (const json& node : data_->widgets) parent.AddChild(builder.Make(node));
}

bool Layout::HasTemplate(std::string_view name) const { return data_->templates.contains(name); }

// The tree comes back without a parent and belongs to the caller. The key reaches the names at
// every depth of the template.
std::unique_ptr<Widget> Layout::Instantiate(std::string_view templateName, std::string_view key) const {
  auto it = data_->templates.find(templateName);
  if (it == data_->templates.end()) {
    throw std::runtime_error(data_->origin + ": no template '" + std::string(templateName) + "'");
  }
  return Builder(data_->origin, key).Make(it->second);
}

}  // namespace ww::ui
