/*
 * Runs the game frame by frame and carries scenes, objects and components from creation to
 * destruction. New objects are first built in a detached ObjectTree, by a copy, a scene builder or
 * a single Create; Adopt then binds the tree to a scene and wakes it. Enabled components wait for
 * Start and only then enter the callback lists that Step walks. A Destroy asked for during a frame
 * or inside a BusyScope is queued and carried out near the frame's end or when the outermost scope
 * closes. The current world is held in g_current, which Step sets for its own duration.
 */
#include "platform/runtime/world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/frame_stats.h"

namespace platform {

namespace {
World* g_current = nullptr;
// The position here is the list number: it indexes lists_, a component's slot array and the first
// argument of RunCallbacks (0 fixed, 1 update, 2 late), so the order must match in all three.
constexpr uint32_t kListBits[3] = {kCallFixedUpdate, kCallUpdate, kCallLateUpdate};
}  // namespace

// The tree owns the object through `objects`; the returned pointer stays valid when that vector
// grows, since only the unique_ptr moves. Only objects without a parent enter `roots`, the list
// Adopt attaches and activates.
SceneObject* ObjectTree::Create(const std::string& name, Transform* parent) {
  auto o = std::make_unique<SceneObject>(name);
  SceneObject* raw = o.get();
  objects.push_back(std::move(o));
  if (parent)
    raw->transform()->SetParent(parent, false);
  else
    roots.push_back(raw);
  return raw;
}

// Worlds can nest: the one current until now is remembered and comes back in the destructor. The
// clock is shared static state, so a new world restarts it.
World::World() : previous_(g_current) {
  g_current = this;
  Time::Reset();
  auto s = std::make_unique<Scene>("KeptAcrossLoads");
  persistent_ = s.get();
  scenes_.push_back(std::move(s));
}

World::~World() {
  // Objects go first: their OnDisable/OnDestroy may still talk to modules.
  inFrame_ = false;
  {
    // The scope closes before objects_ is cleared, so destroys queued by the callbacks are still
    // carried out while the store, scheduler and modules exist. That needs inFrame_ to be false,
    // hence the reset above.
    BusyScope busy(*this);
    for (auto& s : scenes_) DestroyRoots(*s);
  }
  objects_.Clear();
  scheduler_.ClearRoutines();
  modules_.Clear();
  // Another world may have become current since; in that case it is left in place.
  if (g_current == this) g_current = previous_;
}

World::BusyScope::BusyScope(World& w) : world(w) { ++world.busy_; }

// Only the outermost scope flushes the queue. Within a frame Step does it near the end, and the
// processingDestroys test stops a re-entrant flush, because DestroyNow opens a scope of its own
// while the queue is being worked through.
World::BusyScope::~BusyScope() {
  if (--world.busy_ == 0 && !world.inFrame_ && !world.scheduler_.processingDestroys()) world.ProcessDestroys();
}

World& World::current() {
  if (!g_current) throw InvalidOperationException("No world is running.");
  return *g_current;
}
World* World::currentOrNull() { return g_current; }

void World::RegisterObject(SceneObject* o) { objects_.Add(o); }

// Goes through a one-object tree and Adopt, so a single object is bound, linked and activated by
// the same steps as a loaded scene. With no active scene, an "Untitled" one is made first.
SceneObject* World::CreateObject(const std::string& name, Transform* parent) {
  if (!active_) CreateScene("Untitled");
  ObjectTree tree;
  tree.Create(name);
  auto roots = Adopt(std::move(tree), parent ? parent->sceneObject()->scene() : active_, parent);
  return roots.front();
}

std::unique_ptr<SceneObject> World::CreateTemplateObject(const std::string& name) {
  return std::make_unique<SceneObject>(name);
}

Scene& World::CreateScene(const std::string& name) {
  UnloadAllScenes();
  auto s = std::make_unique<Scene>(name);
  active_ = s.get();
  scenes_.push_back(std::move(s));
  return *active_;
}

// Works in three passes: bind and register all objects, attach the roots, then activate them. The
// BusyScope holds back any Destroy asked for in Awake or OnEnable until the last root has been
// activated.
std::vector<SceneObject*> World::Adopt(ObjectTree&& tree, Scene* scene, Transform* parent) {
  BusyScope busy(*this);
  if (!scene) scene = parent ? parent->sceneObject()->scene() : active_;
  if (!scene) scene = &CreateScene("Untitled");
  std::vector<SceneObject*> roots = tree.roots;
  // Bind everything before any callback so Awake sees a whole tree.
  for (auto& o : tree.objects) {
    o->BindToWorld(this, scene);
    // release() ends the tree's ownership; from here the object belongs to objects_.
    RegisterObject(o.release());
  }
  for (SceneObject* r : roots) {
    if (parent) {
      // Linked directly with the local values untouched, so the root's world pose now follows the
      // parent. MarkDirty is needed because a world matrix computed while it had no parent would
      // be stale.
      r->transform()->parent_ = parent;
      parent->children_.push_back(r->transform());
      r->transform()->MarkDirty();
    } else {
      scene->roots_.push_back(r);
    }
  }
  // Liveness is tested again for each root, since a callback of an earlier root can remove a later
  // one through DestroyImmediate, which does not wait for the scope.
  for (SceneObject* r : roots)
    if (IsAlive(r) && r->activeInHierarchy()) r->PropagateActivation(true);
  return roots;
}

// Copies one object, then recurses into its children, noting each original and its copy in `map`.
// References are left alone here; CopyToTree remaps them once the map is complete.
void World::CopyInto(const SceneObject& src, Transform* dstParent, ObjectTree& tree, RefRemapper& map,
                     std::vector<Component*>& copies) {
  SceneObject* dst = tree.Create(src.name(), dstParent);
  dst->setTag(src.tag());
  dst->setLayer(src.layer());
  dst->SetActive(src.activeSelf());
  const Transform* st = src.transform();
  dst->transform()->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
  dst->transform()->setLocalScale(st->localScale());
  map.map[&src] = dst;
  map.map[st] = dst->transform();
  // Starts at 1 because the transform, at index 0, came with the new object and has had its pose
  // copied above.
  for (size_t i = 1; i < src.components().size(); ++i) {
    const Component* c = src.components()[i].get();
    // A component waiting for its deferred destroy counts as gone already and is not copied.
    if (c->lifecycle().destroyed || c->lifecycle().destroyQueued) continue;
    const ComponentTypeInfo* info = c->typeInfo();
    // A type without a clone function is logged and left out; the rest of the object is still
    // copied.
    if (!info || !info->clone) {
      Log::Error("Cannot copy " + c->typeName() + " on " + src.name() + ": the type cannot be copied.");
      continue;
    }
    auto copy = info->clone(*c);
    Component* raw = dst->AddComponentInstance(std::move(copy), info);
    map.map[c] = raw;
    copies.push_back(raw);
  }
  for (Transform* child : st->children()) CopyInto(*child->sceneObject(), dst->transform(), tree, map, copies);
}

SceneObject* World::CopyToTree(const SceneObject& src, ObjectTree& tree, Transform* parent) {
  RefRemapper map;
  std::vector<Component*> copies;
  // The tree may already hold objects. CopyInto creates the root before its descendants, so with 3
  // objects present the copied root lands at index 3.
  const size_t first = tree.objects.size();
  CopyInto(src, parent, tree, map, copies);
  // Runs after the whole subtree is copied, because a component may refer to an object that comes
  // later in the walk and had no map entry when the component was cloned.
  for (Component* c : copies)
    if (c->typeInfo() && c->typeInfo()->remap) c->typeInfo()->remap(*c, map);
  return tree.objects[first].get();
}

SceneObject* World::Instantiate(const SceneObject& original, Transform* parent) {
  ObjectTree tree;
  CopyToTree(original, tree);
  auto roots = Adopt(std::move(tree), parent ? parent->sceneObject()->scene() : active_, parent);
  return roots.front();
}

SceneObject* World::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
  ObjectTree tree;
  SceneObject* root = CopyToTree(original, tree);
  // The root has no parent yet, so world and local pose are the same here, and Awake already sees
  // the requested position and rotation.
  root->transform()->SetPositionAndRotation(position, rotation);
  Scene* scene = parent ? parent->sceneObject()->scene() : active_;
  // Adopted without a parent even when one was given: Awake and OnEnable run while the object is
  // still a root of the parent's scene, and the parent is set afterwards.
  auto roots = Adopt(std::move(tree), scene, nullptr);
  // Placed in world space first, then hung under the parent keeping that pose.
  if (parent) roots.front()->transform()->SetParent(parent, true);
  return roots.front();
}

// Takes one of three routes: a positive delay goes on the scheduler's clock (delay 2 at time 10 is
// due at 12), an idle world destroys at once, and a world in a frame or a BusyScope queues the
// object.
void World::Destroy(SceneObject* o, float delay) {
  if (!IsAlive(o)) return;
  if (delay > 0) {
    scheduler_.DestroyAt(o, Time::time() + delay);
    return;
  }
  if (!inFrame_ && busy_ == 0) {
    DestroyNow(o);
    return;
  }
  scheduler_.QueueDestroy(o);
}

// Follows the same three routes as for objects, but refuses a transform, which must last as long
// as its object.
void World::Destroy(Component* c, float delay) {
  if (!IsAlive(c)) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("A transform cannot be destroyed alone; destroy its object.");
    return;
  }
  if (delay > 0) {
    scheduler_.DestroyAt(c, Time::time() + delay);
    return;
  }
  if (!inFrame_ && busy_ == 0) {
    DestroyComponentNow(c);
    return;
  }
  scheduler_.QueueDestroy(c);
}

void World::DestroyImmediate(SceneObject* o) {
  if (IsAlive(o)) DestroyNow(o);
}
void World::DestroyImmediate(Component* c) {
  if (IsAlive(c) && !dynamic_cast<Transform*>(c)) DestroyComponentNow(c);
}

void World::KeepAcrossLoads(SceneObject* o) {
  if (!IsAlive(o)) return;
  // The whole tree is kept, not just `o`: a child cannot live in another scene than its root, so
  // the root moves to the persistent scene and each object below it is rebound.
  Transform* t = o->transform()->root();
  SceneObject* r = t->sceneObject();
  if (r->scene() == persistent_) return;
  if (Scene* s = r->scene()) s->roots_.erase(std::remove(s->roots_.begin(), s->roots_.end(), r), s->roots_.end());
  persistent_->roots_.push_back(r);
  std::vector<Transform*> stack{t};
  while (!stack.empty()) {
    Transform* x = stack.back();
    stack.pop_back();
    x->sceneObject()->BindToWorld(this, persistent_);
    for (Transform* c : x->children()) stack.push_back(c);
  }
}

// Lists parents before their children: A with children B and D, where B has child C, gives A, B,
// C, D.
static void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
  out.push_back(o);
  for (Transform* c : o->transform()->children()) CollectSubtree(c->sceneObject(), out);
}

// Destroys the object and its subtree in fixed stages: modules are told while all is intact, then
// OnDisable, OnDestroy, detaching, marking as destroyed and finally removal from the store.
// Callbacks can thus still reach the other objects of the subtree.
void World::DestroyNow(SceneObject* o) {
  if (!IsAlive(o)) return;
  BusyScope busy(*this);
  std::vector<SceneObject*> all;
  CollectSubtree(o, all);
  for (WorldModule* m : Modules())
    for (SceneObject* x : all) m->OnObjectDestroying(*x);
  // Every component of the subtree is disabled before any is destroyed.
  for (SceneObject* x : all)
    for (size_t i = 0; i < x->components().size(); ++i) {
      // Components are walked by index with the size read afresh each time, since a callback may
      // add one and invalidate an iterator.
      Component* c = x->components()[i].get();
      c->StopAllRoutines();
      if (c->lifecycle().enabledCalled) {
        // Cleared before the callback, so that a nested disable or destroy does not call OnDisable
        // a second time. The component also leaves the callback lists first.
        c->lifecycle().enabledCalled = false;
        OnComponentDisabled(*c);
        CallGuarded(*c, "OnDisable", &Component::OnDisable);
      }
    }
  for (SceneObject* x : all)
    for (size_t i = 0; i < x->components().size(); ++i) {
      Component* c = x->components()[i].get();
      // OnDestroy is paired with Awake: a component that never woke, such as one on an object that
      // was never active, does not get it.
      if (c->lifecycle().awoken && !c->lifecycle().destroyed && !dynamic_cast<Transform*>(c))
        CallGuarded(*c, "OnDestroy", &Component::OnDestroy);
    }
  // Only the top object needs unlinking from a survivor; the others hang below it and go with it.
  o->transform()->DetachFromParent();
  for (SceneObject* x : all) {
    for (auto& c : x->components()) {
      c->lifecycle().destroyed = true;
      CancelInvokes(*c, nullptr);
      c->MarkDestroyed();
    }
    x->MarkDestroyed();
  }
  // Removal waits until the entire subtree is marked, so no object is dropped while a relative
  // still counts as alive.
  for (SceneObject* x : all) objects_.Remove(x);
}

void World::DestroyComponentNow(Component* c) {
  if (!IsAlive(c)) return;
  BusyScope busy(*this);
  c->StopAllRoutines();
  if (c->lifecycle().enabledCalled) {
    c->lifecycle().enabledCalled = false;
    OnComponentDisabled(*c);
    CallGuarded(*c, "OnDisable", &Component::OnDisable);
  }
  if (c->lifecycle().awoken) CallGuarded(*c, "OnDestroy", &Component::OnDestroy);
  c->lifecycle().destroyed = true;
  CancelInvokes(*c, nullptr);
  c->MarkDestroyed();
  // Comes last, as `c` must not be used once its object has let go of it.
  c->sceneObject()->RemoveComponentInstance(c);
}

// The persistent scene comes last, so searches prefer objects of the loaded scene over kept ones.
std::vector<Scene*> World::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s.get() != persistent_) out.push_back(s.get());
  out.push_back(persistent_);
  return out;
}

// Depth-first in sibling order; an inactive object with the right name is passed over and the
// search goes on below and after it.
SceneObject* World::FindByName(const std::string& name) const {
  for (Scene* s : loadedScenes())
    for (SceneObject* r : s->roots()) {
      std::vector<Transform*> stack{r->transform()};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->sceneObject()->name() == name && t->sceneObject()->activeInHierarchy()) return t->sceneObject();
        // Pushed in reverse because the stack hands back the last entry first: children B, C are
        // pushed as C, B and visited as B, C.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
      }
    }
  return nullptr;
}

std::vector<SceneObject*> World::FindByTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (Scene* s : loadedScenes())
    for (SceneObject* r : s->roots()) {
      std::vector<SceneObject*> all;
      CollectSubtree(r, all);
      for (SceneObject* o : all)
        if (o->CompareTag(tag) && o->activeInHierarchy()) out.push_back(o);
    }
  return out;
}

// --- scenes ---

void World::DestroyRoots(Scene& s) {
  // The list is taken whole first, so each root leaves it in constant time; OnDestroy of one
  // root may destroy another (hence liveness, not bare pointers) or even make new ones (hence the loop).
  while (!s.roots_.empty()) {
    // The shared Life outlives its object, so the `alive` test below is valid even when an earlier
    // root's OnDestroy has freed this one.
    std::vector<std::pair<SceneObject*, std::shared_ptr<detail::Life>>> roots;
    for (SceneObject* r : s.roots_) roots.emplace_back(r, r->life());
    s.roots_.clear();
    for (auto& [r, life] : roots)
      if (life->alive) DestroyNow(r);
  }
}

// Leaves active_ null; CreateScene and DoLoadScene both set a new active scene right after calling
// it.
void World::UnloadAllScenes() {
  BusyScope busy(*this);
  std::vector<std::unique_ptr<Scene>> keep;
  for (auto& s : scenes_) {
    if (s.get() == persistent_) {
      keep.push_back(std::move(s));
      continue;
    }
    DestroyRoots(*s);
  }
  scenes_ = std::move(keep);
  active_ = nullptr;
}

void World::DoLoadScene(const std::string& name) {
  if (!builder_) throw InvalidOperationException("No scene builder is installed; cannot load " + name + ".");
  // Build first: a bad file leaves the open scenes as they are.
  ObjectTree tree = builder_(*this, name);
  UnloadAllScenes();
  auto s = std::make_unique<Scene>(name);
  Scene* scene = s.get();
  scenes_.push_back(std::move(s));
  // Set before Adopt, because an Awake that creates objects puts them in the active scene; with
  // none, CreateObject would open an "Untitled" one and unload the rest.
  active_ = scene;
  Adopt(std::move(tree), scene, nullptr);
  for (WorldModule* m : Modules()) m->OnSceneLoaded(*scene);
  // Copied so that a hook may add or remove hooks without upsetting the loop; such changes count
  // from the next load.
  auto hooks = sceneLoadedHooks;
  for (auto& h : hooks) h(*scene);
}

// Within a frame just the name is stored, and a second call in that frame replaces the first.
// Outside a frame the load runs at once and its exceptions reach the caller, whereas Step catches
// and logs standard ones.
void World::LoadScene(const std::string& name) {
  if (inFrame_) {
    pendingScene_ = name;
    return;
  }
  loadError_.clear();
  DoLoadScene(name);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  // A request made during frame 5 becomes ready in frame 6 and is picked up by Step after that
  // frame's callbacks.
  op->readyFrame_ = Time::frameCount() + 1;
  asyncLoads_.push_back(op);
  return op;
}

// --- lists and lifecycle ---

void World::OnComponentEnabled(Component& c) {
  auto& lc = c.lifecycle();
  if (!lc.started) {
    QueueStart(c);
    return;
  }
  const uint32_t mask = c.typeInfo() ? c.typeInfo()->callbacks : 0;
  for (int i = 0; i < 3; ++i)
    if ((mask & kListBits[i]) && lc.slot[i] < 0) {
      // The component remembers its index, which makes leaving the list a single write. A slot of
      // -1 means not listed, and the test above prevents a double entry.
      lc.slot[i] = static_cast<int32_t>(lists_[i].size());
      lists_[i].push_back(&c);
    }
  if ((mask & kCallGUI) && lc.guiSlot < 0) {
    lc.guiSlot = static_cast<int32_t>(gui_.size());
    gui_.push_back(&c);
  }
}

void World::OnComponentDisabled(Component& c) {
  auto& lc = c.lifecycle();
  for (int i = 0; i < 3; ++i)
    if (lc.slot[i] >= 0) {
      // The entry is blanked rather than erased, since a pass may be walking this list;
      // CompactLists closes the gaps later.
      lists_[i][lc.slot[i]] = nullptr;
      lc.slot[i] = -1;
      listsDirty_ = true;
    }
  if (lc.guiSlot >= 0) {
    gui_[lc.guiSlot] = nullptr;
    lc.guiSlot = -1;
    listsDirty_ = true;
  }
}

// Moves live entries forward and rewrites their slots: A, null, C becomes A, C, and C's slot goes
// from 2 to 1. It must not run during a pass over the lists, which would then skip entries.
void World::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  for (int i = 0; i < 3; ++i) {
    auto& v = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r)
      if (v[r]) {
        v[r]->lifecycle().slot[i] = static_cast<int32_t>(w);
        v[w++] = v[r];
      }
    v.resize(w);
  }
  size_t w = 0;
  for (size_t r = 0; r < gui_.size(); ++r)
    if (gui_[r]) {
      gui_[r]->lifecycle().guiSlot = static_cast<int32_t>(w);
      gui_[w++] = gui_[r];
    }
  gui_.resize(w);
}

void World::QueueStart(Component& c) {
  auto& lc = c.lifecycle();
  if (lc.startQueued || lc.started) return;
  lc.startQueued = true;
  pendingStart_.emplace_back(&c, c.life());
}

void World::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // The queue is taken whole, so a component enabled from within a Start waits for the next
  // frame's call.
  auto list = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& [c, life] : list) {
    if (!life->alive) continue;
    auto& lc = c->lifecycle();
    lc.startQueued = false;
    // One disabled while waiting is dropped without a Start; as startQueued is now false, enabling
    // it again queues it anew.
    if (lc.started || lc.destroyed || !lc.enabledCalled) continue;
    lc.started = true;
    CallGuarded(*c, "Start", &Component::Start);
    // `alive` is tested first because `lc` refers into the component, which Start may have
    // destroyed.
    if (life->alive && lc.enabledCalled) OnComponentEnabled(*c);
  }
}

void World::CallGuarded(Component& c, const char* operation, void (Component::*fn)()) {
  // Makes a Destroy requested by the callback wait, so the handlers below can still read `c`.
  BusyScope busy(*this);
  try {
    (c.*fn)();
  } catch (const std::exception& e) {
    ReportException(c.typeName() + "." + operation, &e);
  } catch (...) {
    ReportException(c.typeName() + "." + operation, nullptr);
  }
}

// A null `e` stands for something thrown that is not a std::exception. A runtime_error "no key"
// from Door.Start logs "Door.Start: exception: no key"; with null the line ends after "exception".
void World::ReportException(const std::string& where, const std::exception* e) {
  std::string kind = "exception";
  if (auto* pe = dynamic_cast<const Exception*>(e)) kind = pe->kind();
  Log::Error(where + ": " + kind + (e ? std::string(": ") + e->what() : std::string()));
}

void World::RunCallbacks(int list, void (Component::*fn)(), const char* name) {
  auto& v = lists_[list];
  // The count is fixed up front, so components added during the pass wait for the next one.
  // Entries are read by index because an addition may reallocate the vector, and blanked ones are
  // skipped.
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    if (!c) continue;
    try {
      (c->*fn)();
    } catch (const std::exception& e) {
      ReportException(c->typeName() + "." + name, &e);
    } catch (...) {
      ReportException(c->typeName() + "." + name, nullptr);
    }
  }
}

void World::RunGUICallbacks() {
  const size_t n = gui_.size();
  // Uses CallGuarded, whose BusyScope defers destroys even when this public pass is run outside a
  // frame.
  for (size_t i = 0; i < n; ++i)
    if (Component* c = gui_[i]) CallGuarded(*c, "OnGUI", &Component::OnGUI);
}

// --- what runs later ---

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  return scheduler_.StartRoutine(owner, std::move(routine));
}

void World::ScheduleInvoke(Component& owner, const std::string& name, float delay, float rate) {
  scheduler_.ScheduleInvoke(owner, name, delay, rate);
}

void World::CancelInvokes(const Component& owner, const std::string* name) { scheduler_.CancelInvokes(owner, name); }

bool World::HasInvoke(const Component& owner, const std::string* name) const {
  return scheduler_.HasInvoke(owner, name);
}

// --- frame ---

void World::ProcessDestroys() {
  scheduler_.ProcessDestroys([this](SceneObject* o) { DestroyNow(o); },
                             [this](Component* c) { DestroyComponentNow(c); });
}

namespace {
// One hook over the modules there are when it starts (a hook may add a module, which waits for
// the next hook), each booked to its module's system: one scope switched from system to system
// rather than one per module, and no copy on the heap for a usual number of modules.
template <class Hook>
void RunModuleHook(const ModuleHost& host, Hook&& hook) {
  constexpr size_t kInline = 32;
  const size_t n = host.size();
  // With 33 or more modules the list no longer fits the arrays below, so a snapshot is walked with
  // one scope per module.
  if (n > kInline) {
    for (WorldModule* m : host.Snapshot()) {
      FrameStats::Scope cost(*m);
      hook(*m);
    }
    return;
  }
  WorldModule* list[kInline];
  FrameSystem system[kInline];
  // Both arrays are filled before the first hook runs, so a module added by a hook cannot alter
  // this round.
  for (size_t i = 0; i < n; ++i) {
    list[i] = host.at(i);
    system[i] = FrameStats::SystemOf(*list[i]);
  }
  // Must precede the scope, which reads system[0]; with no modules that entry is never filled.
  if (n == 0) return;
  FrameStats::Scope cost(system[0]);
  for (size_t i = 0; i < n; ++i) {
    cost.Switch(system[i]);
    hook(*list[i]);
  }
}
}  // namespace

void World::Step(float unscaledDt) {
  FrameStats::BeginFrame();
  FrameStats::Scope gameCost(FrameSystem::Game);  // module hooks below book to their own systems
  if (unscaledDt < 0) unscaledDt = 0;
  World* outer = g_current;
  g_current = this;
  inFrame_ = true;
  auto& t = Time::s;
  t.unscaledDeltaTime = unscaledDt;
  // Scaled time is capped, real time is not: a 0.5 s hitch with scale 1 and a cap of 0.1 advances
  // `time` by 0.1 and `unscaledTime` by 0.5.
  t.deltaTime = std::min(unscaledDt * t.timeScale, t.maximumDeltaTime);
  t.time += t.deltaTime;
  t.unscaledTime += unscaledDt;
  ++t.frameCount;

  RunModuleHook(modules_, [](WorldModule& m) { m.OnFrameStart(); });
  RunPendingStarts();

  if (t.fixedDeltaTime > 0) {
    // Unused time carries over: with a fixed step of 0.02 and 0.05 accumulated, two steps run and
    // about 0.01 is left for the next frame.
    t.fixedAccumulator += t.deltaTime;
    // A tiny tolerance keeps 1/60 s frames from drifting a step.
    while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime) {
      t.fixedAccumulator -= t.fixedDeltaTime;
      t.inFixedStep = true;
      RunCallbacks(0, &Component::FixedUpdate, "FixedUpdate");
      RunModuleHook(modules_, [dt = t.fixedDeltaTime](WorldModule& m) { m.OnPhysicsStep(dt); });
      ++physicsSteps_;
      t.fixedTime += t.fixedDeltaTime;
      scheduler_.ResumeRoutines(WaitKind::PhysicsStep, physicsSteps_);
      t.inFixedStep = false;
      // Runs between steps, when no list is being walked.
      CompactLists();
    }
  } else {
    // With fixed steps turned off nothing is saved up, so turning them on again does not set off a
    // burst of steps.
    t.fixedAccumulator = 0;
  }

  RunCallbacks(1, &Component::Update, "Update");
  scheduler_.RunInvokes();
  scheduler_.ResumeRoutines(WaitKind::Frame, physicsSteps_);
  RunModuleHook(modules_, [](WorldModule& m) { m.OnAfterUpdate(); });
  RunCallbacks(2, &Component::LateUpdate, "LateUpdate");
  RunModuleHook(modules_, [](WorldModule& m) { m.OnLateUpdate(); });
  CompactLists();

  RunModuleHook(modules_, [](WorldModule& m) { m.OnGUIBegin(); });
  RunGUICallbacks();
  RunModuleHook(modules_, [](WorldModule& m) { m.OnGUIEnd(); });
  RunModuleHook(modules_, [](WorldModule& m) { m.OnRender(); });

  // Comes after rendering, so an object destroyed through the queue still exists for the
  // LateUpdate, GUI and render stages of this frame.
  ProcessDestroys();
  RunModuleHook(modules_, [](WorldModule& m) { m.OnEndOfFrame(); });
  CompactLists();
  // Cleared before the load below, so BusyScopes opened by it flush their own destroys.
  inFrame_ = false;

  // Scene changes land between frames, so no callback sees its scene vanish.
  std::string load;
  if (!pendingScene_.empty()) load = std::exchange(pendingScene_, std::string());
  std::shared_ptr<SceneLoadOperation> async;
  // Takes at most one ready operation per frame; others stay in the list for later frames.
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end(); ++it)
    if ((*it)->readyFrame_ <= t.frameCount) {
      async = *it;
      asyncLoads_.erase(it);
      break;
    }
  if (load.empty() && async) load = async->name_;
  if (!load.empty()) {
    try {
      loadError_.clear();
      DoLoadScene(load);
    } catch (const std::exception& e) {
      loadError_ = e.what();
      Log::Error(std::string("Scene ") + load + " not loaded: " + e.what());
    }
  }
  // Also reached after a load that failed with a standard exception, so done means finished, not
  // successful; loadError_ holds the message.
  if (async) async->done_ = true;
  g_current = outer ? outer : this;
}

}  // namespace platform
