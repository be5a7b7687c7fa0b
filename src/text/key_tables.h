// The key tables of the language files: for each scene kind, the fields every key fills.
#pragma once

#include <span>
#include <string_view>

namespace ww::text {

enum class SceneKind { kMainMenu = 0, kLocalGame = 1, kOnlineGame = 2 };

struct KeyTarget {
  enum class Kind {
    Widget,   // a text widget: a label, a button caption, an input field's placeholder
    Group,    // every widget of that name (the same button on several panels)
    Option,   // one option of a dropdown
    Held,     // a held string that code composes into messages later
    Title3D,  // the main menu's 3D title text, held until the scenery shows it
  };
  enum class Change { None, Colon, Upper };

  SceneKind scene;
  std::string_view key;
  Kind kind;
  std::string_view field;  // widget, group, dropdown or held-string name
  int option;              // the option's position, for Kind::Option
  Change change;
};

// Every target of every key, in the order a key fills them, grouped by scene kind.
std::span<const KeyTarget> KeyTargets();
// The targets of one scene kind.
std::span<const KeyTarget> KeyTargets(SceneKind scene);

}  // namespace ww::text
