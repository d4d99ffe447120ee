/*
 * Turns JSON text into input scripts and recordings, writes recordings back, and feeds or captures
 * one frame of input per OnFrameStart call. A recording keeps an entry only where a frame differs
 * from the one before; At and the replay branch expand that sparse list again. The player counts
 * its own frames and moves its positions in the steps and changes only forward, so it plays
 * through once from frame 0. Those forward walks, and the binary search in At, depend on frame
 * order, which both Parse methods enforce by throwing AssetError.
 */
#include "platform/input/playback.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/exceptions.h"
#include "platform/core/json_text.h"
#include "platform/input/joystick.h"

namespace platform {

using Json = nlohmann::json;

namespace {
Vec2 ReadVec2(const Json& v, const std::string& file, const std::string& path) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw AssetError(file, path, "expected [x, y], found " + DescribeJson(v));
  const double x = v[0].get<double>(), y = v[1].get<double>();
  // Screen pixels and stick axes: anything beyond a float is no position.
  if (std::abs(x) > 1e9 || std::abs(y) > 1e9) throw AssetError(file, path, "expected [x, y] within range");
  // Both values are within 1e9 here, far inside float's range, so the narrowing is defined. It can
  // still round: 16777217 becomes 16777216.
  return {static_cast<float>(x), static_cast<float>(y)};
}
std::vector<std::string> ReadKeys(const Json& v, const std::string& file, const std::string& path) {
  if (!v.is_array()) throw AssetError(file, path, "expected a list of key names");
  std::vector<std::string> keys;
  for (size_t i = 0; i < v.size(); ++i) {
    // The index goes into the error path, so a number as the second key of step 3 is reported at
    // /steps/3/keys/1.
    if (!v[i].is_string())
      throw AssetError(file, path + "/" + std::to_string(i), "expected a key name, found " + DescribeJson(v[i]));
    keys.push_back(v[i].get<std::string>());
  }
  return keys;
}
// Converts the parser's exception so that callers handle one type, AssetError, for bad syntax and
// bad content alike. The JSON path is empty because text that does not parse has no paths yet.
Json ParseText(const std::string& text, const std::string& file) {
  try {
    return ParseJsonText(text, file);
  } catch (const JsonTextError& e) {
    throw AssetError(file, "",
                     "bad JSON at line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) + ": " +
                         e.reason());
  }
}
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string(), "", "cannot open the file");
  std::stringstream ss;
  // An empty file inserts nothing and sets the fail state of ss, but str() still returns an empty
  // string, which is then left to ParseText.
  ss << in.rdbuf();
  return ss.str();
}
Json ToJson(const RecordedFrame& f) {
  const InputState& s = f.input;
  Json j;
  j["down"] = s.pointerDown;
  j["pointer"] = {s.pointer.x, s.pointer.y};
  // Fields at their default are left out, and FromJson leaves a missing field at its default, so
  // the pair round-trips.
  if (!s.keys.empty()) j["keys"] = s.keys;
  if (s.gamepadStick != Vec2(0)) j["stick"] = {s.gamepadStick.x, s.gamepadStick.y};
  // Edges only when there are some: a frame with none is the usual case.
  if (f.edges.pointerPressed) j["pressed"] = true;
  if (f.edges.pointerReleased) j["released"] = true;
  if (!f.edges.keysPressed.empty()) j["keysPressed"] = f.edges.keysPressed;
  // Unlike the stick, a joystick direction of (0, 0) is written too: its presence alone says that
  // the joystick was being steered.
  if (f.joystick) {
    j["joystick"] = {f.joystick->x, f.joystick->y};
    j["joystickDragging"] = f.joystickDragging;
  }
  return j;
}
// The inverse of ToJson. Only "down" and "pointer" are required. Unknown keys are passed over,
// which matters because InputRecording::Parse keeps "frame" in the same object.
RecordedFrame FromJson(const Json& j, const std::string& file, const std::string& path) {
  if (!j.is_object()) throw AssetError(file, path, "expected an input state object");
  RecordedFrame f;
  InputState& s = f.input;
  if (!j.contains("down") || !j["down"].is_boolean()) throw AssetError(file, path + "/down", "expected true or false");
  s.pointerDown = j["down"].get<bool>();
  if (!j.contains("pointer")) throw AssetError(file, path + "/pointer", "expected [x, y]");
  s.pointer = ReadVec2(j["pointer"], file, path + "/pointer");
  if (j.contains("keys")) s.keys = ReadKeys(j["keys"], file, path + "/keys");
  if (j.contains("stick")) s.gamepadStick = ReadVec2(j["stick"], file, path + "/stick");
  // The first letter picks the target field below: 'p' for pressed, otherwise released. A third
  // name in this list would need a different selection.
  for (const char* edge : {"pressed", "released"}) {
    if (!j.contains(edge)) continue;
    if (!j[edge].is_boolean()) throw AssetError(file, path + "/" + edge, "expected true or false");
    (edge[0] == 'p' ? f.edges.pointerPressed : f.edges.pointerReleased) = j[edge].get<bool>();
  }
  if (j.contains("keysPressed")) f.edges.keysPressed = ReadKeys(j["keysPressed"], file, path + "/keysPressed");
  if (j.contains("joystick")) {
    f.joystick = ReadVec2(j["joystick"], file, path + "/joystick");
    if (j.contains("joystickDragging")) {
      if (!j["joystickDragging"].is_boolean())
        throw AssetError(file, path + "/joystickDragging", "expected true or false");
      f.joystickDragging = j["joystickDragging"].get<bool>();
    }
  }
  return f;
}
}  // namespace

InputScript InputScript::Load(const std::filesystem::path& file) { return Parse(ReadText(file), file.string()); }

InputScript InputScript::Parse(const std::string& text, const std::string& file) {
  const Json j = ParseText(text, file);
  if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array())
    throw AssetError(file, "/steps", "expected a list of steps");
  InputScript out;
  // Starting below 0 lets a first step at frame 0 through. Equal frames are allowed, so steps at 5
  // and 5 both load and apply in list order, while 5 followed by 3 is refused.
  int64_t last = -1;
  for (size_t i = 0; i < j["steps"].size(); ++i) {
    const Json& s = j["steps"][i];
    const std::string path = "/steps/" + std::to_string(i);
    if (!s.is_object()) throw AssetError(file, path, "expected a step object");
    // Everything but "frame" is optional, so without this check a misspelt key would load as a
    // step that silently does nothing.
    for (auto& [k, _] : s.items())
      if (k != "frame" && k != "down" && k != "pointer" && k != "keys" && k != "stick" && k != "joystick")
        throw AssetError(file, path + "/" + k, "unknown key (expected frame, down, pointer, keys, stick or joystick)");
    InputScriptStep st;
    // The order of tests matters: operator[] on a const Json must not be given a missing key. An
    // integer too large for int64_t but still held as unsigned wraps to a negative value here and
    // is refused as well.
    if (!s.contains("frame") || !s["frame"].is_number_integer() || s["frame"].get<int64_t>() < 0)
      throw AssetError(file, path + "/frame", "expected a frame number of 0 or more");
    st.frame = s["frame"].get<int64_t>();
    if (st.frame < last) throw AssetError(file, path + "/frame", "steps must come in frame order");
    last = st.frame;
    if (s.contains("down")) {
      if (!s["down"].is_boolean()) throw AssetError(file, path + "/down", "expected true or false");
      st.down = s["down"].get<bool>();
    }
    if (s.contains("pointer")) st.pointer = ReadVec2(s["pointer"], file, path + "/pointer");
    if (s.contains("stick")) st.stick = ReadVec2(s["stick"], file, path + "/stick");
    if (s.contains("keys")) st.keys = ReadKeys(s["keys"], file, path + "/keys");
    if (s.contains("joystick")) {
      // The typed empty optional sets the outer optional and leaves the inner one empty, meaning
      // "release". Assigning std::nullopt would clear the outer one, meaning "this step says
      // nothing about the joystick".
      if (s["joystick"].is_null())
        st.joystick = std::optional<Vec2>();
      else
        st.joystick = std::optional<Vec2>(ReadVec2(s["joystick"], file, path + "/joystick"));
    }
    out.steps.push_back(std::move(st));
  }
  return out;
}

// Finds the first change that starts after the frame and steps back one. With changes at 0, 4 and
// 9, frame 6 finds 9 and returns the entry of 4. An empty list or a negative frame gives the
// static resting frame; a frame past the end gives the last entry. A reference into the list can
// dangle after Append.
const RecordedFrame& InputRecording::At(int64_t frame) const {
  static const RecordedFrame kNothing;
  auto it = std::upper_bound(changes.begin(), changes.end(), frame,
                             [](int64_t f, const auto& c) { return f < c.first; });
  return it == changes.begin() ? kNothing : std::prev(it)->second;
}

void InputRecording::Append(const RecordedFrame& f) {
  // Frames A, A, B, A are stored as (0, A), (2, B), (3, A) with a count of 4. The first frame is
  // stored even when it is at rest, which keeps the list starting at 0. The count is raised
  // afterwards because until then it is the index of the frame being added.
  if (changes.empty() || !(changes.back().second == f)) changes.emplace_back(frameCount_, f);
  ++frameCount_;
}

void InputRecording::Save(const std::filesystem::path& file) const {
  Json j;
  j["format"] = "heist-input";
  j["version"] = 1;
  // Only the frames where something changed; the others repeat the last one.
  Json list = Json::array();
  for (const auto& [at, f] : changes) {
    Json c = ToJson(f);
    c["frame"] = at;
    list.push_back(std::move(c));
  }
  if (!session.empty()) {
    Json sj = Json::object();
    for (const auto& [k, v] : session) sj[k] = v;
    j["session"] = std::move(sj);
  }
  j["frameCount"] = frameCount_;
  j["changes"] = std::move(list);
  std::ofstream out(file);
  if (!out) throw Exception("Cannot write the input recording " + file.string());
  out << j.dump(1) << "\n";
  if (!out) throw Exception("Cannot write the input recording " + file.string());
}

InputRecording InputRecording::Load(const std::filesystem::path& file) { return Parse(ReadText(file), file.string()); }

InputRecording InputRecording::Parse(const std::string& text, const std::string& f) {
  const Json j = ParseText(text, f);
  if (!j.is_object() || !j.contains("format") || j["format"] != "heist-input")
    throw AssetError(f, "/format", "expected \"heist-input\"");
  if (!j.contains("version") || j["version"] != 1) throw AssetError(f, "/version", "expected version 1");
  const auto kMaxFrames = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Requiring an unsigned number refuses -1 and 3.0, and the upper limit keeps the later cast to
  // int64_t exact.
  if (!j.contains("frameCount") || !j["frameCount"].is_number_unsigned() || j["frameCount"].get<uint64_t>() > kMaxFrames)
    throw AssetError(f, "/frameCount", "expected a frame count");
  if (!j.contains("changes") || !j["changes"].is_array()) throw AssetError(f, "/changes", "expected a list");
  // Nothing is sized from the count: the frames between changes are never stored.
  const auto count = static_cast<int64_t>(j["frameCount"].get<uint64_t>());
  InputRecording r;
  if (j.contains("session")) {
    const Json& sj = j["session"];
    if (!sj.is_object()) throw AssetError(f, "/session", "expected an object of texts");
    for (auto it = sj.begin(); it != sj.end(); ++it) {
      if (!it.value().is_string()) throw AssetError(f, "/session/" + it.key(), "expected a text");
      r.session[it.key()] = it.value().get<std::string>();
    }
  }
  const Json& list = j["changes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    const std::string path = "/changes/" + std::to_string(i);
    if (!c.is_object() || !c.contains("frame") || !c["frame"].is_number_unsigned() ||
        c["frame"].get<uint64_t>() > kMaxFrames)
      throw AssetError(f, path + "/frame", "expected a frame number");
    const auto at = static_cast<int64_t>(c["frame"].get<uint64_t>());
    // Unlike script steps, changes must be strictly increasing, and they must lie below the count.
    // With a count of 10 and a last change at 4, another 4 is refused and so is 10, while 9
    // passes. A count of 0 therefore allows no changes.
    const int64_t after = r.changes.empty() ? -1 : r.changes.back().first;
    if (at <= after || at >= count) throw AssetError(f, path + "/frame", "frames out of order or past the end");
    RecordedFrame state = FromJson(c, f, path);
    // A first change after frame 0: the frames before it rest.
    if (r.changes.empty() && at > 0) r.changes.emplace_back(0, RecordedFrame{});
    r.changes.emplace_back(at, std::move(state));
  }
  r.frameCount_ = count;
  return r;
}

std::unique_ptr<InputPlayer> InputPlayer::FromScript(InputScript script) {
  auto p = std::make_unique<InputPlayer>(Mode::Script);
  p->script_ = std::move(script);
  return p;
}
std::unique_ptr<InputPlayer> InputPlayer::FromRecording(InputRecording recording) {
  auto p = std::make_unique<InputPlayer>(Mode::Replay);
  p->recording_ = std::move(recording);
  return p;
}
std::unique_ptr<InputPlayer> InputPlayer::Recorder() { return std::make_unique<InputPlayer>(Mode::Record); }

// OnFrameStart raises frame_ after feeding, so with 3 recorded frames this turns true once the
// third call is done. An empty recording is finished at once; the other modes never finish.
bool InputPlayer::finished() const { return mode_ == Mode::Replay && frame_ >= recording_.frameCount(); }

void InputPlayer::ApplyJoystick(const RecordedFrame& f) {
  Joystick* j = Joystick::instance();
  if (!j) return;
  if (f.joystick) {
    j->SetScripted(*f.joystick, f.joystickDragging);
    // Remembers that this player took hold of the joystick, so that the branch below releases it
    // once, and only if it was steered from here.
    steeredJoystick_ = true;
  } else if (steeredJoystick_) {
    j->ClearScripted();
    steeredJoystick_ = false;
  }
}

void InputPlayer::ApplyScript() {
  // Takes every step that is due, so several at one frame all apply and the later ones win. Each
  // overwrites only the fields it sets: after a step with "down" true, one with just a pointer
  // moves it while still held down.
  while (nextStep_ < script_.steps.size() && script_.steps[nextStep_].frame <= frame_) {
    const auto& st = script_.steps[nextStep_++];
    if (st.down) scripted_.pointerDown = *st.down;
    if (st.pointer) scripted_.pointer = *st.pointer;
    if (st.keys) scripted_.keys = *st.keys;
    if (st.stick) scripted_.gamepadStick = *st.stick;
    if (st.joystick) {
      if (Joystick* j = Joystick::instance()) {
        // The first dereference gives the inner optional, the second the direction. [0, 1] steers
        // and drags, [0, 0] steers without dragging, and null hands the joystick back.
        if (*st.joystick)
          j->SetScripted(**st.joystick, **st.joystick != Vec2(0));
        else
          j->ClearScripted();
      }
    }
  }
  // Runs on frames without a step too, so the held values are sent again each frame.
  Input::Apply(scripted_);
}

void InputPlayer::OnFrameStart() {
  switch (mode_) {
    case Mode::Script:
      Input::BeginFrame();
      ApplyScript();
      break;
    case Mode::Replay:
      Input::BeginFrame();
      // Past the end the devices rest as they were last.
      if (frame_ < recording_.frameCount()) {
        // The walk below moves on only when the next change is due: with changes at 0 and 4, frame
        // 3 stays on the first and frame 4 takes the second.
        const auto& changes = recording_.changes;
        while (nextChange_ + 1 < changes.size() && changes[nextChange_ + 1].first <= frame_) ++nextChange_;
        // A recording can have a frame count but no changes; then nothing is applied.
        if (nextChange_ < changes.size()) {
          const RecordedFrame& f = changes[nextChange_].second;
          Input::Apply(f.input);
          // Frames of one change have the same edges: a frame with other edges starts a new change.
          Input::AddEdges(f.edges);
          ApplyJoystick(f);
        }
      }
      break;
    case Mode::Record: {
      // The window layer or a script has fed this frame already.
      RecordedFrame f;
      f.input = Input::Capture();
      f.edges = Input::CaptureEdges();
      // The direction is kept only while the joystick is scripted. Otherwise it stays unset, which
      // on replay makes ApplyJoystick let go of a joystick it was steering.
      if (const Joystick* j = Joystick::instance(); j && j->isScripted()) {
        f.joystick = j->scriptedDirection();
        f.joystickDragging = j->scriptedDragging();
      }
      recording_.Append(f);
      break;
    }
  }
  // Counted last, so the first call works on frame 0. It goes on counting in every mode, even past
  // the end of a recording.
  ++frame_;
}

}  // namespace platform
