#pragma once
#include <array>
#include <cstdint>
#include <typeindex>

namespace platform {

class WorldModule;

// The systems a frame's main-thread time is split into.
enum class FrameSystem : int { Game, Physics, Rope, Navigation, Animation, Rendering, Other, Count };
constexpr int kFrameSystemCount = static_cast<int>(FrameSystem::Count);

// What each system cost in the last frame. The frame loop books its component callbacks to
// Game and each module hook to the module's system; the renderer books its drawing. A scope
// opened inside another books its time to itself only, so the costs add up to the frame.
class FrameStats {
 public:
  // "game code", "physics", "rope", "navigation", "animation", "rendering", "other".
  static const char* Name(FrameSystem system);

  // Closes the frame being measured (it becomes the last frame) and opens the next one.
  static void BeginFrame();
  // Seconds the system took in the last closed frame.
  static double LastCost(FrameSystem system);
  static double LastTotal();
  // Frames closed since the start (or the last Reset).
  static int64_t closedFrames();

  // The system a module type's hooks are booked to; unnamed modules go to Other.
  template <class M>
  static void NameModule(FrameSystem system) {
    NameModuleType(typeid(M), system);
  }
  static void NameModuleType(std::type_index type, FrameSystem system);
  static FrameSystem SystemOf(const WorldModule& module);

  // Books the time it lives to one system, less the time of scopes opened inside it.
  class Scope {
   public:
    explicit Scope(FrameSystem system);
    explicit Scope(const WorldModule& module) : Scope(SystemOf(module)) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Books the time so far and goes on for another system: one reading of the clock where a
    // scope closed and another opened would take two.
    void Switch(FrameSystem system);

   private:
    FrameSystem system_;
    Scope* outer_;
    int64_t resumed_;
  };

  // Forgets every cost and module name (tests).
  static void Reset();

 private:
  static int64_t Now();
  static void Book(FrameSystem system, int64_t nanoseconds);
};

}  // namespace platform
