/*
 * Passes analytics events from the game to the registered sinks and formats them for the console.
 * A call on the hub goes through FanOut, which repeats it on each sink, newest first; the level
 * reports are thin callers that build a progress event and send it the same way. The sinks live in
 * one static list of raw pointers, so a sink must outlive its registration. The console sink at
 * the end turns each event into one log line with the text helpers at the top.
 */
#include "game/apps/events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/apps/exceptions.h"
#include "platform/core/log.h"

namespace apps {

namespace {
// Linear search through the given pairs; a value without a pair falls back to its number, so an
// AdType cast from 3 prints as "3".
template <class E>
std::string NameOr(E v, std::initializer_list<std::pair<E, const char*>> names) {
  for (auto& [e, n] : names)
    if (e == v) return n;
  return std::to_string(static_cast<int32_t>(v));
}

// The console writes colons as slashes in names, since its readers split on them.
std::string TurnColons(std::string s) {
  std::replace(s.begin(), s.end(), ':', '/');
  return s;
}
}  // namespace

std::string ToString(ProgressionStatus v) {
  using P = ProgressionStatus;
  return NameOr(v, {{P::Undefined, "Undefined"}, {P::Start, "Start"}, {P::Complete, "Complete"}, {P::Fail, "Fail"}});
}
std::string ToString(SessionStatue v) {
  return NameOr(v, {{SessionStatue::Started, "Started"}, {SessionStatue::Completed, "Completed"}});
}
std::string ToString(ErrorSeverity v) {
  using S = ErrorSeverity;
  return NameOr(v, {{S::Undefined, "Undefined"},
                    {S::Debug, "Debug"},
                    {S::Info, "Info"},
                    {S::Warning, "Warning"},
                    {S::Error, "Error"},
                    {S::Critical, "Critical"}});
}
std::string ToString(AdType v) {
  using A = AdType;
  return NameOr(v, {{A::Undefined, "Undefined"},
                    {A::RewardedVideo, "RewardedVideo"},
                    {A::Interstitial, "Interstitial"},
                    {A::OfferWall, "OfferWall"},
                    {A::Banner, "Banner"}});
}

// NaN and the infinities are handled first because the formatter would spell them "nan" and "inf".
// The exponent letter is then raised to upper case: 1e20 comes out as "1E+20", 0.5 as "0.5".
std::string FormatGeneral(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string s = fmt::format("{}", value);
  std::replace(s.begin(), s.end(), 'e', 'E');
  return s;
}

// ---- hub ----

std::vector<IEvent*>& EventsLogger::m_EventLoggers() {
  // Built on first use, so a sink can register during static initialization of another source file
  // without meeting an unconstructed list.
  static std::vector<IEvent*> stack;
  return stack;
}

bool EventsLogger::isHasLoggers() { return !m_EventLoggers().empty(); }
int32_t EventsLogger::totalLoggers() { return static_cast<int32_t>(m_EventLoggers().size()); }

// Null is refused here and in AddEvents, which is why FanOut can dereference entries without a
// check. Duplicates are not filtered: a sink added twice receives each event twice.
void EventsLogger::AddEvent(IEvent* eventLogger) {
  if (!eventLogger) throw platform::ArgumentNullException();
  m_EventLoggers().push_back(eventLogger);
}

void EventsLogger::AddEvents(const std::vector<IEvent*>* eventLoggers) {
  if (!eventLoggers) throw platform::ArgumentNullException();
  for (IEvent* e : *eventLoggers) {
    if (!e) throw exception::ArrayHasObjectNullException("One of objects in array has null value.");
    m_EventLoggers().push_back(e);
  }
}

void EventsLogger::ClearEvents() { m_EventLoggers().clear(); }

namespace {
// Newest first. A sink may register others while being served, so walk a copy.
template <class F>
void FanOut(const std::vector<IEvent*>& stack, F&& call) {
  if (stack.empty()) return;
  // A push_back during the walk could reallocate the live list and invalidate its iterators. With
  // the copy, a sink added by another sink is first served on the next event, and one dropped by
  // ClearEvents in the middle of a walk is still called, so it must stay alive until the walk
  // ends.
  const std::vector<IEvent*> snapshot = stack;
  // With A registered before B, B is called first. An exception from one sink ends the walk and
  // the older ones miss the event.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) call(**it);
}
}  // namespace

void EventsLogger::CustomEvent(const std::string& eventName, float value) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.CustomEvent(eventName, value); });
}
void EventsLogger::SessionEvent(const std::string& sessionName, SessionStatue statue) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.SessionEvent(sessionName, statue); });
}
void EventsLogger::ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.ProgressEvent(status, progression, score); });
}
void EventsLogger::ErrorEvent(ErrorSeverity severity, const std::string& message) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.ErrorEvent(severity, message); });
}
void EventsLogger::IAPEvent(const std::string& productIAPID, float value) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.IAPEvent(productIAPID, value); });
}
void EventsLogger::AdEvent(AdType adType, const std::string& placementName) {
  FanOut(m_EventLoggers(), [&](IEvent& e) { e.AdEvent(adType, placementName); });
}

// ---- progress reports ----

void ProgressEvents::OnLevelStarted(int32_t playerLevel) {
  // The level number is part of the progression name, so level 7 reports "Level_7". The score is a
  // constant 1 in all three reports and carries no result.
  EventsLogger::ProgressEvent(ProgressionStatus::Start, "Level_" + std::to_string(playerLevel), 1);
}
void ProgressEvents::OnLevelFieled(int32_t playerLevel) {
  EventsLogger::ProgressEvent(ProgressionStatus::Fail, "Level_" + std::to_string(playerLevel), 1);
}
void ProgressEvents::OnLevelCompleted(int32_t playerLevel) {
  EventsLogger::ProgressEvent(ProgressionStatus::Complete, "Level_" + std::to_string(playerLevel), 1);
}

// ---- console sink ----

EventsDebug::EventsDebug() { Initialize(); }

void EventsDebug::Initialize() { platform::Log::Info("Events is initialized"); }

void EventsDebug::CustomEvent(const std::string& eventName, float value) {
  platform::Log::Info("Design-Event, Event name: " + TurnColons(eventName) + ", value: " + FormatGeneral(value));
}
void EventsDebug::SessionEvent(const std::string& sessionName, SessionStatue statue) {
  platform::Log::Info("Session-Event, session name: " + TurnColons(sessionName) + ", statue: " + ToString(statue));
}
// Only the progression name goes through TurnColons: "World:3" is logged as "World/3", while the
// colons of the labels stay as separators.
void EventsDebug::ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) {
  platform::Log::Info("Progress-Event, ProgressionStatus: " + ToString(status) + ", progression: " +
                      TurnColons(progression) + ", score: " + std::to_string(score));
}
// The message is logged as given, colons included, unlike the names in the events above.
void EventsDebug::ErrorEvent(ErrorSeverity severity, const std::string& message) {
  platform::Log::Info("Error-Event, Severity: " + ToString(severity) + ", message: " + message);
}
void EventsDebug::IAPEvent(const std::string& productIAPID, float price) {
  platform::Log::Info("IAP-Event, productIAPID: " + TurnColons(productIAPID) + ", price: " + FormatGeneral(price));
}
void EventsDebug::AdEvent(AdType adType, const std::string& placementName) {
  platform::Log::Info("Ads-Event, Type: " + ToString(adType) + ", Placement: " + placementName);
}

}  // namespace apps
