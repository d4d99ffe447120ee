/*
 * Checks the hub that passes game events on to registered sinks, and the console sink that turns
 * an event into a log line. An event enters through a static call and visits the sinks from newest
 * to oldest on the caller's stack, so an exception in one sink ends the walk and reaches the
 * caller. The hub tests use recording sinks that write to one shared list, which makes the order
 * visible. The console tests read the captured log, both with the sink called directly and through
 * the hub.
 */
#include <gtest/gtest.h>

#include "game/apps/exceptions.h"
#include "tests/game/apps/apps_fixture.h"

using namespace apps;
using appstest::RecordingSink;

namespace {

class EventHub : public appstest::AppsTest {
 protected:
  // Shared by the three sinks and declared before them, so that it outlives the pointers they
  // keep.
  std::vector<std::string> got;
  RecordingSink a{"A", &got}, b{"B", &got}, c{"C", &got};
};

TEST_F(EventHub, WithNoSinksEveryEventIsDropped) {
  EXPECT_FALSE(EventsLogger::isHasLoggers());
  EXPECT_EQ(EventsLogger::totalLoggers(), 0);
  // The six calls must simply return: an empty hub is a normal state, not an error.
  EventsLogger::CustomEvent("x", 1);
  EventsLogger::SessionEvent("s", SessionStatue::Started);
  EventsLogger::ProgressEvent(ProgressionStatus::Start, "Level_1", 1);
  EventsLogger::ErrorEvent(ErrorSeverity::Error, "m");
  EventsLogger::IAPEvent("p", 1);
  EventsLogger::AdEvent(AdType::Banner, "b");
  EXPECT_TRUE(got.empty());
}

TEST_F(EventHub, TheNewestRegistrationIsServedFirst) {
  EventsLogger::AddEvent(&a);
  EventsLogger::AddEvent(&b);
  EventsLogger::AddEvent(&c);
  EXPECT_TRUE(EventsLogger::isHasLoggers());
  EXPECT_EQ(EventsLogger::totalLoggers(), 3);
  EventsLogger::IAPEvent("gem:pack", 2.5f);
  // Registered as A, B, C and served as C, B, A.
  EXPECT_EQ(got, (std::vector<std::string>{"C: IAP gem:pack 2.5", "B: IAP gem:pack 2.5", "A: IAP gem:pack 2.5"}));
}

TEST_F(EventHub, AnArrayIsPushedInOrderSoItsLastElementIsServedFirst) {
  // The elements are pushed from front to back, which makes b the newest registration and so the
  // first one served.
  EventsLogger::AddEvents(std::vector<IEvent*>{&a, &b});
  EventsLogger::SessionEvent("Level", SessionStatue::Completed);
  EXPECT_EQ(got, (std::vector<std::string>{"B: Session Level Completed", "A: Session Level Completed"}));
}

TEST_F(EventHub, ASinkRegisteredTwiceHearsEveryEventTwice) {
  EventsLogger::AddEvent(&a);
  EventsLogger::AddEvent(&a);
  // The hub does not look for duplicates: the same pointer counts twice and is called twice per
  // event.
  EXPECT_EQ(EventsLogger::totalLoggers(), 2);
  EventsLogger::ErrorEvent(ErrorSeverity::Critical, "boom");
  EXPECT_EQ(got, (std::vector<std::string>{"A: Error Critical boom", "A: Error Critical boom"}));
}

TEST_F(EventHub, NullRegistrationsAreRefused) {
  EXPECT_THROW(EventsLogger::AddEvent(nullptr), platform::ArgumentNullException);
  // The cast selects the form that takes a pointer to the array, so this tests a missing array
  // rather than a null element in one.
  EXPECT_THROW(EventsLogger::AddEvents(static_cast<const std::vector<IEvent*>*>(nullptr)),
               platform::ArgumentNullException);
  EXPECT_EQ(EventsLogger::totalLoggers(), 0);
}

TEST_F(EventHub, ANullElementStopsTheArrayKeepingThoseBeforeIt) {
  try {
    // The array is not checked up front and nothing is rolled back: a is registered, the null
    // raises, and b is not reached. That leaves one sink.
    EventsLogger::AddEvents(std::vector<IEvent*>{&a, nullptr, &b});
    FAIL() << "no error";
  } catch (const exception::ArrayHasObjectNullException& e) {
    EXPECT_STREQ(e.what(), "One of objects in array has null value.");
    // Because of this base type, a handler for null arguments also catches the array error.
    EXPECT_NE(dynamic_cast<const platform::ArgumentNullException*>(&e), nullptr) << "an argument-null kind";
  }
  EXPECT_EQ(EventsLogger::totalLoggers(), 1);
  EventsLogger::CustomEvent("e", 1);
  EXPECT_EQ(got, (std::vector<std::string>{"A: Custom e 1"}));
}

TEST_F(EventHub, ASinkThatRaisesStopsTheWalkAndTheNextEventReachesAllAgain) {
  EventsLogger::AddEvent(&a);
  EventsLogger::AddEvent(&b);
  EventsLogger::AddEvent(&c);
  b.throwOnAd = true;
  EXPECT_THROW(EventsLogger::AdEvent(AdType::Interstitial, "OnFinished"), platform::InvalidOperationException);
  // C has already written its text when B raises, and that text stays. The exception passes
  // through the hub to the caller.
  EXPECT_EQ(got, (std::vector<std::string>{"C: Ad Interstitial OnFinished"})) << "A, behind B, misses it";
  EXPECT_EQ(EventsLogger::totalLoggers(), 3);
  got.clear();
  // The failed walk removed no registration. B refuses ad events alone, so this custom event
  // passes through it and reaches A.
  EventsLogger::CustomEvent("next", 1);
  EXPECT_EQ(got, (std::vector<std::string>{"C: Custom next 1", "B: Custom next 1", "A: Custom next 1"}));
}

TEST_F(EventHub, ClearEventsSilencesEverySink) {
  EventsLogger::AddEvent(&a);
  EventsLogger::ClearEvents();
  EventsLogger::CustomEvent("e", 1);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(EventsLogger::isHasLoggers());
}

TEST_F(EventHub, ProgressReportsNameTheLevelAndScoreOne) {
  EventsLogger::AddEvent(&a);
  // The level number is appended to "Level_", so 12 gives "Level_12". The score is 1 for all three
  // reports, whatever the level.
  ProgressEvents::OnLevelStarted(1);
  ProgressEvents::OnLevelFieled(12);
  ProgressEvents::OnLevelCompleted(7);
  EXPECT_EQ(got, (std::vector<std::string>{"A: Progress Start Level_1 1", "A: Progress Fail Level_12 1",
                                           "A: Progress Complete Level_7 1"}));
}

// ---- console sink ----

class ConsoleSink : public appstest::AppsTest {
 protected:
  // Capturing starts before the test body makes a sink, so the line written by the sink's
  // constructor is in the log as well.
  platform::ScopedLogCapture capture;
  // Gives an empty text for an empty log, where calling back() would be undefined.
  std::string Last() const { return capture.lines().empty() ? "" : capture.lines().back().message; }
};

TEST_F(ConsoleSink, SaysItIsInitializedWhenMade) {
  EventsDebug sink;
  // The line comes from construction alone; the sink has not been registered with the hub.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].message, "Events is initialized");
  EXPECT_EQ(capture.lines()[0].level, platform::LogLevel::Info);
}

TEST_F(ConsoleSink, WritesOneLinePerEvent) {
  EventsDebug sink;
  // The event is sent through the interface, as the hub does it.
  struct Case {
    std::function<void(IEvent&)> send;
    std::string line;
  };
  // Colons become slashes in event, session, progression and product names, while error messages
  // and ad placements keep theirs. An enum value without a name is written as its number, such as
  // 9 for a session state. Floats get enough digits to identify them and no more: one third gives
  // 0.33333334, and 0.99f gives 0.99.
  const Case cases[] = {
      {[](IEvent& e) { e.CustomEvent("ADS:ShowInterstitial:OnFinished", 1); },
       "Design-Event, Event name: ADS/ShowInterstitial/OnFinished, value: 1"},
      {[](IEvent& e) { e.CustomEvent("coins", 2.5f); }, "Design-Event, Event name: coins, value: 2.5"},
      {[](IEvent& e) { e.CustomEvent("neg", -0.125f); }, "Design-Event, Event name: neg, value: -0.125"},
      {[](IEvent& e) { e.CustomEvent("third", 1.f / 3.f); }, "Design-Event, Event name: third, value: 0.33333334"},
      {[](IEvent& e) { e.SessionEvent("a:b", SessionStatue::Started); },
       "Session-Event, session name: a/b, statue: Started"},
      {[](IEvent& e) { e.SessionEvent("s", static_cast<SessionStatue>(9)); },
       "Session-Event, session name: s, statue: 9"},
      {[](IEvent& e) { e.ProgressEvent(ProgressionStatus::Complete, "Level_7", 1); },
       "Progress-Event, ProgressionStatus: Complete, progression: Level_7, score: 1"},
      {[](IEvent& e) { e.ProgressEvent(ProgressionStatus::Undefined, "World:2", -3); },
       "Progress-Event, ProgressionStatus: Undefined, progression: World/2, score: -3"},
      {[](IEvent& e) { e.ErrorEvent(ErrorSeverity::Warning, "disk: full"); },
       "Error-Event, Severity: Warning, message: disk: full"},
      {[](IEvent& e) { e.ErrorEvent(static_cast<ErrorSeverity>(6), "m"); }, "Error-Event, Severity: 6, message: m"},
      {[](IEvent& e) { e.IAPEvent("store:gold", 0.99f); }, "IAP-Event, productIAPID: store/gold, price: 0.99"},
      {[](IEvent& e) { e.AdEvent(AdType::Interstitial, "Main:Menu"); },
       "Ads-Event, Type: Interstitial, Placement: Main:Menu"},
      {[](IEvent& e) { e.AdEvent(static_cast<AdType>(3), "p"); }, "Ads-Event, Type: 3, Placement: p"},
      {[](IEvent& e) { e.AdEvent(AdType::OfferWall, "p"); }, "Ads-Event, Type: OfferWall, Placement: p"},
  };
  for (const auto& c : cases) {
    const size_t before = capture.lines().size();
    c.send(sink);
    // Comparing with the count from before the call proves that exactly one line was added; Last()
    // alone would miss an extra one.
    ASSERT_EQ(capture.lines().size(), before + 1) << c.line;
    EXPECT_EQ(Last(), c.line);
  }
}

TEST_F(ConsoleSink, OnlyTheConsoleTurnsColonsOtherSinksGetThemAsSent) {
  std::vector<std::string> got;
  RecordingSink other{"", &got};
  EventsDebug console;
  EventsLogger::AddEvent(&other);
  // Registered last, so the console is served first. Had it changed the text in place, the other
  // sink would receive slashes.
  EventsLogger::AddEvent(&console);
  EventsLogger::CustomEvent("ADS:ShowInterstitial:OnFinished", 1);
  EXPECT_EQ(Last(), "Design-Event, Event name: ADS/ShowInterstitial/OnFinished, value: 1");
  EXPECT_EQ(got, (std::vector<std::string>{"Custom ADS:ShowInterstitial:OnFinished 1"}));
}

TEST_F(ConsoleSink, ALevelCompletionThroughTheHub) {
  EventsDebug console;
  EventsLogger::AddEvent(&console);
  ProgressEvents::OnLevelCompleted(7);
  EXPECT_EQ(Last(), "Progress-Event, ProgressionStatus: Complete, progression: Level_7, score: 1");
  EventsLogger::ClearEvents();
  // Counted after the hub was cleared. The console object still exists, but without a registration
  // it receives nothing, so the count must not move.
  const size_t n = capture.lines().size();
  ProgressEvents::OnLevelCompleted(8);
  EXPECT_EQ(capture.lines().size(), n);
}

}  // namespace
