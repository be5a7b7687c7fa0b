// Sampling keyframe tracks.
#include "platform/world/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace ww::world {
namespace {

// The keys either side of a time and how far the time lies from the first to the second; to is
// null where the time is held at from.
template <class Key>
struct Span {
  // Both pointers lead into the key vector, so a Span must not outlive it.
  const Key* from = nullptr;
  const Key* to = nullptr;
  float weight = 0;
};

// The keys must be in time order and not empty: the search is binary, and front() has no meaning
// on an empty vector. Both Sample functions test for that first.
template <class Key>
Span<Key> Around(const std::vector<Key>& keys, float time) {
  // Finds the first key strictly later than time. With keys at 1, 2 and 4, time 2.5 lies between 2
  // and 4 with weight 0.25; time 2 gives the key at 2 with weight 0.
  auto after =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& key) { return t < key.time; });
  if (after == keys.begin()) return {&keys.front()};
  if (after == keys.end()) return {&keys.back()};
  const Key& before = *(after - 1);
  const float length = after->time - before.time;
  return {&before, &*after, length > 0 ? (time - before.time) / length : 1};
}

}  // namespace

float AnimationClip::TimeAt(double stateTime) const {
  // Also keeps a zero length away from fmod, and holds a clip played backwards past its start at
  // 0.
  if (length <= 0 || stateTime <= 0) return 0;
  // A clip of length 2 at 5 seconds gives 1. At exactly 2 it wraps to 0, whereas a clip that does
  // not loop stays at 2. The remainder is taken in double so that long running times keep their
  // precision.
  if (loop) return static_cast<float>(std::fmod(stateTime, static_cast<double>(length)));
  return static_cast<float>(std::min(stateTime, static_cast<double>(length)));
}

glm::vec3 Sample(const std::vector<VectorKey>& keys, float time) {
  if (keys.empty()) return glm::vec3(0);
  const auto span = Around(keys, time);
  return span.to ? glm::mix(span.from->value, span.to->value, span.weight) : span.from->value;
}

glm::quat Sample(const std::vector<RotationKey>& keys, float time) {
  // glm's constructor takes w first, so this is the identity rotation.
  if (keys.empty()) return glm::quat(1, 0, 0, 0);
  const auto span = Around(keys, time);
  return span.to ? glm::slerp(span.from->value, span.to->value, span.weight) : span.from->value;
}

void ApplyClip(const AnimationClip& clip, float time, const std::vector<int>& target,
               std::vector<LocalPose>& poses, std::vector<bool>& touched) {
  // Writes only the channel each track names, so the other parts of a pose keep what the caller
  // put there. Every target that is not negative must be a valid index into both poses and
  // touched.
  for (std::size_t k = 0; k < clip.tracks.size() && k < target.size(); ++k) {
    if (target[k] < 0) continue;
    const Track& track = clip.tracks[k];
    LocalPose& pose = poses[static_cast<std::size_t>(target[k])];
    switch (track.channel) {
      case Channel::Position:
        // Without this test an empty track would set the position to Sample's zero default; for
        // scale, that would collapse the node.
        if (!track.vectorKeys.empty()) pose.position = Sample(track.vectorKeys, time);
        break;
      case Channel::Rotation:
        if (!track.rotationKeys.empty()) pose.rotation = Sample(track.rotationKeys, time);
        break;
      case Channel::Scale:
        if (!track.vectorKeys.empty()) pose.scale = Sample(track.vectorKeys, time);
        break;
    }
    touched[static_cast<std::size_t>(target[k])] = true;
  }
}

LocalPose Blend(const LocalPose& from, const LocalPose& to, float weight) {
  return {glm::mix(from.position, to.position, weight), glm::slerp(from.rotation, to.rotation, weight),
          glm::mix(from.scale, to.scale, weight)};
}

}  // namespace ww::world
