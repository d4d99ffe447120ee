// Generates the low-poly characters, their clips and controllers, the van's cut-scene and
// the prop prefabs. Hand-tuned numbers live here so the JSON stays consistent (bone names,
// clip paths and parameter names are shared by many files).
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Write joins each relative path to this folder, so main must set it before the first generator
// runs.
fs::path g_root;

// Replaces the whole file, so hand edits to a generated asset are lost on the next run. The path
// is relative to g_root and carries its full suffix, as in "anim/clips/idle.asset.json".
void Write(const std::string& rel, const json& j) {
  const fs::path p = g_root / rel;
  // Names such as "van/open_leave" put a clip one folder deeper, and opening the stream would not
  // create that folder.
  fs::create_directories(p.parent_path());
  std::ofstream out(p);
  out << j.dump(1) << "\n";
  std::cout << p.string() << "\n";
}

json V(float x, float y, float z) { return json::array({x, y, z}); }
// nlohmann turns a brace list made up of string-led pairs into an object, hence the double braces.
// Lists elsewhere are built with json::array, so that their content cannot turn the list itself
// into an object.
json Obj(const std::string& name) { return json{{"name", name}}; }
// Without fields the component gets an empty object rather than null. The "enabled" switch that
// some callers add sits beside "fields", not inside it.
json Comp(const std::string& type, json fields = json::object()) {
  return json{{"type", type}, {"fields", std::move(fields)}};
}
// The path starts with the name of the prefab's root, as in "Guard/Hips". It is plain text that
// this program does not check, so renaming an object means renaming it in each reference too.
json Ref(const std::string& path) { return json{{"object", path}}; }
// Asset paths leave off the suffix that Write needs: "prefabs/Bullet" stands for the file
// prefabs/Bullet.prefab.json.
json AssetRef(const std::string& path) { return json{{"asset", path}}; }
// A parent without children yet works too: operator[] adds a null and push_back turns it into an
// array. The tree gets its own value, so finish the child first; later edits to the caller's
// variable do not reach it.
void AddChild(json& parent, json child) { parent["children"].push_back(std::move(child)); }
void AddComp(json& o, json c) { o["components"].push_back(std::move(c)); }

// A visible low-poly part: a procedural shape with a colour.
json Part(const std::string& name, const std::string& shape, json size, json pos, json color,
          json rot = nullptr, const std::string& renderer = "MeshRenderer", json morphs = nullptr) {
  json o = Obj(name);
  o["position"] = std::move(pos);
  // Null means "not given" for both rot and morphs, and then the key is left out of the file.
  if (!rot.is_null()) o["rotation"] = std::move(rot);
  json mf = {{"_shape", shape}, {"_size", std::move(size)}};
  if (!morphs.is_null()) mf["_morphs"] = std::move(morphs);
  AddComp(o, Comp("MeshFilter", mf));
  // The two parts with morphs, the guard's chest and the cash machine's body, pass
  // SkinnedMeshRenderer here; the other parts keep the default.
  AddComp(o, Comp(renderer, {{"_color", std::move(color)}}));
  return o;
}

// ---------------------------------------------------------------- rig

struct BoneDef {
  // This name ties the table to the rig asset, the curves' "_bone" and the object paths in the
  // prefabs, so a rename has to be made in all of them.
  const char* name;
  // Empty for the root bone; otherwise the name of another row.
  const char* parent;
  // Offset from the parent bone, not from the character's origin.
  float x, y, z;
};

// Rest pose: standing, arms down, facing +Z; every rest rotation is the identity.
const std::vector<BoneDef>& Bones() {
  // A parent must stand above its children, because Assemble walks the table backwards. The
  // offsets add up along a chain: the foot is at 0.95 - 0.05 - 0.42 - 0.42 = 0.06, and the toes'
  // -0.06 brings them to 0. The character's origin is therefore on the ground between the feet.
  static const std::vector<BoneDef> bones = {
      {"Hips", "", 0, 0.95f, 0},
      {"Spine", "Hips", 0, 0.12f, 0},
      {"Chest", "Spine", 0, 0.18f, 0},
      {"Neck", "Chest", 0, 0.30f, 0},
      {"Head", "Neck", 0, 0.08f, 0},
      {"LeftShoulder", "Chest", -0.08f, 0.25f, 0},
      {"LeftUpperArm", "LeftShoulder", -0.12f, 0, 0},
      {"LeftLowerArm", "LeftUpperArm", 0, -0.28f, 0},
      {"LeftHand", "LeftLowerArm", 0, -0.26f, 0},
      {"RightShoulder", "Chest", 0.08f, 0.25f, 0},
      {"RightUpperArm", "RightShoulder", 0.12f, 0, 0},
      {"RightLowerArm", "RightUpperArm", 0, -0.28f, 0},
      {"RightHand", "RightLowerArm", 0, -0.26f, 0},
      {"LeftUpperLeg", "Hips", -0.1f, -0.05f, 0},
      {"LeftLowerLeg", "LeftUpperLeg", 0, -0.42f, 0},
      {"LeftFoot", "LeftLowerLeg", 0, -0.42f, 0},
      {"LeftToes", "LeftFoot", 0, -0.06f, 0.12f},
      {"RightUpperLeg", "Hips", 0.1f, -0.05f, 0},
      {"RightLowerLeg", "RightUpperLeg", 0, -0.42f, 0},
      {"RightFoot", "RightLowerLeg", 0, -0.42f, 0},
      {"RightToes", "RightFoot", 0, -0.06f, 0.12f},
  };
  return bones;
}

// Bone and object name are the same text, because Character names its objects straight from the
// same table.
void WriteRig() {
  json bones = json::array();
  for (const auto& b : Bones()) bones.push_back({{"_bone", b.name}, {"_name", b.name}});
  Write("anim/rig/Humanoid.asset.json", {{"type", "HumanRig"}, {"fields", {{"_bones", bones}}}});
}

// The colours of one character, by body region, plus the switch between the two kinds Character
// can build.
struct Look {
  json skin, top, legs, shoes, head;
  // Decides more than looks: the tag, how the root body moves, the chest's renderer, the ragdoll,
  // and whether the extras are the cap and gun or the beanie, mask and carrying points.
  bool guard;
};

// Turns the flat map of bones into one tree by copying each bone into its parent. Since these are
// copies, parts and components must be on their bones before the call; a later change to objs does
// not show in the returned tree.
json Assemble(std::map<std::string, json>& objs) {
  // Children are attached bottom-up in reverse order of the table so each parent is whole.
  const auto& bones = Bones();
  // Backwards, LeftHand goes into LeftLowerArm before LeftLowerArm goes into LeftUpperArm.
  // Inserting at the front undoes the reversal, so Hips lists Spine, LeftUpperLeg, RightUpperLeg
  // and then its mesh. The test on the parent's first character skips Hips, which has nowhere to
  // go.
  for (auto it = bones.rbegin(); it != bones.rend(); ++it)
    if (*it->parent)
      objs[it->parent]["children"].insert(objs[it->parent]["children"].begin(), objs[it->name]);
  return objs["Hips"];
}

// Ragdoll bodies of the guard: kinematic, no gravity, colliders off until it is a ragdoll.
void AddRagdollBody(json& bone, const std::string& parentPath, json collider) {
  // The bone follows the animation while its body is kinematic, so the physics does not pull the
  // pose apart before the ragdoll is wanted.
  AddComp(bone, Comp("RigidBody", {{"_mass", 5}, {"_isKinematic", true}, {"_useGravity", false}}));
  // Set on the component itself, next to its type and fields.
  collider["enabled"] = false;
  AddComp(bone, collider);
  // An empty path marks the ragdoll's root, which hangs from nothing. Other bodies are joined at
  // their own bone's origin to the body at parentPath.
  if (!parentPath.empty())
    AddComp(bone, Comp("ConeTwistJoint", {{"_connectedBody", Ref(parentPath)},
                                          {"_anchor", V(0, 0, 0)},
                                          {"_axis", V(0, -1, 0)},
                                          {"_swingSpan1", 40},
                                          {"_swingSpan2", 40},
                                          {"_twistSpan", 20}}));
}

// Works in three stages: make each bone as a separate object, hang meshes, points and colliders on
// the bones by name, then let Assemble nest them under the root. A guard has to be named "Guard",
// because the ragdoll joints below spell out paths that begin with that name.
json Character(const std::string& name, const Look& look, const std::string& controller) {
  std::map<std::string, json> objs;
  for (const auto& b : Bones()) {
    json o = Obj(b.name);
    o["position"] = V(b.x, b.y, b.z);
    // Assemble calls insert on this list, and insert throws on a null value, so the array has to
    // exist even for a bone that gets no part.
    o["children"] = json::array();
    objs[b.name] = o;
  }
  // Body parts hang under their bones so they move with them.
  auto part = [&](const char* bone, json p) { objs[bone]["children"].push_back(std::move(p)); };
  // The bone name must be one from Bones(). The lookup would create an entry for an unknown name,
  // which Assemble never visits, and the part would be missing from the prefab without an error.
  part("Hips", Part("HipsMesh", "Box", V(0.32f, 0.18f, 0.2f), V(0, 0, 0), look.legs));
  part("Spine", Part("SpineMesh", "Box", V(0.3f, 0.22f, 0.19f), V(0, 0.09f, 0), look.top));
  // Only the guard's chest can swell: it gets the skinned renderer and an Inflate morph of 0.2.
  // The robber's morphs are null, so Part writes none.
  part("Chest", Part("ChestMesh", "Box", V(0.38f, 0.3f, 0.22f), V(0, 0.14f, 0), look.top, nullptr,
                     look.guard ? "SkinnedMeshRenderer" : "MeshRenderer",
                     look.guard ? json::array({{{"_name", "Swell"}, {"_kind", "Inflate"}, {"_amount", 0.2f}}})
                                : json()));
  part("Neck", Part("NeckMesh", "Cylinder", V(0.09f, 0.08f, 0.09f), V(0, 0.03f, 0), look.skin));
  part("Head", Part("HeadMesh", "Sphere", V(0.26f, 0.26f, 0.26f), V(0, 0.12f, 0), look.head));
  part("Head", Part("NoseMesh", "Box", V(0.04f, 0.05f, 0.05f), V(0, 0.11f, 0.13f), look.skin));
  // Both sides use the same offsets, with x at 0, because the left and right bones are already
  // mirrored in the table.
  for (const char* side : {"Left", "Right"}) {
    const std::string s = side;
    // Each limb's mesh is centred halfway to the next joint: -0.14 is half of the 0.28 to the
    // lower arm, and the legs' -0.21 is half of 0.42. Change a bone's length and its mesh offset
    // has to follow.
    part((s + "UpperArm").c_str(),
         Part(s + "UpperArmMesh", "Capsule", V(0.1f, 0.3f, 0.1f), V(0, -0.14f, 0), look.top));
    part((s + "LowerArm").c_str(),
         Part(s + "LowerArmMesh", "Capsule", V(0.09f, 0.28f, 0.09f), V(0, -0.13f, 0), look.top));
    part((s + "Hand").c_str(),
         Part(s + "HandMesh", "Box", V(0.07f, 0.1f, 0.05f), V(0, -0.05f, 0), look.skin));
    part((s + "UpperLeg").c_str(),
         Part(s + "UpperLegMesh", "Capsule", V(0.15f, 0.44f, 0.15f), V(0, -0.21f, 0), look.legs));
    part((s + "LowerLeg").c_str(),
         Part(s + "LowerLegMesh", "Capsule", V(0.12f, 0.44f, 0.12f), V(0, -0.21f, 0), look.legs));
    part((s + "Foot").c_str(),
         Part(s + "FootMesh", "Box", V(0.1f, 0.08f, 0.22f), V(0, -0.02f, 0.05f), look.shoes));
  }

  json root = Obj(name);
  // One flag picks the tag, so a character is either the player or an enemy.
  root["tag"] = look.guard ? "Enemy" : "Player";
  root["children"] = json::array();
  root["components"] = json::array();
  AddComp(root,
          Comp("Animator", {{"_controller", AssetRef(controller)}, {"_rig", AssetRef("anim/rig/Humanoid")}}));
  // The guard's root body is kinematic and without gravity, while the robber's is moved by the
  // physics and falls. The showcase overrides the robber's two flags for its own scene.
  AddComp(root, Comp("RigidBody", {{"_mass", 70},
                                   {"_isKinematic", look.guard},
                                   {"_useGravity", !look.guard},
                                   {"_interpolation", "Interpolate"},
                                   {"_constraints", 8 | 32}}));  // no tipping over
  // With its centre at 0.9 and a height of 1.8 the capsule runs from 0 to 1.8, so it stands on the
  // same ground level as the feet.
  AddComp(root, Comp("CapsuleCollider", {{"_center", V(0, 0.9f, 0)}, {"_radius", 0.3f}, {"_height", 1.8f}}));

  // Both branches still add to objs, so they have to come before the call to Assemble.
  if (!look.guard) {
    // The beanie, the hand point for the nozzle and the back point for the money stack.
    part("Head", Part("BeanieMesh", "Sphere", V(0.27f, 0.16f, 0.27f), V(0, 0.19f, -0.01f), "#1A1A1F"));
    part("Head", Part("MaskMesh", "Box", V(0.27f, 0.06f, 0.05f), V(0, 0.14f, 0.11f), "#101010"));
    // A bare object that marks a place. As a child of the hand bone it moves with the arm, and
    // whatever is attached there moves too.
    json hand = Obj("HandPoint");
    hand["position"] = V(0, -0.12f, 0.04f);
    part("RightHand", hand);
    json back = Obj("BackPoint");
    back["position"] = V(0, 0.12f, -0.2f);
    part("Chest", back);
    // Hangs on the root rather than on a bone, so the animation does not swing it about. The
    // sphere reaches from 0.6 behind the character to 1.2 in front of it.
    json sensor = Obj("AttachSensor");
    sensor["components"] = json::array(
        {Comp("SphereCollider", {{"_center", V(0, 0.9f, 0.3f)}, {"_radius", 0.9f}, {"_isTrigger", true}})});
    root["children"].push_back(sensor);
  } else {
    // Cap on the head, gun in the right hand, the point the hose nozzle attaches to.
    json cap = {{"prefab", "prefabs/Cap"}, {"name", "Cap"}, {"position", V(0, 0.2f, 0)}};
    part("Head", cap);
    // In the rest pose the arm points down, and a quarter turn about X points the gun's +Z down
    // along it. When the aim clip raises the upper arm by -90 degrees, the barrel therefore ends
    // up pointing forward.
    json gun = {{"prefab", "prefabs/Gun"},
                {"name", "Gun"},
                {"position", V(0, -0.1f, 0.04f)},
                {"rotation", V(90, 0, 0)}};
    part("RightHand", gun);
    // The chest mesh is 0.22 deep, so its front is at 0.11 and this point floats 0.05 before it.
    // WriteEnemyGuard looks it up by name and hangs the water spray there.
    json attach = Obj("HoseAttachPoint");
    attach["position"] = V(0, 0.15f, 0.16f);
    part("Chest", attach);
    // WriteEnemyGuard finds this point by its path under the head and puts the alert sign on it;
    // the run stops if the name no longer matches.
    json sign = Obj("AgroSignPoint");
    sign["position"] = V(0, 0.55f, 0);
    part("Head", sign);
    // The hips are the ragdoll's root, so they get a body and a collider but no joint.
    AddRagdollBody(objs["Hips"], "", Comp("BoxCollider", {{"_size", V(0.32f, 0.2f, 0.2f)}}));
    // A joint names the nearest bone above that has a body. Spine has none, so the chest is joined
    // to the hips, and for the same reason the head skips the neck and is joined to the chest.
    AddRagdollBody(objs["Chest"], "Guard/Hips",
                   Comp("BoxCollider", {{"_center", V(0, 0.12f, 0)}, {"_size", V(0.38f, 0.36f, 0.22f)}}));
    AddRagdollBody(objs["Head"], "Guard/Hips/Spine/Chest",
                   Comp("SphereCollider", {{"_center", V(0, 0.12f, 0)}, {"_radius", 0.13f}}));
    for (const char* side : {"Left", "Right"}) {
      const std::string s = side;
      // Shoulders have no body but are still part of the path. For the left side the lower arm's
      // joint names "Guard/Hips/Spine/Chest/LeftShoulder/LeftUpperArm".
      const std::string chest = "Guard/Hips/Spine/Chest/" + s + "Shoulder/";
      // A limb hangs down from its joint, so the centre lies half the height below it: a height of
      // 0.3 puts it at -0.15 and the capsule runs from the joint to -0.3.
      auto capsule = [](float r, float h) {
        return Comp("CapsuleCollider", {{"_center", V(0, -h / 2, 0)}, {"_radius", r}, {"_height", h}});
      };
      AddRagdollBody(objs[s + "UpperArm"], "Guard/Hips/Spine/Chest", capsule(0.05f, 0.3f));
      AddRagdollBody(objs[s + "LowerArm"], chest + s + "UpperArm", capsule(0.045f, 0.3f));
      AddRagdollBody(objs[s + "UpperLeg"], "Guard/Hips", capsule(0.075f, 0.44f));
      AddRagdollBody(objs[s + "LowerLeg"], "Guard/Hips/" + s + "UpperLeg", capsule(0.06f, 0.46f));
    }
  }
  // The last step, since it copies the bones as they are now.
  root["children"].push_back(Assemble(objs));
  return root;
}

// Both characters share one skeleton and one rig, so a clip that names bones can play on either.
// The root names match the path prefixes used in references.
void WriteCharacters() {
  Look robber{"#F2C29E", "#2B2D42", "#1F2233", "#111111", "#F2C29E", false};
  Look guard{"#E0AC84", "#2F55B5", "#1C2A59", "#0D0D0D", "#E0AC84", true};
  Write("prefabs/Robber.prefab.json", {{"root", Character("Robber", robber, "anim/controllers/Robber")}});
  Write("prefabs/Guard.prefab.json", {{"root", Character("Guard", guard, "anim/controllers/Guard")}});
}

// ---------------------------------------------------------------- clips

// Key lists: {time, x, y, z} euler degrees or positions.
struct K {
  float t, x, y, z;
};
// Keys are written in the order given. The lists in this program run forward in time, from 0 to
// the end of their clip.
json Keys(const std::vector<K>& ks) {
  json a = json::array();
  for (const auto& k : ks) a.push_back({{"t", k.t}, {"v", V(k.x, k.y, k.z)}});
  return a;
}
// An empty list leaves its channel out of the file instead of writing an empty one. To move or
// scale a bone without turning it, pass {} for the rotations, as the Hips and interface curves do.
json Curve(const std::string& bone, const std::vector<K>& rot, const std::vector<K>& pos = {},
           const std::vector<K>& scale = {}) {
  json c = {{"_bone", bone}};
  if (!rot.empty()) c["_rotations"] = Keys(rot);
  if (!pos.empty()) c["_positions"] = Keys(pos);
  if (!scale.empty()) c["_scales"] = Keys(scale);
  return c;
}
// The name may contain a folder, as in "van/open_back", and the same text is what a state passes
// to S to play the clip.
void Clip(const std::string& name, float length, bool loop, json curves, json events = json::array()) {
  Write("anim/clips/" + name + ".asset.json", {{"type", "AnimationClip"},
                                               {"fields",
                                                {{"_length", length},
                                                 {"_loop", loop},
                                                 {"_curves", std::move(curves)},
                                                 {"_events", std::move(events)}}}});
}

// A looping swing a -> b -> a over `len`.
std::vector<K> Swing(float len, float ax, float bx, float y = 0, float z = 0, float by = 0, float bz = 0) {
  // The middle key takes y and z from by and bz, which default to 0. To hold an angle steady, pass
  // it twice: (1, -35, -37, 0, 10, 0, 10) keeps z at 10, while leaving out the last two would
  // swing it to 0 and back. The first and last keys are equal, so the loop has no jump.
  return {{0, ax, y, z}, {len / 2, bx, by, bz}, {len, ax, y, z}};
}

// Clips that follow each other must agree on the pose. The end of shock_fall, with the hips at -85
// degrees and position (0, 0.2, -0.5), is also the start of get_up. The events are as tightly
// bound: GotUp comes at 1.2, the full length of its clip, and Shot at 0.12, the last key before
// the arm kicks up from -90 to -105.
void WriteClips() {
  // Position keys are the bone's whole local position, not an offset from rest, so this has to
  // equal the height of Hips in Bones(). With another value the character would sink or float as
  // soon as a clip plays.
  const float hy = 0.95f;
  // The Hips curve uses Swing for a position: x stays 0 while y dips from 0.95 to 0.94 after one
  // second and returns.
  Clip("idle", 2, true,
       {Curve("Spine", Swing(2, 0, 3)), Curve("Hips", {}, Swing(2, 0, 0, hy, 0, hy - 0.01f, 0)),
        Curve("LeftUpperArm", Swing(2, 0, 2, 0, -4, 0, -6)),
        Curve("RightUpperArm", Swing(2, 0, 2, 0, 4, 0, 6)), Curve("Head", Swing(2, 0, -2))});
  // Legs swing in opposite phase, arms against the legs.
  auto gait = [&](const std::string& name, float len, float leg, float knee, float arm, float elbow,
                  float lean, float bob) {
    // A quarter of the cycle. The legs are furthest apart at 0 and 2q and level with each other at
    // q and 3q; for the run, 0.6 s long, q is 0.15 s.
    const float q = len / 4;
    json c = json::array();
    // A negative angle swings a hanging limb forward, so the left leg starts in front and the
    // right one behind.
    c.push_back(Curve("LeftUpperLeg", {{0, -leg, 0, 0}, {2 * q, leg, 0, 0}, {len, -leg, 0, 0}}));
    c.push_back(Curve("RightUpperLeg", {{0, leg, 0, 0}, {2 * q, -leg, 0, 0}, {len, leg, 0, 0}}));
    // The large bend comes at q on the left and at 3q on the right, half a cycle apart like the
    // legs themselves. Both knees keep at least 5 degrees, so the legs are never quite straight.
    c.push_back(Curve("LeftLowerLeg",
                      {{0, 5, 0, 0}, {q, knee, 0, 0}, {2 * q, 5, 0, 0}, {3 * q, 10, 0, 0}, {len, 5, 0, 0}}));
    c.push_back(Curve("RightLowerLeg",
                      {{0, 5, 0, 0}, {q, 10, 0, 0}, {2 * q, 5, 0, 0}, {3 * q, knee, 0, 0}, {len, 5, 0, 0}}));
    // The signs are the reverse of the leg on the same side. The z of 5 degrees, mirrored between
    // left and right, is the same in each key and so stays constant.
    c.push_back(Curve("LeftUpperArm", {{0, arm, 0, -5}, {2 * q, -arm, 0, -5}, {len, arm, 0, -5}}));
    c.push_back(Curve("RightUpperArm", {{0, -arm, 0, 5}, {2 * q, arm, 0, 5}, {len, -arm, 0, 5}}));
    // Two equal keys hold the elbow at a fixed bend for the whole cycle; only the upper arm
    // swings.
    c.push_back(Curve("LeftLowerArm", {{0, -elbow, 0, 0}, {len, -elbow, 0, 0}}));
    c.push_back(Curve("RightLowerArm", {{0, -elbow, 0, 0}, {len, -elbow, 0, 0}}));
    c.push_back(Curve("Spine", {{0, lean, 0, 0}, {len, lean, 0, 0}}));
    // The body rises twice per cycle, at q and 3q, when the legs pass each other, and is lowest
    // when they are spread. The run lifts it from 0.95 to 1.02.
    c.push_back(Curve(
        "Hips", {},
        {{0, 0, hy, 0}, {q, 0, hy + bob, 0}, {2 * q, 0, hy, 0}, {3 * q, 0, hy + bob, 0}, {len, 0, hy, 0}}));
    // The first and last keys of each curve are equal, which is what lets the clip loop without a
    // jerk.
    Clip(name, len, true, c);
  };
  // Walk and run differ only in these numbers. The run has a shorter cycle, wider swings, elbows
  // bent at 70 degrees and a spine leaning 14 degrees instead of 3.
  gait("walk", 1.0f, 25, 30, 20, 10, 3, 0.03f);
  gait("run", 0.6f, 45, 80, 45, 70, 14, 0.07f);
  // Upper body only (its layer masks the shoulders): the nozzle held out front.
  Clip(
      "carry_hose", 1, true,
      {Curve("RightUpperArm", Swing(1, -55, -58, 0, -10, 0, -10)), Curve("RightLowerArm", Swing(1, -35, -38)),
       Curve("LeftUpperArm", Swing(1, -35, -37, 0, 10, 0, 10)), Curve("LeftLowerArm", Swing(1, -40, -42))});
  // Knocked backwards to the ground.
  Clip("shock_fall", 0.8f, false,
       {Curve("Hips", {{0, 0, 0, 0}, {0.5f, -60, 0, 0}, {0.8f, -85, 0, 0}},
              {{0, 0, hy, 0}, {0.5f, 0, 0.5f, -0.3f}, {0.8f, 0, 0.2f, -0.5f}}),
        Curve("LeftUpperArm", {{0, 0, 0, 0}, {0.8f, -20, 0, -60}}),
        Curve("RightUpperArm", {{0, 0, 0, 0}, {0.8f, -20, 0, 60}}),
        Curve("LeftUpperLeg", {{0, 0, 0, 0}, {0.8f, -30, 0, 0}}),
        Curve("RightUpperLeg", {{0, 0, 0, 0}, {0.8f, -10, 0, 0}}),
        Curve("Head", {{0, 0, 0, 0}, {0.8f, 20, 0, 0}})});
  // Back up from the fallen pose; the end calls GotUp.
  Clip("get_up", 1.2f, false,
       {Curve("Hips", {{0, -85, 0, 0}, {0.5f, -20, 0, 0}, {1.2f, 0, 0, 0}},
              {{0, 0, 0.2f, -0.5f}, {0.6f, 0, 0.6f, -0.2f}, {1.2f, 0, hy, 0}}),
        Curve("LeftUpperArm", {{0, -20, 0, -60}, {0.6f, -40, 0, -20}, {1.2f, 0, 0, 0}}),
        Curve("RightUpperArm", {{0, -20, 0, 60}, {0.6f, -40, 0, 20}, {1.2f, 0, 0, 0}}),
        Curve("LeftUpperLeg", {{0, -30, 0, 0}, {0.6f, -80, 0, 0}, {1.2f, 0, 0, 0}}),
        Curve("LeftLowerLeg", {{0, 0, 0, 0}, {0.6f, 90, 0, 0}, {1.2f, 0, 0, 0}}),
        Curve("RightUpperLeg", {{0, -10, 0, 0}, {0.6f, -40, 0, 0}, {1.2f, 0, 0, 0}}),
        Curve("Head", {{0, 20, 0, 0}, {1.2f, 0, 0, 0}})},
       json::array({{{"_time", 1.2f}, {"_operation", "GotUp"}}}));
  // Gun arm straight out front, the other arm steadying it.
  Clip("aim", 1, true,
       {Curve("RightUpperArm", Swing(1, -90, -88)), Curve("RightLowerArm", {{0, 0, 0, 0}, {1, 0, 0, 0}}),
        Curve("LeftUpperArm", Swing(1, -70, -69, 0, 30, 0, 30)),
        Curve("LeftLowerArm", {{0, -30, 0, 0}, {1, -30, 0, 0}}),
        Curve("Spine", {{0, 0, -10, 0}, {1, 0, -10, 0}})});
  // The gun fires level (the bullet leaves the muzzle where the arm points), then kicks up.
  Clip("shot", 0.6f, false,
       {Curve("RightUpperArm", {{0, -90, 0, 0}, {0.12f, -90, 0, 0}, {0.22f, -105, 0, 0}, {0.6f, -90, 0, 0}}),
        Curve("RightLowerArm", {{0, 0, 0, 0}, {0.12f, 0, 0, 0}, {0.22f, -15, 0, 0}, {0.6f, 0, 0, 0}}),
        Curve("LeftUpperArm", {{0, -70, 0, 30}, {0.6f, -70, 0, 30}}),
        Curve("LeftLowerArm", {{0, -30, 0, 0}, {0.6f, -30, 0, 0}}),
        Curve("Spine", {{0, 0, -10, 0}, {0.12f, 0, -10, 0}, {0.22f, -4, -10, 0}, {0.6f, 0, -10, 0}})},
       json::array({{{"_time", 0.12f}, {"_operation", "Shot"}}}));

  // Van doors: the side (leave) door swings out about its front hinge, the back doors apart.
  Clip("van/open_leave", 0.5f, false, {Curve("LeaveDoor", {{0, 0, 0, 0}, {0.5f, 0, 100, 0}})});
  // Starts at the angle where open_leave ends. The door states switch with a blend time of 0, so a
  // different first key would show as a jump.
  Clip("van/close_leave", 0.5f, false, {Curve("LeaveDoor", {{0, 0, 100, 0}, {0.5f, 0, 0, 0}})});
  // The two doors turn by equal and opposite angles, as their pivots are at opposite edges of the
  // van.
  Clip("van/open_back", 0.6f, false,
       {Curve("BackDoorLeft", {{0, 0, 0, 0}, {0.6f, 0, -110, 0}}),
        Curve("BackDoorRight", {{0, 0, 0, 0}, {0.6f, 0, 110, 0}})});
  // Mirrors open_back: the first keys are its last ones, and both doors end at 0, their pose in
  // the prefab.
  Clip("van/close_back", 0.6f, false,
       {Curve("BackDoorLeft", {{0, 0, -110, 0}, {0.6f, 0, 0, 0}}),
        Curve("BackDoorRight", {{0, 0, 110, 0}, {0.6f, 0, 0, 0}})});

  // Interface pops: scale of the animated child.
  Clip("ui/fill", 0.4f, false,
       {Curve("Fill", {}, {}, {{0, 0, 0, 1}, {0.25f, 1.3f, 1.3f, 1}, {0.4f, 1, 1, 1}})});
  // Grows from a fifth of full size to 1.15, then settles at 1. The z scale stays 1, since only
  // the flat axes are animated.
  Clip("ui/show", 0.35f, false,
       {Curve("Content", {}, {}, {{0, 0.2f, 0.2f, 1}, {0.2f, 1.15f, 1.15f, 1}, {0.35f, 1, 1, 1}})});
  // Begins and ends at normal size, unlike the other two pops, so an icon that is already on
  // screen can play it again and again.
  Clip("ui/collect", 0.3f, false,
       {Curve("Icon", {}, {}, {{0, 1, 1, 1}, {0.12f, 1.35f, 1.35f, 1}, {0.3f, 1, 1, 1}})});
}

// ---------------------------------------------------------------- controllers

json P(const std::string& n, const std::string& type, float def = 0) {
  // Declares a parameter of a state machine. The name is what conditions, the blend and the
  // triggering code refer to, so it has to be spelled alike in each place.
  return {{"_name", n}, {"_type", type}, {"_default", def}};
}
// The defaults suit a trigger or a bool that must be set. "False" asks for a bool that is off, and
// value matters for a comparison such as "Greater" 0.1.
json C(const std::string& p, const std::string& mode = "True", float value = 0) {
  return {{"_parameter", p}, {"_mode", mode}, {"_value", value}};
}
// A transition that waits for its conditions, blending over 0.15 s unless told otherwise. Callers
// may add keys to the result, as shockAny and leaveAim do.
json T(const std::string& to, json conds, float blendTime = 0.15f) {
  return {{"_to", to}, {"_blendTime", blendTime}, {"_conditions", std::move(conds)}};
}
// Once the state has played (to its end by default).
json TExit(const std::string& to, float blendTime, float played = 1) {
  // The empty condition list leaves the played share as the only requirement, so the state is left
  // without a trigger.
  return {{"_to", to}, {"_blendTime", blendTime}, {"_whenPlayed", played}, {"_conditions", json::array()}};
}
// Without a clip name the "_clip" key is left out, which makes a state that plays nothing, such as
// Empty, Idle and Closed.
json S(const std::string& name, const std::string& clip, json transitions = json::array()) {
  json s = {{"_name", name}, {"_transitions", std::move(transitions)}};
  if (!clip.empty()) s["_clip"] = AssetRef("anim/clips/" + clip);
  return s;
}
// One state covers standing, walking and running, placed along "speed" at 0, walkAt and 1. With
// walkAt 0.3, a speed of 0.65 lies halfway between walk and run. The controller that uses it must
// declare a parameter called "speed".
json Locomotion(float walkAt, json transitions) {
  return {{"_name", "Locomotion"},
          {"_blendBy", "speed"},
          {"_blend", json::array({{{"_clip", AssetRef("anim/clips/idle")}, {"_at", 0}},
                                  {{"_clip", AssetRef("anim/clips/walk")}, {"_at", walkAt}},
                                  {{"_clip", AssetRef("anim/clips/run")}, {"_at", 1}}})},
          {"_transitions", std::move(transitions)}};
}
// The mask lists the bones or objects the layer is for, and any holds transitions that can be
// taken whatever the current state is. Both are empty unless given.
json Layer(const std::string& name, json states, json mask = json::array(), json any = json::array()) {
  return {{"_name", name},
          {"_mix", 1},
          {"_mask", std::move(mask)},
          {"_states", std::move(states)},
          {"_fromAnyState", std::move(any)}};
}
// The name is also the file name, so it must match the text in AssetRef, such as
// "anim/controllers/Guard".
void Controller(const std::string& name, json params, json layers) {
  Write("anim/controllers/" + name + ".asset.json",
        {{"type", "AnimationStateMachine"},
         {"fields", {{"_parameters", std::move(params)}, {"_layers", std::move(layers)}}}});
}
// Closed (nothing playing) -> Open -> Closing -> Open ..., for one set of doors.
json DoorLayer(const std::string& name, const std::string& open, const std::string& close, json mask) {
  // Each of the two names serves twice, as the trigger and as the clip under "van/". Closed is
  // left once and not entered again: after the first opening the layer goes back and forth between
  // Open and Closing, whose clip ends with the doors shut.
  return Layer(
      name,
      json::array({S("Closed", "", json::array({T("Open", json::array({C(open)}), 0)})),
                   S("Open", "van/" + open, json::array({T("Closing", json::array({C(close)}), 0)})),
                   S("Closing", "van/" + close, json::array({T("Open", json::array({C(open)}), 0)}))}),
      std::move(mask));
}

// The characters' state names are tied to each other by text, so a transition's target has to be a
// state of the same layer.
void WriteControllers() {
  // Lives in the layer's any-state list, which is why the robber's Locomotion needs no transitions
  // of its own and a shock also interrupts getting up.
  json shockAny = T("Shock", json::array({C("shock")}), 0.1f);
  // Lets a second shock start the fall again while the first is still playing.
  shockAny["_restartsSelf"] = true;
  Controller(
      "Robber",
      json::array(
          {P("speed", "Float"), P("carry_hose", "Bool"), P("shock", "Trigger"), P("get_up", "Trigger")}),
      json::array({Layer("Base",
                         json::array({Locomotion(0.3f, json::array()),
                                      S("Shock", "shock_fall",
                                        json::array({T("GetUp", json::array({C("get_up")}), 0.2f)})),
                                      S("GetUp", "get_up",
                                        json::array({T("GetUp", json::array({C("get_up")}), 0.1f),
                                                     TExit("Locomotion", 0.2f)}))}),
                         json::array(), json::array({shockAny})),
                   Layer("Carry",
                         json::array(
                             {S("Empty", "", json::array({T("Carry", json::array({C("carry_hose")}), 0.2f)})),
                              S("Carry", "carry_hose",
                                json::array({T("Empty", json::array({C("carry_hose", "False")}), 0.2f)}))}),
                         json::array({"LeftShoulder", "RightShoulder"}))}));
  // Patrol speed 0.25 of the chase speed walks, a chase runs. A guard stops running when it starts
  // aiming: the aim pose holds while it slows down (a walk away leaves it once it has played a
  // little), and a shot fires from whatever pose it is in, since the shot clip's event is the shot.
  json leaveAim = T("Locomotion", json::array({C("speed", "Greater", 0.1f)}), 0.2f);
  // Adds a second requirement to the speed test: 0.4 of the aim clip must have played. That clip
  // lasts 1 s, so a guard still slowing down holds its aim for about 0.4 s before it can walk off.
  leaveAim["_whenPlayed"] = 0.4f;
  Controller(
      "Guard", json::array({P("speed", "Float"), P("aim", "Trigger"), P("shot", "Trigger")}),
      json::array({Layer(
          "Base",
          json::array(
              {Locomotion(0.25f, json::array({T("Aim", json::array({C("aim")}), 0.15f),
                                             T("Shot", json::array({C("shot")}), 0.05f)})),
               S("Aim", "aim", json::array({T("Shot", json::array({C("shot")}), 0.05f), leaveAim})),
               S("Shot", "shot",
                 json::array({T("Aim", json::array({C("aim")}), 0.1f), TExit("Locomotion", 0.25f)}))}))}));
  // Two layers with separate masks, so the side door and the back doors can be opened and closed
  // independently of each other.
  Controller("Van",
             json::array({P("open_leave", "Trigger"), P("close_leave", "Trigger"), P("open_back", "Trigger"),
                          P("close_back", "Trigger")}),
             json::array({DoorLayer("LeaveDoor", "open_leave", "close_leave", json::array({"LeaveDoor"})),
                          DoorLayer("BackDoors", "open_back", "close_back",
                                    json::array({"BackDoorLeft", "BackDoorRight"}))}));
  // Builds a machine with one trigger and one clip. Without again it plays once and stays in Play,
  // which has no way out, so the final scale remains.
  auto pop = [](const std::string& name, const std::string& trigger, const std::string& clip, bool again) {
    json any = json::array();
    // The any-state transition covers both the first play from Idle and a restart from Play. Idle
    // therefore gets no transition of its own in this case.
    if (again) {
      json t = T("Play", json::array({C(trigger)}), 0);
      t["_restartsSelf"] = true;
      any.push_back(t);
    }
    Controller(
        name, json::array({P(trigger, "Trigger")}),
        json::array({Layer(
            "Base",
            json::array({S("Idle", "",
                           again ? json::array() : json::array({T("Play", json::array({C(trigger)}), 0)})),
                         S("Play", clip)}),
            json::array(), any)}));
  };
  // Plays once: a later "fill" trigger finds no transition to take.
  pop("Star", "fill", "ui/fill", false);
  pop("Reward", "show", "ui/show", false);
  // Repeats, so coins collected in quick succession each make the icon jump.
  pop("CoinLabel", "collect", "ui/collect", true);
}

// ---------------------------------------------------------------- cut-scene

void WriteCutscene() {
  // A signal asset carries no fields. Its path alone is its identity, and both markers and
  // receivers refer to it by that path.
  Write("anim/signals/Pause.asset.json", {{"type", "SignalAsset"}, {"fields", json::object()}});
  Write("anim/signals/Resume.asset.json", {{"type", "SignalAsset"}, {"fields", json::object()}});
  // The van pulls away, stops for a moment with the character aboard (pause marker), then
  // drives off along the road and turns out of sight.
  json keys = json::array();
  // The van stays on the ground and turns about the vertical axis only, so a key needs just x, z
  // and a yaw in degrees.
  auto key = [&](float t, float x, float z, float yaw) {
    keys.push_back({{"t", t}, {"position", V(x, 0, z)}, {"rotation", V(0, yaw, 0)}});
  };
  key(0, 0, 0, 0);
  // The Pause marker below has the same time, so the van halts exactly at this key, 1.5 units from
  // where it started. Move one and the other has to move with it.
  key(1.0f, 0, 1.5f, 0);
  key(3.0f, 0, 9, 0);
  key(4.5f, 3, 16, 40);
  // The last key falls on the sequence's "_duration" of 6; a later key would lie outside it.
  key(6.0f, 10, 20, 80);
  // The game's leave cut-scene uses its own pause-marker kind; the showcase copy plain
  // signal markers, so it plays before the game's types are registered.
  auto sequence = [&](const std::string& file, const std::string& markerKind) {
    // Both files get the same keys and timing and differ only in the marker's type. The track is
    // relative, so the path starts from wherever the van stands in its scene, and its name "Van"
    // is what a player's binding has to use.
    Write(
        file,
        {{"type", "CutsceneSequence"},
         {"fields",
          {{"_duration", 6.0},
           {"_transformTracks", json::array({{{"_name", "Van"}, {"_relative", true}, {"_keys", keys}}})},
           {"_markerTracks",
            json::array({{{"_name", "Markers"},
                          {"_markers", json::array({{{"_type", markerKind},
                                                     {"_name", "Pause"},
                                                     {"_time", 1.0},
                                                     {"_signal", AssetRef("anim/signals/Pause")}}})}}})}}}});
  };
  // This copy can be read only where the PauseSignalEmitter type is known.
  sequence("anim/cutscenes/VanLeave.asset.json", "PauseSignalEmitter");
  // The showcase prefab's director plays this one.
  sequence("anim/cutscenes/VanShowcase.asset.json", "SignalMarker");
}

// A ready-made corner of a level for sandbox scenes: the robber running in a circle with
// the camera following, a guard idling, aiming and shooting, and the van driving off along
// its cut-scene, which pauses at its marker, resumes and starts over.
void WriteShowcase() {
  // References in this prefab begin with this name, as in "AnimShowcase/Van".
  json root = Obj("AnimShowcase");
  root["children"] = json::array();
  json ground = Part("Ground", "Plane", V(40, 1, 40), V(0, 0, 0), "#7A8A6A");
  // The visible plane has no thickness to stand on. The box is 1 high and centred at -0.5, which
  // puts its top at 0, level with the plane.
  ground["components"].push_back(Comp("BoxCollider", {{"_center", V(0, -0.5f, 0)}, {"_size", V(40, 1, 40)}}));
  AddChild(root, ground);
  // The override takes the robber's body away from gravity and collision forces, so that
  // AnimDemoRunner can lead it round the circle. The prefab itself keeps its normal settings for
  // play.
  json robber = {
      {"prefab", "prefabs/Robber"},
      {"name", "Robber"},
      {"position", V(2.5f, 0, 0)},
      {"overrides", {{"RigidBody", {{"_isKinematic", true}, {"_useGravity", false}}}}},
      {"components",
       json::array({Comp("AnimDemoRunner", {{"_radius", 2.5f}, {"_speed", 6}, {"_fullSpeed", 6}})})}};
  AddChild(root, robber);
  // The cue names must be triggers of the Guard controller. The aim comes at 1.5 s and the shot at
  // 2.7 s, which leaves the rest of the 5 s period for the shot to end and the guard to go back to
  // idle.
  json guard = {{"prefab", "prefabs/Guard"},
                {"name", "Guard"},
                {"position", V(0, 0, 0.5f)},
                {"rotation", V(0, 200, 0)},
                {"components",
                 json::array({Comp("AnimDemoCycle",
                                   {{"_period", 5},
                                    {"_cues", json::array({{{"_time", 1.5f}, {"_trigger", "aim"}},
                                                           {{"_time", 2.7f}, {"_trigger", "shot"}}})}})})}};
  AddChild(root, guard);
  AddChild(root, {{"prefab", "prefabs/Van"}, {"name", "Van"}, {"position", V(2, 0, 6)}});
  AddChild(
      root,
      {{"prefab", "prefabs/ATM"}, {"name", "ATM"}, {"position", V(-3, 0, 6)}, {"rotation", V(0, 180, 0)}});
  AddChild(root, {{"prefab", "prefabs/Hydrant"}, {"name", "Hydrant"}, {"position", V(-1.5f, 0, 4)}});
  // The parts form a loop: the player runs the sequence, its marker sends the Pause signal, and
  // the receiver on this same object answers by calling the player's "Pause". CutsceneDemoLoop has
  // the delays for resuming and for starting over, so without it the van would stay at the marker.
  json director = Obj("VanCutscene");
  director["components"] = json::array(
      {Comp("CutscenePlayer",
            {{"_asset", AssetRef("anim/cutscenes/VanShowcase")},
             {"_playOnStart", true},
             {"_bindings", json::array({{{"_track", "Van"}, {"_object", Ref("AnimShowcase/Van")}}})}}),
       Comp("SignalReceiver",
            {{"_reactions",
              json::array({{{"_signal", AssetRef("anim/signals/Pause")},
                            {"_calls", json::array({{{"_target", Ref("AnimShowcase/VanCutscene")},
                                                     {"_operation", "Pause"}}})}}})}}),
       Comp("CutsceneDemoLoop", {{"_resumeDelay", 1.5f}, {"_restartDelay", 2}})});
  AddChild(root, director);
  // Follows and looks at the same object from 11 above and 12 behind.
  json rig = Obj("FollowCamera");
  rig["components"] = json::array({Comp("VirtualCamera", {{"_follow", Ref("AnimShowcase/Robber")},
                                                          {"_lookAt", Ref("AnimShowcase/Robber")},
                                                          {"_offset", V(0, 11, -12)},
                                                          {"_priority", 20}})});
  AddChild(root, rig);
  Write("prefabs/AnimShowcase.prefab.json", {{"root", root}});
}

// ---------------------------------------------------------------- props

json Body(float mass, bool kinematic, bool gravity, int constraints = 0,
          const std::string& detection = "Discrete") {
  // Shared by the props, so each states mass, kinematic and gravity outright. Kinematic together
  // with gravity describes something held still for now that falls once it is released.
  return Comp("RigidBody", {{"_mass", mass},
                            {"_isKinematic", kinematic},
                            {"_useGravity", gravity},
                            {"_constraints", constraints},
                            {"_collisionDetection", detection}});
}

void WriteProps() {
  {  // Cash machine: swells by its blend shape 0 while blown; rises without gravity.
    json o = Obj("ATM");
    o["tag"] = "Blowable";
    // The body is free to move but has no gravity, so it stays put until something pushes it.
    o["components"] =
        json::array({Body(300, false, false, 1 | 4),
                     Comp("BoxCollider", {{"_center", V(0, 0.9f, 0)}, {"_size", V(1, 1.8f, 0.8f)}})});
    o["children"] = json::array();
    // The only part of the machine with a morph: the screen, keypad and sign keep their size while
    // the body swells. Size and position match the collider above.
    AddChild(o,
             Part("Body", "Box", V(1, 1.8f, 0.8f), V(0, 0.9f, 0), "#3C8D5A", nullptr, "SkinnedMeshRenderer",
                  json::array({{{"_name", "Swell"}, {"_kind", "Inflate"}, {"_amount", 0.25f}}})));
    AddChild(o, Part("Screen", "Box", V(0.5f, 0.35f, 0.04f), V(0, 1.35f, 0.41f), "#1B3B6F"));
    AddChild(o, Part("Keypad", "Box", V(0.4f, 0.06f, 0.25f), V(0, 1.0f, 0.5f), "#BFC5CC"));
    AddChild(o, Part("CashSlot", "Box", V(0.45f, 0.05f, 0.04f), V(0, 0.75f, 0.41f), "#111111"));
    // 0.02 wider and deeper than the body, so it stands out 0.01 on each side. Faces in the same
    // plane would flicker against each other.
    AddChild(o, Part("Sign", "Box", V(1.02f, 0.25f, 0.82f), V(0, 1.7f, 0), "#F2C14E"));
    json attach = Obj("AttachPoint");
    // In front of the machine, and turned by 180 degrees so that it faces back towards it.
    attach["position"] = V(0, 1.1f, 0.65f);
    attach["rotation"] = V(0, 180, 0);
    AddChild(o, attach);
    json spawn = Obj("MoneySpawnPoint");
    spawn["position"] = V(0, 1.0f, 0);
    AddChild(o, spawn);
    json bar = Obj("BarPoint");
    bar["position"] = V(0, 2.4f, 0);
    AddChild(o, bar);
    Write("prefabs/ATM.prefab.json", {{"root", o}});
  }
  {  // Getaway van; the cut-scene moves it, so its body is kinematic.
    // References and the showcase's binding rely on this name, and the door objects below must
    // keep the names used by the door clips.
    json o = Obj("Van");
    o["components"] = json::array(
        {Comp("Animator", {{"_controller", AssetRef("anim/controllers/Van")}}), Body(1500, true, false),
         Comp("BoxCollider", {{"_center", V(0, 1.15f, 0)}, {"_size", V(2, 1.9f, 4.6f)}})});
    o["children"] = json::array();
    AddChild(o, Part("Body", "Box", V(2, 1.6f, 3.4f), V(0, 1.25f, -0.6f), "#E8E8E8"));
    // Body and cabin meet at z 1.1: the body covers -2.3 to 1.1 and the cabin 1.1 to 2.3. Together
    // they are as long as the 4.6 collider.
    AddChild(o, Part("Cabin", "Box", V(2, 1.2f, 1.2f), V(0, 1.05f, 1.7f), "#E8E8E8"));
    AddChild(o, Part("Windscreen", "Box", V(1.8f, 0.5f, 0.05f), V(0, 1.35f, 2.31f), "#6FA8DC"));
    // Slightly larger than the van in width and length, so the band shows all the way round
    // instead of sinking into the sides.
    AddChild(o, Part("Stripe", "Box", V(2.02f, 0.25f, 4.62f), V(0, 1.0f, 0), "#C0392B"));
    // The wheels' distance from the middle, just inside the van's side at 1.
    const float wx = 0.95f;
    // The first entry spells out std::tuple so that the element type of the list can be deduced;
    // the others convert to it. Each cylinder is turned 90 degrees to lie along X, and its centre
    // at 0.35 is half the 0.7 diameter, so the wheel touches the ground.
    for (auto [n, x, z] : {std::tuple{"WheelFL", -wx, 1.5f},
                           {"WheelFR", wx, 1.5f},
                           {"WheelBL", -wx, -1.4f},
                           {"WheelBR", wx, -1.4f}})
      AddChild(o, Part(n, "Cylinder", V(0.7f, 0.3f, 0.7f), V(x, 0.35f, z), "#202020", V(0, 0, 90)));
    // Door pivots sit on the hinges; their meshes hang off to the side.
    json leave = Obj("LeaveDoor");
    // The clips turn this empty parent, so its position is the axis of rotation. The mesh is 1
    // long and centred 0.5 behind it, which puts the hinge at the door's front edge. The x of 1.01
    // keeps the door just outside the body.
    leave["position"] = V(1.01f, 0, 0.5f);
    leave["children"] =
        json::array({Part("LeaveDoorMesh", "Box", V(0.05f, 1.4f, 1.0f), V(0, 1.05f, -0.5f), "#D5D5D5")});
    AddChild(o, leave);
    json bl = Obj("BackDoorLeft");
    // The pivot is at the van's left edge and the mesh reaches from there to the middle, x -1 to
    // 0. The z of -2.31 is just behind the body's end at -2.3.
    bl["position"] = V(-1.0f, 0, -2.31f);
    bl["children"] =
        json::array({Part("BackDoorLeftMesh", "Box", V(1.0f, 1.5f, 0.05f), V(0.5f, 1.2f, 0), "#D5D5D5")});
    AddChild(o, bl);
    json br = Obj("BackDoorRight");
    // The mirror image of the left door, from x 1 to 0, so the two meet in the middle when closed.
    br["position"] = V(1.0f, 0, -2.31f);
    br["children"] =
        json::array({Part("BackDoorRightMesh", "Box", V(1.0f, 1.5f, 0.05f), V(-0.5f, 1.2f, 0), "#D5D5D5")});
    AddChild(o, br);
    json target = Obj("LeaveTarget");
    target["position"] = V(0, 0.45f, 0);
    AddChild(o, target);
    Write("prefabs/Van.prefab.json", {{"root", o}});
  }
  {  // Street hydrant: kinematic until the van knocks it off at the end of a level.
    json o = Obj("Hydrant");
    // Gravity is on already but has no effect while the body is kinematic; clearing that one flag
    // is enough to let the hydrant fall.
    o["components"] = json::array(
        {Body(40, true, true),
         Comp("CapsuleCollider", {{"_center", V(0, 0.45f, 0)}, {"_radius", 0.2f}, {"_height", 0.9f}})});
    o["children"] = json::array();
    AddChild(o, Part("Base", "Cylinder", V(0.45f, 0.08f, 0.45f), V(0, 0.04f, 0), "#A61E1E"));
    AddChild(o, Part("Barrel", "Cylinder", V(0.32f, 0.7f, 0.32f), V(0, 0.43f, 0), "#D62828"));
    AddChild(o, Part("Top", "Sphere", V(0.34f, 0.25f, 0.34f), V(0, 0.8f, 0), "#D62828"));
    AddChild(o, Part("Bolt", "Cylinder", V(0.08f, 0.08f, 0.08f), V(0, 0.94f, 0), "#8C8C8C"));
    // A cylinder stands upright by default, so the outlets are turned about Z to stick out
    // sideways.
    AddChild(o, Part("OutletLeft", "Cylinder", V(0.12f, 0.14f, 0.12f), V(-0.2f, 0.55f, 0), "#B22222",
                     V(0, 0, 90)));
    AddChild(o, Part("OutletRight", "Cylinder", V(0.12f, 0.14f, 0.12f), V(0.2f, 0.55f, 0), "#B22222",
                     V(0, 0, 90)));
    json anchor = Obj("HoseAnchor");
    anchor["position"] = V(0, 0.55f, 0.2f);
    AddChild(o, anchor);
    Write("prefabs/Hydrant.prefab.json", {{"root", o}});
  }
  {  // Hose nozzle: solid collider for the ground, trigger zone for picking it up again.
    json o = Obj("Nozzle");
    // Continuous detection keeps this thin, light body from passing through the ground between two
    // steps when it is flung about.
    o["components"] =
        json::array({Body(1, true, true, 0, "Continuous"),
                     Comp("CapsuleCollider", {{"_radius", 0.06f}, {"_height", 0.45f}, {"_direction", 2}})});
    o["children"] = json::array();
    // Turned about X so that the pipe's long axis lies along Z, the direction in which the tip and
    // the water point follow.
    AddChild(o, Part("Pipe", "Cylinder", V(0.1f, 0.3f, 0.1f), V(0, 0, -0.05f), "#C9A227", V(90, 0, 0)));
    AddChild(o, Part("Tip", "Cone", V(0.09f, 0.14f, 0.09f), V(0, 0, 0.17f), "#8C6D1F", V(90, 0, 0)));
    AddChild(o, Part("Grip", "Box", V(0.05f, 0.12f, 0.06f), V(0, -0.08f, -0.05f), "#222222"));
    json water = Obj("WaterPoint");
    water["position"] = V(0, 0, 0.25f);
    AddChild(o, water);
    // A child of its own keeps the 1.2 trigger sphere apart from the small solid collider on the
    // nozzle itself.
    json zone = Obj("PickUpZone");
    zone["components"] = json::array({Comp("SphereCollider", {{"_radius", 1.2f}, {"_isTrigger", true}})});
    AddChild(o, zone);
    Write("prefabs/Nozzle.prefab.json", {{"root", o}});
  }
  {  // Money bundle; its pick-up trigger stays off until the pick-up delay has passed.
    json o = Obj("Money");
    o["components"] =
        json::array({Body(0.2f, false, true), Comp("BoxCollider", {{"_size", V(0.3f, 0.1f, 0.16f)}})});
    o["children"] = json::array();
    AddChild(o, Part("Notes", "Box", V(0.3f, 0.1f, 0.16f), V(0, 0, 0), "#3FA34D"));
    // A touch thicker than the notes, 0.105 against 0.1, so it shows on the outside of the bundle.
    AddChild(o, Part("Band", "Box", V(0.06f, 0.105f, 0.165f), V(0, 0, 0), "#F2E8CF"));
    json trig = Obj("PickUpTrigger");
    json box = Comp("BoxCollider", {{"_size", V(0.8f, 0.6f, 0.8f)}, {"_isTrigger", true}});
    // Only the trigger is off. The bundle's solid collider works from the start, so it can land on
    // the ground in the meantime.
    box["enabled"] = false;
    trig["components"] = json::array({box});
    AddChild(o, trig);
    Write("prefabs/Money.prefab.json", {{"root", o}});
  }
  {  // Stun bullet: no gravity, fast, continuous collision.
    json o = Obj("Bullet");
    // At high speed a ball of radius 0.07 could step over a thin target between two frames;
    // continuous detection checks the path in between.
    o["components"] = json::array(
        {Body(0.05f, false, false, 0, "Continuous"), Comp("SphereCollider", {{"_radius", 0.07f}})});
    o["children"] = json::array();
    // A long bright shell along the flight (its up axis): the round reads as a tracer.
    AddChild(o, Part("Shell", "Capsule", V(0.08f, 0.6f, 0.08f), V(0, 0, 0), "#BFF3FF"));
    json hit = Obj("HitParticle");
    // A single burst: the rate is 0, so the 14 particles at time 0 are all there is, and nothing
    // plays until the effect is started.
    hit["components"] =
        json::array({Comp("ParticleEffect", {{"_duration", 0.4f},
                                             {"_looping", false},
                                             {"_playOnAwake", false},
                                             {"_startLifetime", 0.3f},
                                             {"_startSpeed", 3},
                                             {"_startSize", 0.08f},
                                             {"_startColor", "#9BE7FF"},
                                             {"_rateOverTime", 0},
                                             {"_bursts", json::array({{{"_time", 0}, {"_count", 14}}})}})});
    AddChild(o, hit);
    // A short streak behind the shot, so the player sees where it came from.
    json trail = Obj("Tracer");
    // Particles with no speed in world space stay where they were born, so the moving bullet draws
    // a line behind it. At 400 a second and 0.25 s each about 100 are alive, well under the limit
    // of 200.
    trail["components"] = json::array({Comp("ParticleEffect", {{"_duration", 1},
                                                                {"_looping", true},
                                                                {"_playOnAwake", true},
                                                                {"_startLifetime", 0.25f},
                                                                {"_startSpeed", 0},
                                                                {"_startSize", 0.13f},
                                                                {"_startColor", "#E8FBFF"},
                                                                {"_endColor", "#5BC0EB40"},
                                                                {"_rateOverTime", 400},
                                                                {"_maxParticles", 200},
                                                                {"_space", "World"}})});
    AddChild(o, trail);
    // The body and the collider are on the root itself, so both references name "Bullet"; the
    // effect is a child and needs the longer path.
    AddComp(o, Comp("Bullet", {{"_hitParticle", Ref("Bullet/HitParticle")},
                               {"_rigidBody", Ref("Bullet")},
                               {"_collider", Ref("Bullet")}}));
    Write("prefabs/Bullet.prefab.json", {{"root", o}});
  }
  {  // Guard's cap: rides kinematic on the head, falls on its own when detached.
    json o = Obj("Cap");
    // Kinematic while worn. Gravity is already on, so whoever detaches the cap only has to clear
    // the kinematic flag.
    o["components"] = json::array(
        {Body(0.3f, true, true),
         Comp("CapsuleCollider", {{"_center", V(0, 0.05f, 0)}, {"_radius", 0.14f}, {"_height", 0.28f}})});
    o["children"] = json::array();
    AddChild(o, Part("Crown", "Cylinder", V(0.27f, 0.1f, 0.27f), V(0, 0.05f, 0), "#1C2A59"));
    AddChild(o, Part("Brim", "Box", V(0.22f, 0.02f, 0.12f), V(0, 0.01f, 0.15f), "#111111"));
    AddChild(o, Part("Badge", "Box", V(0.05f, 0.05f, 0.01f), V(0, 0.06f, 0.135f), "#F2C14E"));
    Write("prefabs/Cap.prefab.json", {{"root", o}});
  }
  {  // Stun gun: the muzzle is its bullet point.
    json o = Obj("Gun");
    // Set up like the cap: carried along by the hand while kinematic, and falling as soon as it is
    // not.
    o["components"] = json::array(
        {Body(0.8f, true, true),
         Comp("BoxCollider", {{"_center", V(0, 0.02f, 0.08f)}, {"_size", V(0.05f, 0.14f, 0.26f)}})});
    o["children"] = json::array();
    AddChild(o, Part("Grip", "Box", V(0.04f, 0.1f, 0.05f), V(0, -0.03f, 0), "#222222"));
    AddChild(o, Part("Barrel", "Box", V(0.05f, 0.05f, 0.24f), V(0, 0.03f, 0.09f), "#F2C14E"));
    AddChild(o, Part("Cell", "Cylinder", V(0.04f, 0.06f, 0.04f), V(0, 0.07f, 0.05f), "#5BC0EB", V(90, 0, 0)));
    json muzzle = Obj("Muzzle");
    // The barrel ends at 0.09 + 0.12 = 0.21, so a bullet appears 0.02 in front of it, outside the
    // gun's own mesh. The weapon finds this point by its name.
    muzzle["position"] = V(0, 0.03f, 0.23f);
    AddChild(o, muzzle);
    Write("prefabs/Gun.prefab.json", {{"root", o}});
  }
}

// ---------------------------------------------------------------- the playing guard

// The child of `o` named `name`; the object must exist.
json& Child(json& o, const std::string& name) {
  if (o.contains("children")) {
    // The first match wins, so siblings that are looked up need different names. The returned
    // reference points into the tree, so changes through it are changes to the prefab.
    for (auto& c : o["children"])
      if (c.value("name", "") == name) return c;
  }
  // A missing name means the generator contradicts itself, so it stops with code 1 rather than
  // write a prefab with a piece left out. Files written before that point remain.
  std::cerr << "anim_gen: no child " << name << "\n";
  std::exit(1);
}
// Walks down one name at a time: "Hips/Spine" first finds Hips under root, then Spine under Hips.
// The path leaves out the root's own name, unlike the paths given to Ref.
json& At(json& root, const std::string& path) {
  json* o = &root;
  size_t start = 0;
  // A trailing slash leaves start equal to the size, and the loop then looks for a child with an
  // empty name. Paths should end with a name, not with a slash.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    o = &Child(*o, part);
    // No further slash means that the last name has been found.
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return *o;
}

// Layers the guard's assets rely on (game/heist/layers.h; the level scenes put their objects on them).
constexpr int kPlayerLayer = 8;
// Used as a plain index on the guard's root. The other three are shifted into masks, so 8 becomes
// 256, 11 becomes 2048 and 12 becomes 4096.
constexpr int kEnemyLayer = 9;
constexpr int kObstacleLayer = 11;
constexpr int kBlownOutLayer = 12;

// The guard as the levels use it: the rig of prefabs/Guard with its brain, eyes, gun, cap, alert
// sign and ragdoll wired up. The rig prefab stays a plain puppet for the animation showcase.
void WriteEnemyGuard() {
  // The same colours as in WriteCharacters. The character is built again in memory rather than
  // read back from the file, so a change to one look has to be repeated in the other.
  Look guard{"#E0AC84", "#2F55B5", "#1C2A59", "#0D0D0D", "#E0AC84", true};
  json root = Character("Guard", guard, "anim/controllers/Guard");
  // Set on the root object only; the bones and the objects added below get no "layer" of their
  // own.
  root["layer"] = kEnemyLayer;
  const std::string chest = "Hips/Spine/Chest";
  const std::string head = chest + "/Neck/Head";
  // These three paths leave out "Guard", as At wants them. References get the prefix from the
  // lambda below.
  const std::string gunPath = chest + "/RightShoulder/RightUpperArm/RightLowerArm/RightHand/Gun";
  // Hides the parameter helper of the same name within this function. It adds the root's name,
  // turning "Hips" into a reference to "Guard/Hips".
  auto P = [](const std::string& rel) { return Ref("Guard/" + rel); };

  // The cone on the ground: a runtime mesh just above the street.
  json cone = Obj("ViewCone");
  // Lifted slightly, since a mesh in the plane of the ground would flicker against it.
  cone["position"] = V(0, 0.04f, 0);
  cone["components"] = json::array(
      {Comp("MeshFilter"),
       Comp("MeshRenderer",
            {{"_material", AssetRef("render/materials/Cone")}, {"_castShadows", false}, {"_receiveShadows", false}}),
       Comp("FieldOfView", {{"_viewMeshFilter", P("ViewCone")},
                            {"_renderer", P("ViewCone")},
                            {"_fadeTime", 0.25f},
                            {"ViewRadius", 4},
                            {"ViewAngle", 30},
                            {"_targetMask", 1 << kPlayerLayer},
                            {"_obstacleMask", 1 << kObstacleLayer},
                            {"_meshResolution", 1.5f},
                            {"_edgeResolveIterations", 4},
                            {"_edgeDstThreshold", 0.5f}})});
  AddChild(root, cone);
  // The same outline in red while the guard is after the robber.
  json alert = Obj("AlertCone");
  // 0.005 above the view cone, which has the same outline, so the red one is drawn clearly on top
  // of it.
  alert["position"] = V(0, 0.045f, 0);
  alert["components"] = json::array(
      {Comp("MeshFilter"),
       Comp("MeshRenderer", {{"_material", AssetRef("render/materials/AlertCone")},
                             {"_castShadows", false},
                             {"_receiveShadows", false}}),
       Comp("AlertCone", {{"_fieldOfView", P("ViewCone")}, {"_controller", Ref("Guard")}})});
  AddChild(root, alert);

  // The alert sign: a red exclamation mark over the head.
  json sign = Obj("AgroSign");
  sign["children"] = json::array();
  AddChild(sign, Part("Bar", "Box", V(0.14f, 0.42f, 0.14f), V(0, 0.3f, 0), "#FF2E2E"));
  AddChild(sign, Part("Dot", "Sphere", V(0.17f, 0.17f, 0.17f), V(0, -0.02f, 0), "#FF2E2E"));
  // The references spell out where the sign will hang, although it is attached only afterwards.
  // They are just text, so the order does not matter, but the names must agree.
  sign["components"] =
      json::array({Comp("AgroSign", {{"_renderers", json::array({P(head + "/AgroSignPoint/AgroSign/Bar"),
                                                                  P(head + "/AgroSignPoint/AgroSign/Dot")})}})});
  // At returns a reference into root, so the sign lands in the prefab itself. The point exists
  // because Character adds it to each guard.
  AddChild(At(root, head + "/AgroSignPoint"), sign);

  // Water spray while the guard is thrown away.
  json spray = Obj("BlowingOffParticle");
  spray["rotation"] = V(0, 180, 0);
  // Loops but does not start by itself: the controller gets a reference to it below and has to
  // play and stop it. With 60 a second living 0.5 s, about 30 drops are in the air.
  spray["components"] = json::array({Comp("ParticleEffect", {{"_duration", 2},
                                                             {"_looping", true},
                                                             {"_playOnAwake", false},
                                                             {"_startLifetime", 0.5f},
                                                             {"_startSpeed", 4},
                                                             {"_startSize", 0.12f},
                                                             {"_startColor", "#BDEBFF"},
                                                             {"_endColor", "#5BC0EB00"},
                                                             {"_rateOverTime", 60},
                                                             {"_coneAngle", 25},
                                                             {"_space", "World"}})});
  AddChild(At(root, chest + "/HoseAttachPoint"), spray);

  // The bar over the guard while the robber prepares to attach the hose.
  // A round radial bar of about 1.4 units, a dark disc under a yellow fill.
  json bar = Obj("BlowPrepareBar");
  bar["position"] = V(0, 2.6f, 0);
  // Canvas sizes are in the hundreds, so this scale brings them down to world units: 200 x 0.007 =
  // 1.4.
  bar["scale"] = V(0.007f, 0.007f, 0.007f);
  // The alpha of 0 keeps the bar hidden at first; the loading bar component holds the group and
  // the fill image it needs to show progress.
  bar["components"] = json::array({Comp("UIRect", {{"_size", json::array({200, 200})}}),
                                   Comp("Canvas", {{"_mode", "WorldSpace"}}),
                                   Comp("CanvasGroup", {{"_alpha", 0}}),
                                   Comp("ActionLoadingBar", {{"_canvasGroup", P("BlowPrepareBar")},
                                                             {"_fillImage", P("BlowPrepareBar/Fill")}})});
  // Anchors at 0 and 1 tie the rectangle to its parent's full size, and the negative size takes
  // some off again: an inset of 30 leaves 170 of 200, so a dark rim stays visible around the fill.
  auto stretch = [](float inset) {
    return Comp("UIRect", {{"_anchorMin", json::array({0, 0})},
                           {"_anchorMax", json::array({1, 1})},
                           {"_size", json::array({-inset, -inset})}});
  };
  bar["children"] = json::array(
      {{{"name", "Back"},
        {"components", json::array({stretch(0), Comp("Image", {{"_sprite", AssetRef("render/sprites/Circle")},
                                                               {"_color", json::array({0.1f, 0.15f, 0.25f, 0.7f})}})})}},
       {{"name", "Fill"},
        {"components",
         json::array({stretch(30), Comp("Image", {{"_sprite", AssetRef("render/sprites/Circle")},
                                                  {"_color", json::array({1, 0.85f, 0.2f, 1})},
                                                  {"_fillMethod", "Radial360"}})})}}});
  AddChild(root, bar);

  // The gun and the cap leave the guard when it is blown.
  json& gun = At(root, gunPath);
  json flash = Obj("ShotParticle");
  // Just past the muzzle at 0.23, at the same height, so the flash is not hidden inside the
  // barrel.
  flash["position"] = V(0, 0.03f, 0.25f);
  flash["components"] = json::array({Comp("ParticleEffect", {{"_duration", 0.2f},
                                                             {"_looping", false},
                                                             {"_playOnAwake", false},
                                                             {"_startLifetime", 0.15f},
                                                             {"_startSpeed", 2.5f},
                                                             {"_startSize", 0.2f},
                                                             {"_startColor", "#FFF3A0"},
                                                             {"_endColor", "#FF9A3C00"},
                                                             {"_rateOverTime", 0},
                                                             {"_coneAngle", 35},
                                                             {"_bursts", json::array({{{"_time", 0}, {"_count", 16}}})}})});
  // The instance has no list of its own yet, so this assignment drops nothing. The Muzzle named
  // below comes from the gun's own prefab and is not in this tree.
  gun["children"] = json::array({flash});
  // The component sits on the gun, while its controller is on the root; the body and collider it
  // names are the ones that prefabs/Gun brings along.
  gun["components"] = json::array({Comp("Weapon", {{"_bulletPoint", P(gunPath + "/Muzzle")},
                                                   {"_bulletTemplate", AssetRef("prefabs/Bullet")},
                                                   {"_shotParticle", P(gunPath + "/ShotParticle")},
                                                   {"_shockDuration", 3},
                                                   {"_rigidBody", P(gunPath)},
                                                   {"_collider", P(gunPath)},
                                                   {"_controller", Ref("Guard")}})});
  // Handled like the gun: the instance gets the one component it lacks, with references to its own
  // body and collider.
  json& cap = At(root, head + "/Cap");
  cap["components"] = json::array(
      {Comp("Hat", {{"_controller", Ref("Guard")}, {"_rigidBody", P(head + "/Cap")}, {"_collider", P(head + "/Cap")}})});

  // Every part of the body greys with the chest when the guard is thrown away.
  json body = json::array();
  // Visits the tree depth first and notes the path of each body mesh. It has to be a std::function
  // captured by reference, because a plain lambda cannot call itself by name.
  std::function<void(json&, const std::string&)> collect = [&](json& o, const std::string& path) {
    if (!o.contains("children")) return;
    for (auto& c : o["children"]) {
      const std::string name = c.value("name", "");
      // Skips these branches with all they contain, as they are worn, carried or attached rather
      // than part of the body.
      if (name == "Cap" || name == "Gun" || name == "AgroSignPoint" || name == "HoseAttachPoint") continue;
      // The root's children start a path without a slash; deeper ones are joined, as in
      // "Hips/Spine/SpineMesh".
      const std::string p = path.empty() ? name : path + "/" + name;
      // The suffix is what marks a body part, so a new one has to be named accordingly. The length
      // test also protects the subtraction from going below zero for short names.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, "Mesh") == 0) body.push_back(P(p));
      collect(c, p);
    }
  };
  // Finds 18 meshes: six on the trunk and head, and six on each side. The cones and the bar hang
  // on the root too but have no name ending in "Mesh".
  collect(root, "");

  AddComp(root, Comp("NavAgent", {{"_speed", 2},
                                  {"_acceleration", 30},
                                  {"_angularSpeed", 540},
                                  {"_stoppingDistance", 0.1f},
                                  {"_radius", 0.35f},
                                  {"_height", 1.8f}}));
  // Two different roots: "_root" is the whole guard, while "_ragdollRoot" is the hips, where the
  // chain of ragdoll bodies begins.
  AddComp(root, Comp("RagdollHelper", {{"_root", Ref("Guard")},
                                       {"_ragdollRoot", P("Hips")},
                                       {"_disableColliders", true},
                                       {"_blowMaterial", AssetRef("settings/GuardBlowMaterial")},
                                       {"anim", Ref("Guard")}}));
  // From here on many references name the guard itself, because the components they need are on
  // the root.
  AddComp(root, Comp("EnemyAnimationController", {{"_animator", Ref("Guard")}, {"_ragdollHelper", Ref("Guard")}}));
  // The hose meets the guard's body capsule; switched off when the guard is blown.
  AddComp(root, Comp("RopeRigidBody"));
  AddComp(root, Comp("RopeCollider"));
  // The hub that knows the other pieces: movement, animation, sight, weapon, sign and effects.
  // Objects renamed above have to be renamed here as well. "_renderer" is the chest, the one mesh
  // that can swell, and "_bodyRenderers" is the list just gathered.
  AddComp(root, Comp("EnemyController", {{"_agent", Ref("Guard")},
                                         {"_animationController", Ref("Guard")},
                                         {"_fieldOfView", P("ViewCone")},
                                         {"_renderer", P(chest + "/ChestMesh")},
                                         {"_rigidBody", Ref("Guard")},
                                         {"_collider", Ref("Guard")},
                                         {"_ropeRigidBody", Ref("Guard")},
                                         {"_ropeCollider", Ref("Guard")},
                                         {"_agroSign", P(head + "/AgroSignPoint/AgroSign")},
                                         {"_weapon", P(gunPath)},
                                         {"_hoseAttachPoint", P(chest + "/HoseAttachPoint")},
                                         {"_blowingOffParticle", P(chest + "/HoseAttachPoint/BlowingOffParticle")},
                                         {"_blowPrepareLoadingBar", P("BlowPrepareBar")},
                                         {"_blowOutMask", 1 << kBlownOutLayer},
                                         {"_bodyRenderers", body}}));
  // The file has its own name but the root is still called "Guard", because the references in it,
  // including the ragdoll joints, begin with that.
  Write("prefabs/EnemyGuard.prefab.json", {{"root", root}});
}

}  // namespace

// Returns 0 when the files have been generated and 2 for a bad command line; a broken object path
// ends the program with 1 from Child.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: anim_gen <assets folder>\n";
    return 2;
  }
  g_root = argv[1];
  // Write creates folders as needed, so a mistyped path would otherwise get a complete new asset
  // tree in the wrong place.
  if (!fs::is_directory(g_root)) {
    std::cerr << "anim_gen: no such folder " << g_root << "\n";
    return 2;
  }
  // No generator reads what another has written, since assets refer to each other by path alone.
  // The order of these calls can change without affecting the files.
  WriteRig();
  WriteClips();
  WriteControllers();
  WriteCutscene();
  WriteCharacters();
  WriteProps();
  WriteShowcase();
  WriteEnemyGuard();
  return 0;
}
