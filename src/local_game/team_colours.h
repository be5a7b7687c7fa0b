// The WILD teams' colours on the local game's screens: the role word, the team label, the colour's
// name and the colour tag of labels.
#pragma once

#include <string_view>

#include "platform/ui/geometry.h"

namespace ww::local_game {

// The colour of a WILD role word and of its team label, for teams 1 to 6.
ui::Color TeamWordColour(int team);
ui::Color TeamLabelColour(int team);
// The held string naming a team's colour ("redString", ...).
std::string_view TeamColourString(int team);
// The name of a WILD team's colour in the colour tags of labels ("red", ...), for teams 1 to 6.
std::string_view TeamTagColour(int team);

}  // namespace ww::local_game
