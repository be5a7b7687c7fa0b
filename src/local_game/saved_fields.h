// What the saved records' tables (roster/save_slot.h) do with the game: a record of the game state
// captured into its slot record, a slot record restored into the state, and the record's saved
// fields as scripts read them. Links to players are kept in a slot by the players' names.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/widget.h"
#include "roster/save_slot.h"

namespace ww::local_game {

// The players of the game by name: a link's name in a slot, and the players a name finds again.
std::string NameOf(const rules::GameState& game, rules::PlayerIndex player);
std::vector<rules::PlayerIndex> PlayersNamed(const rules::GameState& game, const std::string& name);

// How a record's interface elements are kept: each element's state into its text, and the texts
// back onto the elements.
struct SavedElements {
  const std::vector<ui::Widget*>& elements;
  void (*capture)(const ui::Widget& element, std::string& state);
  std::function<void(const std::vector<std::string>& states)> restore;
};

template <class Record, class State>
void CaptureRecord(std::span<const roster::SavedField<Record, State>> fields, const State& state,
                   Record& slot, const rules::GameState& game, const SavedElements& elements);
// A flag the slot does not hold ("True" or "False") leaves the state's as it is, and so does a name
// that finds no player; a list of numbers or names adds to the state's.
template <class Record, class State>
void RestoreRecord(std::span<const roster::SavedField<Record, State>> fields, const Record& slot,
                   State& state, const rules::GameState& game, const SavedElements& elements);
// The saved fields under the names scripts read; `link` gives the record of a linked player.
template <class Record, class State, class Link>
void ReflectRecord(core::Fields& fields, std::span<const roster::SavedField<Record, State>> table,
                   const State& state, const Link& link, const std::vector<ui::Widget*>& elements);

// The templates' work, one element at a time.
namespace saved {

template <class Member, class Record, class State>
auto& In(const roster::SavedField<Record, State>& field, Record& record) {
  return record.*std::get<Member Record::*>(field.slot);
}
template <class Member, class Record, class State>
const auto& In(const roster::SavedField<Record, State>& field, const Record& record) {
  return record.*std::get<Member Record::*>(field.slot);
}
template <class Member, class Record, class State>
auto& Of(const roster::SavedField<Record, State>& field, State& state) {
  return state.*std::get<Member State::*>(field.state);
}
template <class Member, class Record, class State>
const auto& Of(const roster::SavedField<Record, State>& field, const State& state) {
  return state.*std::get<Member State::*>(field.state);
}

}  // namespace saved

template <class Record, class State>
void CaptureRecord(std::span<const roster::SavedField<Record, State>> fields, const State& state,
                   Record& slot, const rules::GameState& game, const SavedElements& elements) {
  using roster::SavedKind;
  using namespace saved;
  for (const auto& field : fields) {
    switch (field.kind) {
      case SavedKind::Text:
        In<std::string>(field, slot) = Of<std::string>(field, state);
        break;
      case SavedKind::Number:
        In<int>(field, slot) = Of<int>(field, state);
        break;
      case SavedKind::Flag:
        In<roster::SlotFlag>(field, slot) = Of<bool>(field, state);
        break;
      case SavedKind::Derived:
        In<roster::SlotFlag>(field, slot) = (state.*std::get<bool (State::*)() const>(field.state))();
        break;
      case SavedKind::Numbers:
        In<std::vector<int>>(field, slot) = Of<std::vector<int>>(field, state);
        break;
      case SavedKind::Name:
        In<std::string>(field, slot) = NameOf(game, Of<int>(field, state));
        break;
      case SavedKind::Names: {
        // Assignments into the lists a capture before left, so that their strings keep their storage.
        auto& names = In<std::vector<std::string>>(field, slot);
        const auto& players = Of<std::vector<int>>(field, state);
        names.resize(players.size());
        for (std::size_t i = 0; i < players.size(); ++i) names[i] = NameOf(game, players[i]);
        break;
      }
      case SavedKind::States: {
        auto& states = In<std::vector<std::string>>(field, slot);
        states.resize(elements.elements.size());
        for (std::size_t i = 0; i < states.size(); ++i) elements.capture(*elements.elements[i], states[i]);
        break;
      }
    }
  }
}

template <class Record, class State>
void RestoreRecord(std::span<const roster::SavedField<Record, State>> fields, const Record& slot,
                   State& state, const rules::GameState& game, const SavedElements& elements) {
  using roster::SavedKind;
  using namespace saved;
  for (const auto& field : fields) {
    if (!field.restored) continue;
    switch (field.kind) {
      case SavedKind::Text:
        Of<std::string>(field, state) = In<std::string>(field, slot);
        break;
      case SavedKind::Number:
        Of<int>(field, state) = In<int>(field, slot);
        break;
      case SavedKind::Flag:
        if (const auto& flag = In<roster::SlotFlag>(field, slot)) Of<bool>(field, state) = *flag;
        break;
      case SavedKind::Derived:
        break;
      case SavedKind::Numbers: {
        auto& numbers = Of<std::vector<int>>(field, state);
        const auto& kept = In<std::vector<int>>(field, slot);
        numbers.insert(numbers.end(), kept.begin(), kept.end());
        break;
      }
      case SavedKind::Name:
        if (const auto named = PlayersNamed(game, In<std::string>(field, slot)); !named.empty())
          Of<int>(field, state) = named.front();
        break;
      case SavedKind::Names:
        for (const std::string& name : In<std::vector<std::string>>(field, slot)) {
          for (rules::PlayerIndex player : PlayersNamed(game, name))
            Of<std::vector<int>>(field, state).push_back(player);
        }
        break;
      case SavedKind::States:
        elements.restore(In<std::vector<std::string>>(field, slot));
        break;
    }
  }
}

template <class Record, class State, class Link>
void ReflectRecord(core::Fields& fields, std::span<const roster::SavedField<Record, State>> table,
                   const State& state, const Link& link, const std::vector<ui::Widget*>& elements) {
  using roster::SavedKind;
  using namespace saved;
  for (const auto& field : table) {
    switch (field.kind) {
      case SavedKind::Text:
        fields.Add(field.field, Of<std::string>(field, state));
        break;
      case SavedKind::Number:
        fields.Add(field.field, Of<int>(field, state));
        break;
      case SavedKind::Flag:
        fields.Add(field.field, Of<bool>(field, state));
        break;
      case SavedKind::Derived:
        fields.Add(field.field, (state.*std::get<bool (State::*)() const>(field.state))());
        break;
      case SavedKind::Numbers:
        fields.Add(field.field, Of<std::vector<int>>(field, state));
        break;
      case SavedKind::Name:
        fields.Add(field.field, link(Of<int>(field, state)));
        break;
      case SavedKind::Names: {
        std::vector<decltype(link(0))> links;
        for (rules::PlayerIndex player : Of<std::vector<int>>(field, state)) links.push_back(link(player));
        fields.Add(field.field, links);
        break;
      }
      case SavedKind::States:
        fields.Add(field.field, elements);
        break;
    }
  }
}

}  // namespace ww::local_game
