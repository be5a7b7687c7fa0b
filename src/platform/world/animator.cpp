// The animator's states, transitions, crossfades and poses.
#include "platform/world/animator.h"

#include <algorithm>

#include "platform/world/node.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {

// Returns the first state of that name, or -1, which callers must test before indexing states.
int AnimatorController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Parameter* AnimatorParameters::Find(std::string_view name) {
  auto it = std::find_if(values.begin(), values.end(), [name](const Parameter& p) { return p.name == name; });
  return it == values.end() ? nullptr : &*it;
}

const Parameter* AnimatorParameters::Find(std::string_view name) const {
  // Shares the lookup with the other overload; the cast is harmless because that one modifies
  // nothing itself.
  return const_cast<AnimatorParameters*>(this)->Find(name);
}

void AnimatorParameters::Reflect(core::Fields& fields) const {
  for (const Parameter& parameter : values) {
    if (parameter.type == ParameterType::Float) {
      fields.Add(parameter.name, Tidy(parameter.value));
    } else {
      fields.Add(parameter.name, parameter.value != 0);
    }
  }
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
  // The animator works on its own copy, so setting a parameter leaves the shared controller's
  // defaults alone. An unknown default state leaves current_.state at -1: nothing is posed until
  // Play, CrossFade or a transition from any state enters one.
  parameters_.values = controller_->parameters;
  current_.state = controller_->StateIndex(controller_->defaultState);
}

void Animator::Join(World& world) { world.Enlist(*this); }

void Animator::Report(const std::string& what) const {
  world().Log("animator " + node().name() + ": " + what);
}

// Cuts to the state at time 0 and drops a running fade. An unknown name is logged and what was
// playing goes on.
void Animator::Play(std::string_view state) {
  const int index = controller_->StateIndex(state);
  if (index < 0) return Report("no state " + std::string(state));
  current_ = {index, 0};
  fading_ = false;
}

void Animator::CrossFade(std::string_view state, float seconds) {
  const int index = controller_->StateIndex(state);
  if (index < 0) return Report("no state " + std::string(state));
  Enter(index, seconds);
}

void Animator::Set(std::string_view name, ParameterType type, float value) {
  Parameter* parameter = parameters_.Find(name);
  // The type must match as well as the name, so a float cannot be written into a trigger by
  // mistake; the call is logged and changes nothing.
  if (!parameter || parameter->type != type) return Report("no such parameter " + std::string(name));
  parameter->value = value;
}

bool Animator::GetBool(std::string_view name) const {
  const Parameter* parameter = parameters_.Find(name);
  return parameter && parameter->value != 0;
}

float Animator::GetFloat(std::string_view name) const {
  const Parameter* parameter = parameters_.Find(name);
  return parameter ? parameter->value : 0;
}

std::string_view Animator::state() const {
  // During a fade this names the state being entered, while NormalizedTime still measures the one
  // being left.
  const int index = fading_ ? next_.state : current_.state;
  return index < 0 ? std::string_view() : controller_->states[static_cast<std::size_t>(index)].name;
}

float Animator::NormalizedTime() const {
  if (current_.state < 0) return 0;
  const auto& clip = controller_->states[static_cast<std::size_t>(current_.state)].clip;
  // Not wrapped for looping clips: 3 seconds into a 2-second clip gives 1.5. A state without a
  // clip counts as finished, so an exit time of 1 or less is met at once.
  return clip && clip->length > 0 ? static_cast<float>(current_.time / clip->length) : 1;
}

float Animator::StateSpeed(int state) const {
  if (state < 0) return 0;
  const AnimatorState& entry = controller_->states[static_cast<std::size_t>(state)];
  // The parameter multiplies the state's own speed; a name that matches no parameter reads as 0
  // and stops the state.
  return entry.speed * (entry.speedParameter.empty() ? 1 : GetFloat(entry.speedParameter));
}

void Animator::Enter(int state, float seconds) {
  // A fade of no length becomes a cut, which also keeps fadeLength_ above 0 for the division in
  // Pose.
  if (seconds <= 0) {
    current_ = {state, 0};
    fading_ = false;
    return;
  }
  // During a fade, a CrossFade replaces the incoming state and starts the weight again from 0;
  // current_ remains the one faded from.
  next_ = {state, 0};
  fade_ = 0;
  fadeLength_ = seconds;
  fading_ = true;
}

// The order matters: binding first gives Pose its targets, then times move on, a finished fade
// settles, a transition may start, and the result is posed. A transition taken here therefore
// shows its first pose in the same call.
void Animator::Advance(double seconds) {
  if (!bound_) Bind();
  const double step = seconds * speed;
  current_.time += step * StateSpeed(current_.state);
  if (fading_) {
    next_.time += step * StateSpeed(next_.state);
    // The fade runs on the animator's scaled time, so speed 0 freezes it too. With a length of
    // 0.25 and steps of 0.1, the weights are 0.4 and 0.8, and the third step ends the fade.
    fade_ += step;
    if (fade_ >= fadeLength_) {
      // The incoming state keeps the time it gathered during the fade, so its motion does not
      // restart.
      current_ = next_;
      fading_ = false;
    }
  }
  // No transition is looked for during a fade; triggers set meanwhile stay set until it ends.
  if (!fading_) TakeTransition();
  Pose();
}

// Transitions from any state come first, then those from the current one; the first that holds
// is taken, and the triggers it tested are used up.
void Animator::TakeTransition() {
  const std::string_view current = state();
  for (int pass = 0; pass < 2; ++pass) {
    for (const Transition& transition : controller_->transitions) {
      const bool fromAny = transition.from.empty();
      // A transition from any state is skipped when it leads to the current state, or a condition
      // that stays true would restart that state on every step.
      if (pass == 0 ? !fromAny || transition.to == current : fromAny || transition.from != current) continue;
      if (!Holds(transition)) continue;
      const int target = controller_->StateIndex(transition.to);
      if (target < 0) {
        Report("no state " + transition.to);
        // The search goes on with the triggers untouched, since they are cleared only for the
        // transition actually taken.
        continue;
      }
      for (const Condition& condition : transition.conditions) {
        Parameter* parameter = parameters_.Find(condition.parameter);
        if (parameter && parameter->type == ParameterType::Trigger) parameter->value = 0;
      }
      return Enter(target, transition.duration);
    }
  }
}

bool Animator::Holds(const Transition& transition) const {
  // With an exit time of 0.9, a 2-second clip at normal speed lets the transition through from 1.8
  // seconds on.
  if (transition.exitTime && NormalizedTime() < *transition.exitTime) return false;
  // all_of is true for an empty list, so a transition without conditions depends on its exit time
  // alone, or holds at once without one.
  return std::all_of(transition.conditions.begin(), transition.conditions.end(), [this](const Condition& c) {
    const Parameter* parameter = parameters_.Find(c.parameter);
    // An unknown parameter fails every test, IfNot included.
    if (!parameter) return false;
    switch (c.test) {
      case Test::If:
        return parameter->value != 0;
      case Test::IfNot:
        return parameter->value == 0;
      case Test::Greater:
        return parameter->value > c.threshold;
      case Test::Less:
        return parameter->value < c.threshold;
    }
    return false;
  });
}

// Finds the nodes the clips move, once, and keeps their poses of then for what a clip leaves out.
void Animator::Bind() {
  bound_ = true;
  std::vector<std::string> paths;
  for (const AnimatorState& state : controller_->states) {
    // Adds an entry even for a state without a clip, so that trackTargets_ can be indexed by
    // state, and each entry by track as ApplyClip expects.
    std::vector<int>& targets = trackTargets_.emplace_back();
    if (!state.clip) continue;
    for (const Track& track : state.clip->tracks) targets.push_back(TargetFor(track.path, paths));
  }
}

// Gives each distinct path one slot, shared by all states, at the same index in paths, targets_
// and rest_. A fade can then blend two clips slot by slot.
int Animator::TargetFor(const std::string& path, std::vector<std::string>& paths) {
  const auto index = static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
  if (index == paths.size()) {
    paths.push_back(path);
    Node* found = path.empty() ? &node() : node().Find(path);
    if (!found) Report("no node " + path);
    // A missing node takes a slot as well: the three lists stay in step, and it is reported once
    // however many tracks name it. Tracks get -1 for it.
    targets_.push_back(found);
    rest_.push_back(found ? LocalPose{found->localPosition, found->localRotation, found->localScale}
                          : LocalPose{});
  }
  return targets_[index] ? static_cast<int>(index) : -1;
}

void Animator::Pose() {
  auto sample = [this](const Playing& playing, std::vector<LocalPose>& poses, std::vector<bool>& touched) {
    if (playing.state < 0) return;
    const auto& clip = controller_->states[static_cast<std::size_t>(playing.state)].clip;
    if (clip)
      ApplyClip(*clip, clip->TimeAt(playing.time), trackTargets_[static_cast<std::size_t>(playing.state)],
                poses, touched);
  };
  // Starting from the rest poses means that a channel the clip does not animate returns to its
  // rest value instead of keeping the last state's.
  std::vector<LocalPose> poses = rest_;
  std::vector<bool> touched(rest_.size(), false);
  sample(current_, poses, touched);
  if (fading_) {
    std::vector<LocalPose> into = rest_;
    // Both samples mark the same touched list, so a node moved by only one of the states blends
    // with its rest pose. If the old state puts x at 4 and rest is 0, weight 0.25 gives 3.
    sample(next_, into, touched);
    // The clamp matters when speed is negative, which drives fade_ below 0.
    const auto weight = static_cast<float>(std::clamp(fade_ / fadeLength_, 0.0, 1.0));
    for (std::size_t i = 0; i < poses.size(); ++i) poses[i] = Blend(poses[i], into[i], weight);
  }
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    // Nodes that no playing clip names are not written, so other code may move them.
    if (!touched[i] || !targets_[i]) continue;
    targets_[i]->localPosition = poses[i].position;
    targets_[i]->localRotation = poses[i].rotation;
    targets_[i]->localScale = poses[i].scale;
  }
}

void Animator::ReflectOwn(core::Fields& fields) const {
  fields.Add("state", state()).Add("speed", Tidy(speed)).Add("parameters", parameters_);
}

}  // namespace ww::world
