// The state machine an animator runs, shared by every figure that moves alike: named states with
// clips, parameters (triggers, booleans, numbers), and transitions with conditions and crossfades.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/world/animation_clip.h"

namespace ww::world {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // none holds the pose
  float speed = 1;
  // A number parameter that multiplies speed (empty for none).
  std::string speedParameter;
};

enum class ParameterType { Trigger, Bool, Float };

// A parameter and its value: 0 or 1 for triggers and booleans.
struct Parameter {
  std::string name;
  ParameterType type = ParameterType::Bool;
  float value = 0;
};

// If: a trigger is set or a boolean true. IfNot: a boolean false. Greater, Less: a number
// against the threshold.
enum class Test { If, IfNot, Greater, Less };

struct Condition {
  std::string parameter;
  Test test = Test::If;
  float threshold = 0;
};

struct Transition {
  std::string from;  // empty: from any state other than to
  std::string to;
  std::vector<Condition> conditions;  // all must hold
  float duration = 0.25f;             // crossfade, seconds of the animator's time
  // When set, the transition waits until the state has played this share of its clip (1 = once).
  std::optional<float> exitTime;
};

struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<Parameter> parameters;  // with their starting values
  std::vector<Transition> transitions;
  std::string defaultState;

  // The state's index, or −1.
  int StateIndex(std::string_view name) const;
};

}  // namespace ww::world
