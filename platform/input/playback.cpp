#include "platform/input/playback.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/exceptions.h"
#include "platform/input/joystick.h"

namespace platform {

using Json = nlohmann::json;

namespace {
Vec2 ReadVec2(const Json& v, const std::string& file, const std::string& path) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw AssetError(file, path, "expected [x, y], found " + v.dump());
  return {v[0].get<float>(), v[1].get<float>()};
}
Json ToJson(const InputState& s) {
  Json j;
  j["down"] = s.pointerDown;
  j["pointer"] = {s.pointer.x, s.pointer.y};
  if (!s.keys.empty()) j["keys"] = s.keys;
  if (s.gamepadStick != Vec2(0)) j["stick"] = {s.gamepadStick.x, s.gamepadStick.y};
  return j;
}
InputState FromJson(const Json& j, const std::string& file, const std::string& path) {
  if (!j.is_object()) throw AssetError(file, path, "expected an input state object");
  InputState s;
  if (!j.contains("down") || !j["down"].is_boolean()) throw AssetError(file, path + "/down", "expected true or false");
  s.pointerDown = j["down"].get<bool>();
  if (!j.contains("pointer")) throw AssetError(file, path + "/pointer", "expected [x, y]");
  s.pointer = ReadVec2(j["pointer"], file, path + "/pointer");
  if (j.contains("keys")) {
    if (!j["keys"].is_array()) throw AssetError(file, path + "/keys", "expected a list of key names");
    for (auto& k : j["keys"]) {
      if (!k.is_string()) throw AssetError(file, path + "/keys", "expected a key name, found " + k.dump());
      s.keys.push_back(k.get<std::string>());
    }
  }
  if (j.contains("stick")) s.gamepadStick = ReadVec2(j["stick"], file, path + "/stick");
  return s;
}
Json ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw AssetError(file.string(), "", "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return Json::parse(ss.str());
  } catch (const Json::parse_error& e) {
    throw AssetError(file.string(), "", std::string("not valid JSON: ") + e.what());
  }
}
}  // namespace

InputScript InputScript::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw AssetError(file.string(), "", "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), file.string());
}

InputScript InputScript::Parse(const std::string& text, const std::string& file) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw AssetError(file, "", std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array())
    throw AssetError(file, "/steps", "expected a list of steps");
  InputScript out;
  int64_t last = -1;
  for (size_t i = 0; i < j["steps"].size(); ++i) {
    const Json& s = j["steps"][i];
    const std::string path = "/steps/" + std::to_string(i);
    if (!s.is_object()) throw AssetError(file, path, "expected a step object");
    for (auto& [k, _] : s.items())
      if (k != "frame" && k != "down" && k != "pointer" && k != "keys" && k != "stick" && k != "joystick")
        throw AssetError(file, path + "/" + k, "unknown key (expected frame, down, pointer, keys, stick or joystick)");
    InputScriptStep st;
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
    if (s.contains("keys")) {
      if (!s["keys"].is_array()) throw AssetError(file, path + "/keys", "expected a list of key names");
      std::vector<std::string> keys;
      for (auto& k : s["keys"]) {
        if (!k.is_string()) throw AssetError(file, path + "/keys", "expected a key name, found " + k.dump());
        keys.push_back(k.get<std::string>());
      }
      st.keys = std::move(keys);
    }
    if (s.contains("joystick")) {
      if (s["joystick"].is_null())
        st.joystick = std::optional<Vec2>();
      else
        st.joystick = std::optional<Vec2>(ReadVec2(s["joystick"], file, path + "/joystick"));
    }
    out.steps.push_back(std::move(st));
  }
  return out;
}

void InputRecording::Save(const std::filesystem::path& file) const {
  Json j;
  j["format"] = "heist-input";
  j["version"] = 1;
  // Only the frames where something changed; the others repeat the last one.
  Json changes = Json::array();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0 && frames[i] == frames[i - 1]) continue;
    Json c = ToJson(frames[i]);
    c["frame"] = i;
    changes.push_back(std::move(c));
  }
  j["frameCount"] = frames.size();
  j["changes"] = std::move(changes);
  std::ofstream out(file);
  if (!out) throw Exception("Cannot write the input recording " + file.string());
  out << j.dump(1) << "\n";
  if (!out) throw Exception("Cannot write the input recording " + file.string());
}

InputRecording InputRecording::Load(const std::filesystem::path& file) {
  const std::string f = file.string();
  Json j = ReadFile(file);
  if (!j.is_object() || j.value("format", "") != "heist-input")
    throw AssetError(f, "/format", "expected \"heist-input\"");
  if (j.value("version", 0) != 1) throw AssetError(f, "/version", "expected version 1");
  if (!j.contains("frameCount") || !j["frameCount"].is_number_unsigned())
    throw AssetError(f, "/frameCount", "expected a frame count");
  if (!j.contains("changes") || !j["changes"].is_array()) throw AssetError(f, "/changes", "expected a list");
  InputRecording r;
  const size_t count = j["frameCount"].get<size_t>();
  r.frames.reserve(count);
  InputState cur;
  for (size_t i = 0; i < j["changes"].size(); ++i) {
    const Json& c = j["changes"][i];
    const std::string path = "/changes/" + std::to_string(i);
    if (!c.is_object() || !c.contains("frame") || !c["frame"].is_number_unsigned())
      throw AssetError(f, path + "/frame", "expected a frame number");
    const size_t at = c["frame"].get<size_t>();
    if (at < r.frames.size() || at >= count) throw AssetError(f, path + "/frame", "frames out of order or past the end");
    while (r.frames.size() < at) r.frames.push_back(cur);
    cur = FromJson(c, f, path);
    r.frames.push_back(cur);
  }
  while (r.frames.size() < count) r.frames.push_back(cur);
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

bool InputPlayer::finished() const {
  return mode_ == Mode::Replay && frame_ >= static_cast<int64_t>(recording_.frames.size());
}

void InputPlayer::ApplyScript() {
  while (nextStep_ < script_.steps.size() && script_.steps[nextStep_].frame <= frame_) {
    const auto& st = script_.steps[nextStep_++];
    if (st.down) scripted_.pointerDown = *st.down;
    if (st.pointer) scripted_.pointer = *st.pointer;
    if (st.keys) scripted_.keys = *st.keys;
    if (st.stick) scripted_.gamepadStick = *st.stick;
    if (st.joystick) {
      if (Joystick* j = Joystick::instance()) {
        if (*st.joystick)
          j->SetScripted(**st.joystick, **st.joystick != Vec2(0));
        else
          j->ClearScripted();
      }
    }
  }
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
      if (frame_ < static_cast<int64_t>(recording_.frames.size())) Input::Apply(recording_.frames[frame_]);
      break;
    case Mode::Record:
      // The window layer has fed this frame already.
      recording_.frames.push_back(Input::Capture());
      break;
  }
  ++frame_;
}

}  // namespace platform
