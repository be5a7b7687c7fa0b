// The keys of the language files, one table per scene kind, in the order the text table applies them.
#pragma once

#include <span>
#include <string_view>

namespace ww::text {

// Keys the main menu (scene kind 0) reads from a language file.
std::span<const std::string_view> MainMenuKeys();
// Keys the local game (scene kind 1) reads from a language file.
std::span<const std::string_view> LocalGameKeys();
// Keys the online game (scene kind 2) reads from a language file.
std::span<const std::string_view> OnlineGameKeys();

}  // namespace ww::text
