/*
 * Converts between humanoid bone ids and names through one fixed table in which the position is
 * the id. Inserting or reordering entries therefore changes the meaning of ids already in use.
 * Both directions report a miss by value instead of throwing: an empty name or -1.
 */
#include "platform/anim/human_bone.h"

#include <array>

namespace platform {

namespace {
// Built on the first call and kept. A list shorter than kHumanBoneCount would still compile and
// leave empty names at the end.
const std::array<std::string, kHumanBoneCount>& Names() {
  static const std::array<std::string, kHumanBoneCount> names = {
      "Hips",
      "LeftUpperLeg",
      "RightUpperLeg",
      "LeftLowerLeg",
      "RightLowerLeg",
      "LeftFoot",
      "RightFoot",
      "Spine",
      "Chest",
      "Neck",
      "Head",
      "LeftShoulder",
      "RightShoulder",
      "LeftUpperArm",
      "RightUpperArm",
      "LeftLowerArm",
      "RightLowerArm",
      "LeftHand",
      "RightHand",
      "LeftToes",
      "RightToes",
      "LeftEye",
      "RightEye",
      "Jaw",
      "LeftThumbProximal",
      "LeftThumbIntermediate",
      "LeftThumbDistal",
      "LeftIndexProximal",
      "LeftIndexIntermediate",
      "LeftIndexDistal",
      "LeftMiddleProximal",
      "LeftMiddleIntermediate",
      "LeftMiddleDistal",
      "LeftRingProximal",
      "LeftRingIntermediate",
      "LeftRingDistal",
      "LeftLittleProximal",
      "LeftLittleIntermediate",
      "LeftLittleDistal",
      "RightThumbProximal",
      "RightThumbIntermediate",
      "RightThumbDistal",
      "RightIndexProximal",
      "RightIndexIntermediate",
      "RightIndexDistal",
      "RightMiddleProximal",
      "RightMiddleIntermediate",
      "RightMiddleDistal",
      "RightRingProximal",
      "RightRingIntermediate",
      "RightRingDistal",
      "RightLittleProximal",
      "RightLittleIntermediate",
      "RightLittleDistal",
      "UpperChest",
  };
  return names;
}
}  // namespace

// Id 5 gives "LeftFoot". The reference stays valid after the call, as both the table and `none`
// are static.
const std::string& HumanBoneName(int id) {
  static const std::string none;
  if (id < 0 || id >= kHumanBoneCount) return none;
  return Names()[static_cast<size_t>(id)];
}

// The match is exact, including case: "Hips" gives 0 and "hips" gives -1.
int HumanBoneFromName(const std::string& name) {
  const auto& n = Names();
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

}  // namespace platform
