/*
 * Gives the physics tests a world stepped at 0.02 s, helpers that place floors and boxes in it,
 * and a component that records the contact callbacks its object hears. A test builds its scene
 * with the helpers, attaches logs, steps tw and reads the logs back. Since gtest makes a new
 * fixture for each test, tw starts empty every time.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "tests/testkit/test_world.h"

namespace physics_test {

using namespace platform;

// Writes every contact callback it hears as "Kind:OtherName".
class ContactLog : public Component {
 public:
  std::vector<std::string> events;
  // Trigger callbacks add to events alone, so an index fits both lists only while no trigger has
  // been heard.
  std::vector<Collision> collisions;
  void OnTriggerEnter(Collider& c) override { events.push_back("TriggerEnter:" + c.sceneObject()->name()); }
  void OnTriggerStay(Collider& c) override { events.push_back("TriggerStay:" + c.sceneObject()->name()); }
  void OnTriggerExit(Collider& c) override { events.push_back("TriggerExit:" + c.sceneObject()->name()); }
  void OnCollisionEnter(const Collision& c) override { Keep("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Keep("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Keep("CollisionExit", c); }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }

 private:
  void Keep(const char* kind, const Collision& c) {
    // The name is stored as text and outlives the other object; pointers in the kept Collision do
    // not.
    events.push_back(std::string(kind) + ":" + c.sceneObject->name());
    collisions.push_back(c);
  }
};

// One physics step per frame, a floor whose top is at y = 0.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : tw(0.02f) { RegisterPhysicsTypes(); }

  BoxCollider* Floor(const std::string& name = "Floor", float size = 40) {
    SceneObject* o = tw.Create(name);
    // A centre at -0.5 with a height of 1 puts the top at 0, so a unit box rests at y = 0.5.
    o->transform()->setPosition({0, -0.5f, 0});
    auto* c = o->AddComponent<BoxCollider>();
    c->setSize({size, 1, size});
    return c;
  }
  RigidBody* Box(const std::string& name, const Vec3& at, float mass = 1, Vec3 size = {1, 1, 1}) {
    SceneObject* o = tw.Create(name);
    o->transform()->setPosition(at);
    auto* rb = o->AddComponent<RigidBody>();
    rb->setMass(mass);
    o->AddComponent<BoxCollider>()->setSize(size);
    return rb;
  }
  BoxCollider* StaticBox(const std::string& name, const Vec3& at, Vec3 size = {1, 1, 1},
                         bool trigger = false) {
    // No RigidBody is added, which is what makes the box static.
    SceneObject* o = tw.Create(name);
    o->transform()->setPosition(at);
    auto* c = o->AddComponent<BoxCollider>();
    c->setSize(size);
    c->setIsTrigger(trigger);
    return c;
  }
  PhysicsWorld& physics() { return PhysicsWorld::Of(tw.world()); }

  testkit::TestWorld tw;
};

}  // namespace physics_test
