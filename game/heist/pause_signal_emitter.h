#pragma once
#include "platform/timeline/sequence.h"

namespace game::heist {

// A pause point on a cut-scene's marker track (the leave cut-scene has one). Until the pause
// manager reads them it is an ordinary signal marker.
class PauseSignalEmitter : public platform::SignalMarker {};

}  // namespace game::heist
