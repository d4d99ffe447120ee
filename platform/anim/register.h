#pragma once

namespace platform {
// Registers the animation types by name (Animator, AnimationStateMachine, AnimationClip,
// HumanRig and their records); safe to call more than once.
void RegisterAnimTypes();
}  // namespace platform
