#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/runtime/world.h"

namespace platform {

// A per-frame script for headless runs and tests. Each step takes effect at its frame
// (0 = the first frame the player runs) and its values hold until a later step changes
// them. File form:
//   {"steps": [{"frame": 0, "pointer": [270, 300], "down": true},
//              {"frame": 5, "pointer": [350, 300]},
//              {"frame": 9, "down": false},
//              {"frame": 12, "joystick": [0, 1]}, {"frame": 40, "joystick": null},
//              {"frame": 50, "keys": ["w"]}, {"frame": 60, "stick": [1, 0]}]}
// "joystick" steers the scene's joystick directly (dragging while set); null hands it back.
struct InputScriptStep {
  int64_t frame = 0;
  std::optional<bool> down;
  std::optional<Vec2> pointer;
  std::optional<std::vector<std::string>> keys;
  std::optional<Vec2> stick;
  // Set: steer the joystick; set to nullopt inside: release it to the devices.
  std::optional<std::optional<Vec2>> joystick;
};

struct InputScript {
  std::vector<InputScriptStep> steps;
  // Throws AssetError naming the file, the JSON path and what was expected.
  static InputScript Load(const std::filesystem::path& file);
  static InputScript Parse(const std::string& json, const std::string& fileName = "<script>");
};

// What a played session fed at one frame: the devices, and the joystick when a script steered it.
struct RecordedFrame {
  InputState input;
  // The frame's presses and releases (a tap within one frame leaves no trace in `input`).
  Input::Edges edges;
  // Set while a script steers the joystick directly.
  std::optional<Vec2> joystick;
  bool joystickDragging = false;
  friend bool operator==(const RecordedFrame&, const RecordedFrame&) = default;
};

// The input of every frame of a played session, kept as the frames where it changed (a long
// still stretch costs nothing). File form in docs/input.md.
struct InputRecording {
  // (first frame, what holds from it on), in frame order; the first starts at frame 0.
  std::vector<std::pair<int64_t, RecordedFrame>> changes;
  // What the session was played on (the build, the seed, what was loaded...), as named texts; written
  // as "session" and read back as it was. Empty for a recording that names nothing.
  std::map<std::string, std::string> session;

  int64_t frameCount() const { return frameCount_; }
  // What frame `frame` (0 .. frameCount - 1) was fed.
  const RecordedFrame& At(int64_t frame) const;
  void Append(const RecordedFrame& f);

  void Save(const std::filesystem::path& file) const;
  // Throws AssetError naming the file, the JSON path and what was expected.
  static InputRecording Load(const std::filesystem::path& file);
  static InputRecording Parse(const std::string& json, const std::string& fileName = "<recording>");

 private:
  int64_t frameCount_ = 0;
};

// Feeds the input at the start of every frame from a script or a recording, or records
// what the window layer fed. Add it to the world with world.AddModule<InputPlayer>(...).
// A recording replays identically when the run is seeded and stepped at a fixed frame time.
class InputPlayer : public WorldModule {
 public:
  enum class Mode { Script, Replay, Record };
  static std::unique_ptr<InputPlayer> FromScript(InputScript script);
  static std::unique_ptr<InputPlayer> FromRecording(InputRecording recording);
  static std::unique_ptr<InputPlayer> Recorder();
  explicit InputPlayer(Mode mode) : mode_(mode) {}
  explicit InputPlayer(InputScript script) : mode_(Mode::Script), script_(std::move(script)) {}
  explicit InputPlayer(InputRecording recording) : mode_(Mode::Replay), recording_(std::move(recording)) {}

  int order() const override { return -1000; }
  void OnFrameStart() override;

  Mode mode() const { return mode_; }
  int64_t frame() const { return frame_; }
  // Replay: true once every recorded frame has been fed.
  bool finished() const;
  const InputRecording& recording() const { return recording_; }

 private:
  void ApplyScript();
  void ApplyJoystick(const RecordedFrame& f);
  Mode mode_;
  InputScript script_;
  size_t nextStep_ = 0;
  InputState scripted_;
  InputRecording recording_;
  size_t nextChange_ = 0;
  bool steeredJoystick_ = false;
  int64_t frame_ = 0;
};

}  // namespace platform
