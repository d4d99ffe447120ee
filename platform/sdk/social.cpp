/*
 * Logs the social calls and plays out a delayed initialisation. Init queues its callback with the
 * current frame number and sees that a pump object exists; that object's Update calls PumpFrame,
 * which runs the callbacks that are due. All state sits in one static State, which Reset puts back
 * to its defaults.
 */
#include "platform/sdk/social.h"

#include <fmt/format.h>

#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/world.h"

namespace platform::sdk {

namespace {
struct Pending {
  int64_t frame;
  std::function<void()> done;
};
struct State {
  bool initialized = false;
  bool advertiserId = false;
  std::vector<Pending> pending;
  Ref<SceneObject> pump;
};
State& S() {
  static State s;
  return s;
}

// Lives on a hidden object kept across scene loads, so completions arrive whatever scene runs.
class SocialFramePump : public Component {
 public:
  void Update() override { Social::PumpFrame(); }
};
}  // namespace

bool Social::IsInitialized() { return S().initialized; }

void Social::Init(std::function<void()> onInitComplete) {
  Log::Info("Social: Init");
  World* world = World::currentOrNull();
  // Without a world nothing would call PumpFrame, so the callback must run here or it would wait
  // forever.
  if (!world) {
    S().initialized = true;
    if (onInitComplete) onInitComplete();
    return;
  }
  if (!S().pump) {
    SceneObject* o = world->CreateObject("SocialSdk");
    o->AddComponent<SocialFramePump>();
    world->KeepAcrossLoads(o);
    S().pump = Ref<SceneObject>(o);
  }
  // PumpFrame wants a strictly later frame: an Init in frame 120 completes in frame 121 at the
  // earliest, even if the pump still updates in 120.
  S().pending.push_back({Time::frameCount(), std::move(onInitComplete)});
}

void Social::PumpFrame() {
  auto& s = S();
  // Due entries leave the queue before any callback runs: a callback may call Init again, and its
  // push_back would invalidate iterators into `pending`.
  std::vector<Pending> due;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (it->frame < Time::frameCount()) {
      due.push_back(std::move(*it));
      it = s.pending.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : due) {
    // Set before the callback, so that IsInitialized is already true inside it.
    s.initialized = true;
    Log::Info("Social: initialised");
    if (p.done) p.done();
  }
}

void Social::ActivateApp() { Log::Info("Social: ActivateApp"); }

void Social::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                         const std::map<std::string, std::string>& parameters) {
  std::string line = "Social: LogAppEvent " + eventName;
  if (valueToSum) line += fmt::format(", valueToSum: {}", *valueToSum);
  for (auto& [k, v] : parameters) line += ", " + k + ": " + v;
  Log::Info(line);
}

void Social::SetAdvertiserIdCollection(bool enabled) {
  S().advertiserId = enabled;
  Log::Info(std::string("Social: SetAdvertiserIdCollection ") + (enabled ? "true" : "false"));
}

bool Social::advertiserIdCollection() { return S().advertiserId; }

// Callbacks still waiting are dropped without being called.
void Social::Reset() {
  auto& s = S();
  if (SceneObject* o = s.pump.get()) {
    if (World* w = o->world()) w->DestroyImmediate(o);
  }
  s = State{};
}

}  // namespace platform::sdk
