// The dictionary as the rules draw from it: each entry upper-cased, and empty where it holds no
// letter or digit, so that the draws' indices stay those of the file.
#pragma once

#include <string>
#include <vector>

namespace ww::local_game {

std::vector<std::string> DrawableWords(const std::vector<std::string>& entries);

}  // namespace ww::local_game
