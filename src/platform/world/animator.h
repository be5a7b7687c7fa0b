// Runs an animator controller on a node: the current state and its time, crossfades, parameters,
// and the poses of the nodes its clips move. Stepped by the world in game time times speed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/world/animator_controller.h"
#include "platform/world/component.h"

namespace ww::world {

// The parameter values of one animator, shown to scripts by name.
class AnimatorParameters : public core::Reflectable {
 public:
  std::vector<Parameter> values;

  Parameter* Find(std::string_view name);
  const Parameter* Find(std::string_view name) const;
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return "parameters"; }
};

class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Multiplies the time of states and crossfades; 0 holds the pose.
  float speed = 1;

  // Enters the state at once, from its start; an unknown state is logged and changes nothing.
  void Play(std::string_view state);
  void CrossFade(std::string_view state, float seconds);

  void SetTrigger(std::string_view name) { Set(name, ParameterType::Trigger, 1); }
  void ResetTrigger(std::string_view name) { Set(name, ParameterType::Trigger, 0); }
  void SetBool(std::string_view name, bool value) { Set(name, ParameterType::Bool, value ? 1.0f : 0.0f); }
  void SetFloat(std::string_view name, float value) { Set(name, ParameterType::Float, value); }
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  const AnimatorParameters& parameters() const { return parameters_; }

  // The state playing, or the one a crossfade goes to; empty before any.
  std::string_view state() const;
  bool InTransition() const { return fading_; }
  // Time in the current state over its clip's length (past 1 once a looping clip has come round).
  float NormalizedTime() const;

  // Moves on by seconds of game time and poses the nodes.
  void Advance(double seconds);

  // state, speed, parameters.
  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;

 private:
  struct Playing {
    int state = -1;
    double time = 0;
  };

  void Set(std::string_view name, ParameterType type, float value);
  void Enter(int state, float seconds);
  void TakeTransition();
  bool Holds(const Transition& transition) const;
  float StateSpeed(int state) const;
  void Bind();
  // The pose index of the node at path, bound on first sight (paths lists those bound so far);
  // −1 for a path that leads nowhere.
  int TargetFor(const std::string& path, std::vector<std::string>& paths);
  void Pose();
  void Report(const std::string& what) const;

  std::shared_ptr<const AnimatorController> controller_;
  AnimatorParameters parameters_;
  Playing current_;
  Playing next_;
  bool fading_ = false;
  double fade_ = 0;
  double fadeLength_ = 0;
  bool bound_ = false;
  std::vector<Node*> targets_;
  std::vector<LocalPose> rest_;
  std::vector<std::vector<int>> trackTargets_;  // per state, per track of its clip
};

}  // namespace ww::world
