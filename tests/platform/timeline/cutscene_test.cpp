/*
 * Drives the cutscene player through marker signals, pauses, root duration changes and object
 * tracks. A marker sends its signal to the receiver on the player's object, whose reactions may
 * call back into the player, most often to pause it. The fixture owns signals and sequences and
 * offers helpers that are used in a fixed order: signal, sequence, player, reaction. Time moves
 * either through the test world or by calling Advance directly when a test needs an exact frame
 * length. The last tests load the same structures from JSON assets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/timeline/cutscene_player.h"
#include "platform/timeline/register.h"
#include "platform/timeline/signal_receiver.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// Keeps the root duration ending at the next marker ahead, as the game's pause markers do.
class NextMarkerEnd : public Component {
 public:
  CutscenePlayer* player = nullptr;
  void Hook(CutscenePlayer* p) {
    player = p;
    // Resume also raises OnStarted, so the end is recomputed after Play, PlayFrom, Resume and
    // Pause.
    p->OnStarted.Add(this, &NextMarkerEnd::Update_);
    p->OnPaused.Add(this, &NextMarkerEnd::Update_);
  }
  void Update_() {
    double d = player->duration();
    // Takes the first marker strictly after the play head, which relies on the markers being in
    // time order. Strictness matters during a pause: at 1.0 with markers at 1.0 and 2.5 it must
    // pick 2.5. With no marker ahead the full duration stays.
    for (const auto& m : player->sequence()->markerTrack()->markers)
      if (m->time > player->time()) {
        d = m->time;
        break;
      }
    player->SetRootDuration(d);
    ends.push_back(d);
  }
  // One entry per notification, so a test can check both the values and how often they were
  // recomputed.
  std::vector<double> ends;
};

class Cutscene : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTimelineTypes(); }

  SignalAsset* Signal() {
    // Held by pointer, so addresses already handed out stay valid when the vector grows.
    signals_.push_back(std::make_unique<SignalAsset>());
    return signals_.back().get();
  }
  // A 4 s sequence with markers at the given times, all sending `signal`.
  CutsceneSequence* Sequence(const std::vector<double>& times, SignalAsset* signal, double duration = 4) {
    auto s = std::make_unique<CutsceneSequence>();
    s->_duration = duration;
    MarkerTrackDef track;
    for (double t : times) {
      MarkerDef m;
      m._time = t;
      m._signal = Ref<SignalAsset>(signal);
      track._markers.push_back(m);
    }
    // The track is copied into the sequence, so its markers must be complete by now. Build comes
    // last because it turns these definitions into the runtime tracks the player reads.
    s->_markerTracks.push_back(track);
    s->Build();
    sequences_.push_back(std::move(s));
    return sequences_.back().get();
  }
  CutscenePlayer* Player(CutsceneSequence* s) {
    SceneObject* o = tw.Create("Director");
    auto* p = o->AddComponent<CutscenePlayer>();
    p->setAsset(s);
    return p;
  }
  // The receiver reaction pauses the player at every marker of `signal`.
  SignalReceiver* PauseOn(CutscenePlayer* p, SignalAsset* signal) {
    // The receiver sits on the same object as the player. The returned pointer lets a test add
    // further callbacks to the same reaction.
    auto* r = p->sceneObject()->AddComponent<SignalReceiver>();
    r->AddReaction(signal).callbacks.Add(p, &CutscenePlayer::Pause);
    return r;
  }

  testkit::TestWorld tw{0.1f};
  std::vector<std::unique_ptr<SignalAsset>> signals_;
  // Members are destroyed in reverse order, so the sequences go before the signals their markers
  // refer to.
  std::vector<std::unique_ptr<CutsceneSequence>> sequences_;
};

TEST_F(Cutscene, PausesAtEachOfTwoMarkersAndResumesToTheEnd) {
  SignalAsset* pause = Signal();
  CutscenePlayer* p = Player(Sequence({1.0, 2.5}, pause));
  PauseOn(p, pause);
  auto* ends = p->sceneObject()->AddComponent<NextMarkerEnd>();
  // Hooked before Play, otherwise the first notification would be missed and the root would not
  // end at 1.0.
  ends->Hook(p);
  int started = 0, paused = 0, stopped = 0;
  p->OnStarted.Add([&] { ++started; });
  p->OnPaused.Add([&] { ++paused; });
  p->OnStopped.Add([&] { ++stopped; });

  p->Play();
  EXPECT_DOUBLE_EQ(p->duration(), 4.0);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 1.0);
  tw.StepSeconds(1.5f);
  // The marker and the root end are both at 1.0. The marker's pause has to take effect before the
  // end is judged, and it also moves the end to 2.5, so the result is Paused and not Stopped.
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 1.0);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 2.5);  // moved on by the pause notification
  tw.Step(10);
  EXPECT_DOUBLE_EQ(p->time(), 1.0);  // stays paused

  p->Resume();
  tw.StepSeconds(2.f);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 2.5);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 4.0);

  p->Resume();
  tw.StepSeconds(2.f);
  EXPECT_EQ(p->state(), CutsceneState::Stopped);
  EXPECT_DOUBLE_EQ(p->time(), 4.0);
  // One start from Play and two from Resume.
  EXPECT_EQ(started, 3);
  EXPECT_EQ(paused, 2);
  EXPECT_EQ(stopped, 1);
  // In order: Play at 0 gives 1.0, the pause at 1.0 gives 2.5, Resume gives 2.5 again, the pause
  // at 2.5 gives 4.0, and the last Resume gives 4.0.
  EXPECT_EQ(ends->ends, (std::vector<double>{1.0, 2.5, 2.5, 4.0, 4.0}));
}

TEST_F(Cutscene, StartingAfterTheLastMarkerPlaysToTheFullDuration) {
  SignalAsset* pause = Signal();
  CutscenePlayer* p = Player(Sequence({1.0, 2.5}, pause));
  PauseOn(p, pause);
  auto* ends = p->sceneObject()->AddComponent<NextMarkerEnd>();
  ends->Hook(p);
  p->PlayFrom(3.0);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 4.0);
  // Starting again while already playing must notify again, or the end would remain at 4.0 from
  // the call before.
  p->PlayFrom(2.0);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 2.5);
  // The frame would run from 2.0 to 3.0, but the marker at 2.5 holds it.
  p->Advance(1.0);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 2.5);
}

TEST_F(Cutscene, ReachingTheRootDurationStopsPlaybackThere) {
  struct Case {
    const char* what;
    double root;
    float seconds;
    CutsceneState state;
    double time;
  };
  const Case cases[] = {
      {"full length", -1, 5.f, CutsceneState::Stopped, 4.0},
      {"shortened", 1.5, 3.f, CutsceneState::Stopped, 1.5},
      {"not there yet", 3.0, 1.f, CutsceneState::Playing, 1.0},
      {"moved behind the play head", 0.0, 0.5f, CutsceneState::Stopped, 0.0},
  };
  for (const auto& c : cases) {
    CutscenePlayer* p = Player(Sequence({}, nullptr));
    p->Play();
    // A negative root in the table means the end is left as Play set it. The others are applied
    // after Play, while the player is already running.
    if (c.root >= 0) p->SetRootDuration(c.root);
    tw.StepSeconds(c.seconds);
    EXPECT_EQ(p->state(), c.state) << c.what;
    // The case that is still playing has a time summed from world steps, so it is compared with a
    // tolerance.
    EXPECT_NEAR(p->time(), c.time, 1e-6) << c.what;
  }
}

TEST_F(Cutscene, MarkersReachTheReceiverOnceInTimeOrderEvenWhenAFrameStepsOverThem) {
  struct Case {
    const char* what;
    std::vector<double> markers;
    double step;
    int steps;
    std::vector<double> expected;
  };
  // The number of steps takes playback past the last marker in each row. In the last row six steps
  // of 1.0 go beyond the 4 s end, which shows that the end marker is not sent twice.
  const Case cases[] = {
      {"small steps", {0.5, 1.2}, 0.1, 20, {0.5, 1.2}},
      {"one step over both", {0.5, 1.2}, 1.5, 1, {0.5, 1.2}},
      {"listed out of order", {2.0, 0.5}, 0.25, 12, {0.5, 2.0}},
      {"at the very start", {0.0}, 0.1, 3, {0.0}},
      {"at the very end", {4.0}, 1.0, 6, {4.0}},
  };
  for (const auto& c : cases) {
    SignalAsset* s = Signal();
    CutscenePlayer* p = Player(Sequence(c.markers, s));
    auto* r = p->sceneObject()->AddComponent<SignalReceiver>();
    std::vector<double> seen;
    // Records the player's time inside the reaction. With one step of 1.5 the values must still be
    // 0.5 and 1.2, so the play head has to stand at the marker, not at the frame's end, when the
    // signal arrives.
    r->AddReaction(s).callbacks.Add([&seen, p] { seen.push_back(p->time()); });
    p->Play();
    for (int i = 0; i < c.steps; ++i) p->Advance(c.step);
    EXPECT_EQ(seen, c.expected) << c.what;
  }
}

TEST_F(Cutscene, TwoMarkersAtOneTimeBothArriveAndPlaybackHoldsThere) {
  SignalAsset* pause = Signal();
  CutscenePlayer* p = Player(Sequence({1.0, 1.0, 3.0}, pause));
  SignalReceiver* r = PauseOn(p, pause);
  int calls = 0;
  // Added to the reaction PauseOn made, since a second reaction for the same signal is refused.
  // The count reaches 2 only if the first marker's pause does not swallow the other one at 1.0.
  r->GetReaction(pause)->callbacks.Add([&] { ++calls; });
  p->Play();
  p->Advance(2.0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 1.0);
  p->Resume();
  p->Advance(0.5);
  EXPECT_EQ(calls, 2);  // the markers behind the play head stay quiet
  EXPECT_DOUBLE_EQ(p->time(), 1.5);
}

TEST_F(Cutscene, APauseInAReactionHoldsPlaybackAtItsMarkerWithinALongFrame) {
  SignalAsset* pause = Signal();
  CutscenePlayer* p = Player(Sequence({1.0, 2.0}, pause));
  SignalReceiver* r = PauseOn(p, pause);
  std::vector<double> seen;
  r->GetReaction(pause)->callbacks.Add([&] { seen.push_back(p->time()); });
  p->Play();
  p->Advance(3.0);
  EXPECT_EQ(seen, (std::vector<double>{1.0}));
  EXPECT_DOUBLE_EQ(p->time(), 1.0);
  p->Resume();
  // From 1.0 this frame would reach 4.0. The marker at 1.0 must not fire again, and the one at 2.0
  // must hold playback.
  p->Advance(3.0);
  EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0}));
  EXPECT_DOUBLE_EQ(p->time(), 2.0);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
}

TEST_F(Cutscene, NotificationsAndStateChangesOnlyFromTheRightState) {
  CutscenePlayer* p = Player(Sequence({}, nullptr));
  int started = 0, paused = 0;
  p->OnStarted.Add([&] { ++started; });
  p->OnPaused.Add([&] { ++paused; });
  // The player is still stopped, so neither call may change state or notify.
  p->Pause();
  p->Resume();
  EXPECT_EQ(started + paused, 0);
  p->Play();
  p->Pause();
  // Pausing twice notifies once, because the second call finds the player already paused.
  p->Pause();
  EXPECT_EQ(paused, 1);
  p->Play();  // from the start again
  EXPECT_EQ(p->state(), CutsceneState::Playing);
  EXPECT_DOUBLE_EQ(p->time(), 0.0);
  EXPECT_EQ(started, 2);
}

TEST_F(Cutscene, APlayerWithoutASequenceWarnsAndStaysStopped) {
  CutscenePlayer* p = Player(nullptr);
  p->setAsset(Signal());  // an asset, but not a track sequence
  EXPECT_EQ(p->sequence(), nullptr);
  p->Play();
  EXPECT_EQ(p->state(), CutsceneState::Stopped);
  EXPECT_TRUE(tw.log().Contains("no sequence", LogLevel::Warning));
}

TEST_F(Cutscene, TransformAndActivationTracksPoseTheirObjects) {
  auto s = std::make_unique<CutsceneSequence>();
  TransformTrack drive;
  drive._name = "Van";
  drive._keys = {{0, Vec3(0), EulerToQuat({0, 0, 0})}, {2, Vec3(0, 0, 10), EulerToQuat({0, 90, 0})}};
  // Copied while still relative, then switched, so both tracks share the same keys and differ only
  // in how they are applied.
  TransformTrack fixed = drive;
  fixed._name = "Marker";
  fixed._relative = false;
  ActivationTrack smoke;
  smoke._name = "Smoke";
  smoke._ranges = {{0.5, 1.5}};
  s->_transformTracks = {drive, fixed};
  s->_activationTracks = {smoke};
  s->Build();
  EXPECT_DOUBLE_EQ(s->duration(), 2.0);  // from the content

  CutscenePlayer* p = Player(s.get());
  SceneObject* van = tw.Create("Van");
  van->transform()->SetPositionAndRotation({5, 0, 0}, EulerToQuat({0, 90, 0}));  // parked facing +X
  SceneObject* marker = tw.Create("Marker");
  marker->transform()->setPosition({5, 0, 0});
  SceneObject* smokeObj = tw.Create("Smoke");
  // Tracks find their objects through these names, so each must match a track's _name.
  p->_bindings = {{"Van", Ref<SceneObject>(van)},
                  {"Marker", Ref<SceneObject>(marker)},
                  {"Smoke", Ref<SceneObject>(smokeObj)}};
  p->Play();
  // Nothing has advanced yet, so Play itself must apply the tracks at time 0, which lies before
  // the smoke range of 0.5 to 1.5.
  EXPECT_FALSE(smokeObj->activeSelf());
  p->Advance(1.0);
  // Half way: 5 units along the van's own forward (+X), a quarter turn begun.
  EXPECT_NEAR(glm::length(van->transform()->position() - Vec3(10, 0, 0)), 0.f, 1e-4f);
  // The track that is not relative ignores the object's start at X 5 and places it at the key
  // value itself, halfway between Z 0 and Z 10.
  EXPECT_NEAR(glm::length(marker->transform()->position() - Vec3(0, 0, 5)), 0.f, 1e-4f);
  EXPECT_TRUE(smokeObj->activeSelf());
  p->Advance(1.0);
  EXPECT_NEAR(glm::length(van->transform()->position() - Vec3(15, 0, 0)), 0.f, 1e-4f);
  // The starting yaw of 90 plus the last key's 90 gives 180.
  EXPECT_NEAR(Angle(van->transform()->rotation(), EulerToQuat({0, 180, 0})), 0.f, 0.05f);
  EXPECT_FALSE(smokeObj->activeSelf());
  EXPECT_EQ(p->state(), CutsceneState::Stopped);
}

TEST_F(Cutscene, ReceiverReactionsAreOnePerSignal) {
  SignalAsset* a = Signal();
  SceneObject* o = tw.Create("R");
  auto* r = o->AddComponent<SignalReceiver>();
  EXPECT_EQ(r->GetReaction(a), nullptr);
  SignalReaction& first = r->AddReaction(a);
  // Callers may keep the returned reference, so adding reactions must not move existing ones.
  EXPECT_EQ(r->GetReaction(a), &first);
  EXPECT_THROW(r->AddReaction(a), ArgumentException);
  EXPECT_THROW(r->AddReaction(nullptr), ArgumentNullException);
  SignalReaction& second = r->AddReaction(Signal());
  EXPECT_EQ(r->GetReaction(a), &first);  // stays put when others are added
  EXPECT_NE(&first, &second);
  EXPECT_FALSE(r->Receive(Signal()));
  EXPECT_TRUE(r->RemoveReaction(a));
  EXPECT_EQ(r->reactionCount(), 1u);
}

// Marker kinds of the game are made from their names in the file.
class FlagMarker : public SignalMarker {};

class CutsceneFiles : public Cutscene {
 protected:
  void SetUp() override {
    Cutscene::SetUp();
    // Registered before any sequence is loaded, because the loader looks up "_type" by this name.
    MarkerTypes::Register<FlagMarker>("FlagMarker");
    dir.Write("signals/Pause.asset.json", R"({"type": "SignalAsset"})");
    dir.Write("signals/Go.asset.json", R"({"type": "SignalAsset"})");
  }
  std::string LoadError(const std::string& path) { return assets.LoadError(path); }
  testkit::TempAssets assets;
  // A reference into assets, which must therefore be declared first.
  testkit::TempDir& dir = assets.dir;
  AssetDatabase& db = AssetDatabase::get();
};

TEST_F(CutsceneFiles, AReactionBoundInTheAssetsCallsAnOperationByName) {
  dir.Write("cuts/Leave.asset.json", R"({"type": "CutsceneSequence", "fields": {"_duration": 3,
      "_markerTracks": [{"_markers": [
        {"_type": "FlagMarker", "_time": 1, "_signal": {"asset": "signals/Pause"}},
        {"_time": 2, "_signal": {"asset": "signals/Go"}}]}]}})");
  dir.Write("prefabs/Director.prefab.json", R"({"root": {"name": "Director", "components": [
      {"type": "CutscenePlayer", "fields": {"_asset": {"asset": "cuts/Leave"}}},
      {"type": "SignalReceiver", "fields": {"_reactions": [
        {"_signal": {"asset": "signals/Pause"}, "_calls": [{"_target": {"object": "Director"}, "_operation": "Pause"}]},
        {"_signal": {"asset": "signals/Go"}, "_calls": [{"_target": {"object": "Director"}, "_operation": "Jump"}]}]}}]}})");
  SceneObject* copy = tw->Instantiate(*db.LoadPrefab("prefabs/Director")->root());
  auto* p = copy->GetComponent<CutscenePlayer>();
  ASSERT_NE(p->sequence(), nullptr);
  const auto& markers = p->sequence()->markerTrack()->markers;
  ASSERT_EQ(markers.size(), 2u);
  // The first marker names its type, while the second leaves "_type" out and gets no FlagMarker.
  EXPECT_NE(dynamic_cast<FlagMarker*>(markers[0].get()), nullptr);
  EXPECT_EQ(dynamic_cast<FlagMarker*>(markers[1].get()), nullptr);

  p->Play();
  tw.StepSeconds(1.5f);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 1.0);
  // Copies call their own player, not the template's.
  copy->SendMessage("Resume");
  // Continues from 1.0 past the marker at 2.0, whose reaction names an operation that does not
  // exist. This must end in a warning, not an exception.
  tw.StepSeconds(1.5f);
  EXPECT_TRUE(tw.log().Contains("no operation \"Jump\"", LogLevel::Warning));
}

TEST_F(CutsceneFiles, BadSequencesNameTheFileAndPlace) {
  struct Case {
    const char* body;
    const char* expected;
  };
  // The expected strings are paths into the JSON with indexes from zero. For keys at 2 and then 1
  // the later key is blamed, hence "_keys/1/t", while a range that ends before it starts is named
  // as a whole.
  const Case cases[] = {
      {R"({"_markerTracks": [{"_markers": [{"_type": "Nope", "_time": 1}]}]})",
       "/fields/_markerTracks/0/_markers/0/_type"},
      {R"({"_markerTracks": [{"_markers": [{"_time": -1}]}]})", "/fields/_markerTracks/0/_markers/0/_time"},
      {R"({"_transformTracks": [{"_name": "V", "_keys": [{"t": 2}, {"t": 1}]}]})",
       "/fields/_transformTracks/0/_keys/1/t"},
      {R"({"_activationTracks": [{"_name": "S", "_ranges": [{"_start": 2, "_end": 1}]}]})",
       "/fields/_activationTracks/0/_ranges/0"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string path = "cuts/Bad" + std::to_string(i++);
    dir.Write(path + ".asset.json", std::string(R"({"type": "CutsceneSequence", "fields": )") + c.body + "}");
    const std::string err = LoadError(path);
    EXPECT_NE(err.find(path + ".asset.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

}  // namespace
