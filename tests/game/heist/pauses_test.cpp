// Pause markers on a cut-scene: where playback ends, pausing at each, and sequences left alone.
#include "game/heist/timeline_pauses_manager.h"
#include "platform/timeline/signal_receiver.h"
#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

struct Pauses : Street {
  // A sequence of `duration` seconds with markers of the given kinds and times, in this order.
  CutsceneSequence* Sequence(double duration, const std::vector<std::pair<std::string, double>>& markers) {
    auto seq = std::make_unique<CutsceneSequence>();
    seq->_duration = duration;
    // An empty list leaves out the track itself, not just its markers, which gives the last test
    // its sequence without a track.
    if (!markers.empty()) {
      MarkerTrackDef track;
      for (const auto& [kind, t] : markers) {
        MarkerDef d;
        d._type = kind;
        d._time = t;
        // Each marker points at the same asset, so a receiver keyed by signal holds one reaction
        // for all of them.
        d._signal = Ref<SignalAsset>(&signal);
        track._markers.push_back(d);
      }
      seq->_markerTracks.push_back(track);
    }
    seq->Build();
    // The fixture owns the sequences; callers get a plain pointer that stays valid when the vector
    // grows, because the unique_ptr moves and the sequence does not.
    sequences.push_back(std::move(seq));
    return sequences.back().get();
  }
  CutscenePlayer* Player(Asset* asset) {
    SceneObject* o = tw.Create("Director");
    auto* player = o->AddComponent<CutscenePlayer>();
    player->setAsset(asset);
    // Added after the asset is set, so the manager can read the markers when it comes up; the
    // tests look at them with no frame in between.
    manager = o->AddComponent<TimelinePausesManager>();
    return player;
  }
  SignalAsset signal;
  std::vector<std::unique_ptr<CutsceneSequence>> sequences;
  TimelinePausesManager* manager = nullptr;
};

TEST_F(Pauses, PlaybackEndsAtEachMarkerInTurnAndPausesThere) {
  CutscenePlayer* p = Player(Sequence(6, {{"PauseSignalEmitter", 1}, {"PauseSignalEmitter", 3}}));
  ASSERT_EQ(manager->markers().size(), 2u);
  p->Play();
  EXPECT_DOUBLE_EQ(p->rootDuration(), 1);
  // 1.5 s overshoots the marker at 1, and the time must be cut back to it. Later advances work
  // alike: 1 + 5 stops at 3, and 3 + 5 runs past the full 6 and ends playback.
  p->Advance(1.5);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 1);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 3) << "the one reached is not ahead any more";
  p->Resume();
  p->Advance(5);
  EXPECT_EQ(p->state(), CutsceneState::Paused);
  EXPECT_DOUBLE_EQ(p->time(), 3);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 6);
  p->Resume();
  p->Advance(5);
  EXPECT_EQ(p->state(), CutsceneState::Stopped);
}

TEST_F(Pauses, MarkersAreTakenInTrackOrderNotByTime) {
  CutscenePlayer* p = Player(Sequence(6, {{"PauseSignalEmitter", 4}, {"PauseSignalEmitter", 2}}));
  p->Play();
  EXPECT_DOUBLE_EQ(p->rootDuration(), 4) << "the first listed marker after the play head";
}

TEST_F(Pauses, StartingAfterTheLastMarkerPlaysToTheFullDuration) {
  CutscenePlayer* p = Player(Sequence(6, {{"PauseSignalEmitter", 1}}));
  // Playback starts beyond the marker at 1, so none lies ahead and the end stays at the sequence's
  // own 6.
  p->PlayFrom(2);
  EXPECT_DOUBLE_EQ(p->rootDuration(), 6);
}

TEST_F(Pauses, TwoMarkersAtOneTimeBothPauseAndTheNextEndIsStrictlyLater) {
  CutscenePlayer* p = Player(Sequence(6, {{"PauseSignalEmitter", 2}, {"PauseSignalEmitter", 2}, {"PauseSignalEmitter", 5}}));
  int pauses = 0;
  p->OnPaused.Add([&] { ++pauses; });
  p->Play();
  p->Advance(3);
  EXPECT_EQ(pauses, 1) << "a paused player pauses once";
  auto* receiver = p->GetComponent<SignalReceiver>();
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->reactionCount(), 1u) << "markers sharing a signal share its reaction";
  // Two markers at 2 and one at 5 each add the pause to the shared reaction, which makes 3
  // callbacks, yet the player reported a single pause above.
  EXPECT_EQ(receiver->GetReaction(&signal)->callbacks.count(), 3u) << "the pause once per marker";
  p->Resume();
  EXPECT_DOUBLE_EQ(p->rootDuration(), 5);
}

TEST_F(Pauses, SequencesWithoutPauseMarkersOrWithoutATrackAreLeftAlone) {
  struct Case {
    const char* what;
    Asset* asset;
  };
  SignalAsset notASequence;
  const Case cases[] = {{"plain markers only", Sequence(6, {{"SignalMarker", 1}})},
                        {"no marker track", Sequence(6, {})},
                        {"not a sequence", &notASequence},
                        {"no asset", nullptr}};
  for (const auto& c : cases) {
    CutscenePlayer* p = Player(c.asset);
    EXPECT_TRUE(manager->markers().empty()) << c.what;
    EXPECT_EQ(p->GetComponent<SignalReceiver>(), nullptr) << c.what;
    // The manager must not listen to the player when it has nothing to pause for.
    EXPECT_EQ(p->OnStarted.count(), 0u) << c.what;
    EXPECT_EQ(p->OnPaused.count(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace heist_test
