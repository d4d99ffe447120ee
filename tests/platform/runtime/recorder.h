#pragma once
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

// A component that writes each lifecycle call it gets into a shared journal.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  bool Has(const std::string& s) const {
    for (auto& l : lines)
      if (l == s) return true;
    return false;
  }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : lines) n += l == s;
    return n;
  }
  void Clear() { lines.clear(); }
};

class Recorder : public platform::Component {
 public:
  Journal* journal = nullptr;
  std::string id = "r";
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void Update() override { Add("Update"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }

 private:
  void Add(const std::string& what) {
    if (journal) journal->Add(id + "." + what);
  }
};

// Adds a recorder wired to the journal before its Awake runs.
inline Recorder* AddRecorder(platform::SceneObject* o, Journal& j, const std::string& id) {
  // Inactive while wiring so Awake is recorded too.
  const bool was = o->activeSelf();
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->journal = &j;
  r->id = id;
  o->SetActive(was);
  return r;
}
