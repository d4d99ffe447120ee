/*
 * Splits elapsed time among systems using a chain of nested scopes. Only the innermost scope has a
 * running clock; opening or closing one books the elapsed part and hands the clock over. Costs
 * gather in `current` until BeginFrame moves them to `last`, which the cost queries read. The
 * state is shared and has no lock, so all use belongs on one thread.
 */
#include "platform/runtime/frame_stats.h"

#include <chrono>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/world.h"

namespace platform {

namespace {
struct State {
  std::array<int64_t, kFrameSystemCount> current{};
  std::array<int64_t, kFrameSystemCount> last{};
  int64_t closed = 0;
  FrameStats::Scope* innermost = nullptr;
  std::unordered_map<std::type_index, FrameSystem> modules;
  // The answers of SystemOf by type, found without hashing the type's name each frame.
  std::vector<std::pair<const std::type_info*, FrameSystem>> seen;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

const char* FrameStats::Name(FrameSystem system) {
  switch (system) {
    case FrameSystem::Game: return "game code";
    case FrameSystem::Physics: return "physics";
    case FrameSystem::Rope: return "rope";
    case FrameSystem::Navigation: return "navigation";
    case FrameSystem::Animation: return "animation";
    case FrameSystem::Rendering: return "rendering";
    case FrameSystem::Other: return "other";
    case FrameSystem::Count: break;
  }
  return "?";
}

int64_t FrameStats::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameStats::Book(FrameSystem system, int64_t ns) {
  const int i = static_cast<int>(system);
  if (i >= 0 && i < kFrameSystemCount && ns > 0) S().current[i] += ns;
}

// A scope still open here books its whole unbooked stretch to the new frame when it next hands
// over the clock.
void FrameStats::BeginFrame() {
  State& s = S();
  s.last = s.current;
  s.current.fill(0);
  ++s.closed;
}

double FrameStats::LastCost(FrameSystem system) {
  const int i = static_cast<int>(system);
  if (i < 0 || i >= kFrameSystemCount) return 0;
  return static_cast<double>(S().last[i]) * 1e-9;
}

double FrameStats::LastTotal() {
  int64_t sum = 0;
  for (int64_t v : S().last) sum += v;
  return static_cast<double>(sum) * 1e-9;
}

int64_t FrameStats::closedFrames() { return S().closed; }

void FrameStats::NameModuleType(std::type_index type, FrameSystem system) {
  S().modules[type] = system;
  // Cached answers may hold Other for this type, so they are dropped and looked up again.
  S().seen.clear();
}

FrameSystem FrameStats::SystemOf(const WorldModule& module) {
  State& s = S();
  if (s.modules.empty()) return FrameSystem::Other;
  const std::type_info* type = &typeid(module);
  for (const auto& [t, system] : s.seen)
    if (t == type) return system;
  auto it = s.modules.find(*type);
  const FrameSystem system = it == s.modules.end() ? FrameSystem::Other : it->second;
  s.seen.emplace_back(type, system);
  return system;
}

// With Physics open from 0 to 6 and Rope inside it from 2 to 5, Physics books 2 here and 1 at its
// end, Rope books 3, and the sum is 6. Scopes must close in reverse order of opening.
FrameStats::Scope::Scope(FrameSystem system) : system_(system), outer_(S().innermost), resumed_(Now()) {
  // The enclosing scope stops its clock while this one runs.
  if (outer_) Book(outer_->system_, resumed_ - outer_->resumed_);
  S().innermost = this;
}

FrameStats::Scope::~Scope() {
  const int64_t now = Now();
  Book(system_, now - resumed_);
  S().innermost = outer_;
  if (outer_) outer_->resumed_ = now;
}

void FrameStats::Scope::Switch(FrameSystem system) {
  // Returning early loses nothing: the clock keeps running from resumed_.
  if (system == system_) return;
  const int64_t now = Now();
  Book(system_, now - resumed_);
  system_ = system;
  resumed_ = now;
}

// Leaves `innermost` alone, so scopes still open keep their chain.
void FrameStats::Reset() {
  State& s = S();
  s.current.fill(0);
  s.last.fill(0);
  s.closed = 0;
  s.modules.clear();
  s.seen.clear();
}

}  // namespace platform
