// Loading a language file into the scene: text widgets, groups, dropdown options, held strings.
#include "text/localization.h"

#include "platform/codec/utf8.h"
#include "platform/core/app.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "text/dictionary/dictionary_table.h"
#include "text/interface_language.h"
#include "text/language_file.h"

namespace ww::text {
namespace {

// Picks the interface language from the stored dictionary choice, reads its file and sends each
// keyed text through the target table, which says what to change and where it lands: a widget, a
// dropdown option or the held strings. Start must have set the state and the table before
// LoadLanguage runs, since with an empty table no key has a target.
std::string Changed(const std::string& text, KeyTarget::Change change) {
  switch (change) {
    case KeyTarget::Change::Colon:
      return text + ":";
    case KeyTarget::Change::Upper:
      return codec::ToUpper(text);
    case KeyTarget::Change::None:
      break;
  }
  return text;
}

// The label a player reads on a widget: its own, or the first one inside it.
ui::Label* CaptionOf(ui::Widget& widget) {
  if (auto* label = dynamic_cast<ui::Label*>(&widget)) return label;
  // Depth first in child order, so a label nested in the first child comes before a label that is
  // the second child itself.
  for (const auto& child : widget.children()) {
    if (ui::Label* label = CaptionOf(*child)) return label;
  }
  return nullptr;
}

}  // namespace

// The numbers must stay equal to the SceneKind values, because Start casts the result to that
// type.
int SceneKindOf(std::string_view sceneName) {
  if (sceneName == "Gameplay") return 1;
  if (sceneName == "OnlineGameplay") return 2;
  return 0;
}

Localization::Localization(ui::Canvas& canvas) : canvas_(canvas) {
  languages.assign(kLanguageNames.begin(), kLanguageNames.end());
  wordlists.assign(kDictionaryNames.begin(), kDictionaryNames.end());
  // The download panel is part of every scene that has texts; binding it now fails the scene's
  // build when a layout lacks it.
  canvas_.Require<ui::Panel>("download");
  canvas_.Require<ui::Image>("downloadFill");
  canvas_.Require<ui::Label>("DownloadText");
}

const std::string& Localization::Text(std::string_view field) const {
  // The result is a reference, so the empty answer needs a string that outlives the call.
  static const std::string kEmpty;
  auto it = held_.find(field);
  return it == held_.end() ? kEmpty : it->second;
}

// On a device set to Hungarian the first call stores 27 and returns "english"; the next call finds
// 27 and returns "hungarian".
std::string Localization::ChooseLanguage() {
  auto& prefs = app().Get<services::Prefs>();
  if (prefs.HasKey("language")) return std::string(InterfaceLanguage(prefs.GetInt("language")));
  // The first loading stores what the device's language suggests and still shows English.
  prefs.SetInt("language", DictionaryForSystemLanguage(app().Get<services::Device>().SystemLanguage()));
  return "english";
}

void Localization::LoadLanguage() {
  const std::string language = ChooseLanguage();
  const auto file = app().Get<services::Storage>().Read("/Languages/" + language + ".xml");
  const auto texts = file ? ReadLanguageFile(*file) : std::nullopt;
  if (texts) {
    for (const KeyedText& text : *texts) Apply(text.key, text.text);
  } else {
    Log("language file " + language + ".xml cannot be read; the scene keeps its built-in texts");
  }
  // This comes after the texts are applied, because the target composes captions from them. It
  // also happens when the file could not be read.
  if (state == 1) {
    if (auto* target = dynamic_cast<StartUpTarget*>(app().Find("GameplayManager"))) target->SetStartUp();
  }
  // Set after a failed read too: it says that loading is over, not that it succeeded.
  loaded = true;
}

void Localization::Apply(std::string_view key, const std::string& text) {
  // The loop goes on after a match, since one key may fill several targets, each with its own
  // change. A key without targets is ignored.
  for (const KeyTarget& target : table_) {
    if (target.key != key) continue;
    const std::string value = Changed(text, target.change);
    switch (target.kind) {
      case KeyTarget::Kind::Widget:
      case KeyTarget::Kind::Group:
        ApplyToWidgets(target.field, value);
        break;
      case KeyTarget::Kind::Option:
        if (auto* dropdown = canvas_.FindAs<ui::Dropdown>(target.field)) {
          const auto index = static_cast<std::size_t>(target.option);
          // Options can arrive in any order: position 2 on an empty list grows it to three, and
          // the first two are filled when their own keys come.
          if (dropdown->options.size() <= index) dropdown->options.resize(index + 1);
          dropdown->options[index] = value;
        }
        break;
      case KeyTarget::Kind::Held:
      case KeyTarget::Kind::Title3D:
        held_[std::string(target.field)] = value;
        break;
    }
  }
}

void Localization::ApplyToWidgets(std::string_view name, const std::string& text) {
  for (ui::Widget* widget : canvas_.FindAll(name)) {
    // The input field is tested first, so that the text becomes its placeholder and the search for
    // a label inside it is not reached.
    if (auto* input = dynamic_cast<ui::InputField*>(widget)) {
      input->placeholder = text;
    } else if (ui::Label* caption = CaptionOf(*widget)) {
      caption->text = text;
    }
  }
}

void Localization::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("loaded", loaded)
      .Add("state", state)
      .Add("downloadLanguageFiles", downloadLanguageFiles)
      .Add("downloadWordlistFiles", downloadWordlistFiles)
      .Add("languages", languages)
      .Add("wordlists", wordlists);
  // Which held strings are reported depends on the scene's table; one that is still unfilled is
  // reported as empty.
  for (const KeyTarget& target : table_) {
    if (target.kind == KeyTarget::Kind::Held || target.kind == KeyTarget::Kind::Title3D) {
      fields.Add(target.field, Text(target.field));
    }
  }
}

}  // namespace ww::text
