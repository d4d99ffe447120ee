#pragma once

namespace platform {
// Registers the cut-scene types by name (CutscenePlayer, SignalReceiver, CutsceneSequence,
// SignalAsset and their records); safe to call more than once.
void RegisterTimelineTypes();
}  // namespace platform
