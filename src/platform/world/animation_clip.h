// Keyframed motion of nodes: a clip holds tracks of positions, rotations or scales of the nodes
// under an animator, sampled the same way for the same time on every run.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace ww::world {

enum class Channel { Position, Rotation, Scale };

struct VectorKey {
  float time = 0;
  glm::vec3 value{0, 0, 0};
};

struct RotationKey {
  float time = 0;
  glm::quat value{1, 0, 0, 0};
};

// Keys are in time order; a track holds the kind of keys its channel needs.
struct Track {
  std::string path;  // from the animator's node, as Node::Find takes it; empty for that node
  Channel channel = Channel::Position;
  std::vector<VectorKey> vectorKeys;      // Position and Scale
  std::vector<RotationKey> rotationKeys;  // Rotation
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  std::vector<Track> tracks;

  // The clip time at a time spent in a state: wrapped round when looping, else held at the end.
  float TimeAt(double stateTime) const;
};

// Linear between the keys around time, held before the first key and after the last.
glm::vec3 Sample(const std::vector<VectorKey>& keys, float time);
// The shorter way round between the keys around time, held outside them.
glm::quat Sample(const std::vector<RotationKey>& keys, float time);

// Where a node stands relative to its parent.
struct LocalPose {
  glm::vec3 position{0, 0, 0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1, 1, 1};
};

// Applies a clip's tracks at clip time to the poses of the nodes they name: target[k] is the
// pose index of track k, or −1 for a track whose node is missing; touched marks what was posed.
void ApplyClip(const AnimationClip& clip, float time, const std::vector<int>& target,
               std::vector<LocalPose>& poses, std::vector<bool>& touched);
LocalPose Blend(const LocalPose& from, const LocalPose& to, float weight);

}  // namespace ww::world
