/*
 * Links a component to its object and, through it, to the World. Enable changes, routines and
 * delayed calls are passed on to the World, while the component keeps its own flags, its named
 * operations and weak links to its routines. With no object there is no world, and delayed calls
 * are then dropped silently.
 */
#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/runtime/world.h"

namespace platform {

// The search for the last "::" ends at the first '<', so namespaces inside template arguments
// stay: "ns::Box<ns::Item>" has '<' at 7 and the cut at 2, giving "Box<ns::Item>". A name that
// fails to demangle goes through the same cut.
std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = (status == 0 && out) ? out : name;
  std::free(out);
  // Drop namespaces: logs and files use the plain type name.
  const auto lt = s.find('<');
  const auto cut = s.rfind("::", lt == std::string::npos ? std::string::npos : lt);
  if (cut != std::string::npos) s = s.substr(cut + 2);
  return s;
}

Component::~Component() = default;

Transform* Component::transform() const { return object_ ? object_->transform() : nullptr; }
World* Component::world() const { return object_ ? object_->world() : nullptr; }

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return typeInfo_ ? typeInfo_->name : unknown;
}

const std::string& Component::tag() const { return object_->tag(); }
bool Component::CompareTag(const std::string& t) const { return object_ && object_->CompareTag(t); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && !life_.destroyed && object_->activeInHierarchy();
}

// The flag changes even on a template or before Awake, but hooks run only for an awoken component
// on an active object. enabledCalled keeps OnEnable and OnDisable paired. Enabling runs the hook
// before telling the world; disabling tells the world first.
void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!object_ || object_->isTemplate() || life_.destroyed || !life_.awoken) return;
  if (!object_->activeInHierarchy()) return;
  World* w = object_->world();
  World::BusyScope busy(*w);
  if (value && !life_.enabledCalled) {
    life_.enabledCalled = true;
    w->CallGuarded(*this, "OnEnable", &Component::OnEnable);
    w->OnComponentEnabled(*this);
  } else if (!value && life_.enabledCalled) {
    life_.enabledCalled = false;
    w->OnComponentDisabled(*this);
    w->CallGuarded(*this, "OnDisable", &Component::OnDisable);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  World* w = world();
  if (!w || !object_ || object_->isTemplate()) {
    Log::Warning("Routine of " + typeName() + " not started: the object is not in a scene.");
    return {};
  }
  return w->StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() {
  // Iterates a copy, since stopping a routine destroys its locals, whose destructors may change
  // routines_.
  auto states = routines_;
  for (auto& weak : states)
    if (auto s = weak.lock()) RoutineHandle(s).Stop();
  routines_.clear();
}

// A routine asked to stop while running no longer counts, though its frames still exist.
size_t Component::runningRoutines() const {
  size_t n = 0;
  for (auto& weak : routines_)
    if (auto s = weak.lock(); s && !s->done && !s->stopRequested) ++n;
  return n;
}

OperationArgKind Component::OperationKind(const std::string& name) const {
  auto it = operations_.find(name);
  return it == operations_.end() ? OperationArgKind::None : it->second.kind;
}

// Kinds must match exactly: an Int argument for a Float operation returns false unless the caller
// converts it first.
bool Component::CallOperation(const std::string& name, const OperationArg& argument) {
  auto it = operations_.find(name);
  if (it == operations_.end() || it->second.kind != argument.kind) return false;
  // Copy: the operation may register others meanwhile.
  auto fn = it->second.call;
  fn(*this, argument);
  return true;
}

void Component::Invoke(const std::string& name, float delay) {
  if (World* w = world()) w->ScheduleInvoke(*this, name, delay, 0);
}
void Component::InvokeRepeating(const std::string& name, float delay, float rate) {
  if (World* w = world()) w->ScheduleInvoke(*this, name, delay, rate);
}
void Component::CancelInvoke(const std::string& name) {
  if (World* w = world()) w->CancelInvokes(*this, &name);
}
void Component::CancelInvoke() {
  if (World* w = world()) w->CancelInvokes(*this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
  World* w = world();
  return w && w->HasInvoke(*this, &name);
}
bool Component::IsInvoking() const {
  World* w = world();
  return w && w->HasInvoke(*this, nullptr);
}

}  // namespace platform
