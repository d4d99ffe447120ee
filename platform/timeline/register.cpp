/*
 * Adds the timeline's assets, records and components to the shared TypeRegistry, each under a
 * string name.
 */
#include "platform/timeline/register.h"

#include "platform/timeline/cutscene_player.h"
#include "platform/timeline/signal_receiver.h"

namespace platform {

void RegisterTimelineTypes() {
  auto& r = TypeRegistry::get();
  r.Asset<SignalAsset>("SignalAsset");
  r.Struct<MarkerDef>("MarkerDef");
  // The registered name is not the C++ one here: MarkerTrackDef goes in as "MarkerTrack", which is
  // also the class of the built track in sequence.h.
  r.Struct<MarkerTrackDef>("MarkerTrack");
  r.Struct<TransformKey>("TransformKey");
  r.Struct<TransformTrack>("TransformTrack");
  r.Struct<ActiveRange>("ActiveRange");
  r.Struct<ActivationTrack>("ActivationTrack");
  r.Asset<CutsceneSequence>("CutsceneSequence");
  r.Struct<OperationCall>("OperationCall");
  r.Struct<SignalReactionDef>("SignalReaction");
  r.Component<SignalReceiver>("SignalReceiver");
  r.Struct<TrackBinding>("TrackBinding");
  r.Component<CutscenePlayer>("CutscenePlayer");
}

}  // namespace platform
