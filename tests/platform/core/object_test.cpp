/*
 * Checks object identity and liveness, and the references that depend on them. A reference reads
 * as null once its object is marked destroyed or freed, yet in the marked case it still gives the
 * raw address for comparison. Ids and liveness belong to one object and are not taken over by a
 * copy.
 */
#include <gtest/gtest.h>

#include "platform/core/object.h"

using namespace platform;

namespace {
struct Thing : Object {
  int value = 7;
};
struct Derived : Thing {};
}  // namespace

TEST(Ref, ReadsAsMissingOnceTheObjectIsDestroyedOrFreed) {
  auto t = std::make_unique<Thing>();
  Ref<Thing> ref(t.get());
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref->value, 7);
  t->MarkDestroyed();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(ref.raw(), t.get()) << "identity stays for removal by identity";
  EXPECT_THROW((void)ref->value, NullReferenceException);

  // Here the object is freed without a call to MarkDestroyed, so the reference has to learn of it
  // without reading the freed memory.
  auto u = std::make_unique<Thing>();
  Ref<Thing> other(u.get());
  u.reset();
  EXPECT_TRUE(other.missing()) << "a freed object must not be reachable";
}

TEST(Ref, ConvertsToBaseAndCastsDown) {
  Derived d;
  Ref<Derived> rd(&d);
  Ref<Thing> rt = rd;
  EXPECT_EQ(rt.get(), &d);
  EXPECT_EQ(rt.As<Derived>().get(), &d);
  Thing plain;
  // A downcast to a type the object does not have gives an empty reference and does not throw.
  EXPECT_EQ(Ref<Thing>(&plain).As<Derived>().get(), nullptr);
  EXPECT_TRUE(Ref<Thing>() == nullptr);
}

TEST(Object, EveryObjectAndEveryCopyHasItsOwnId) {
  Thing a, b;
  EXPECT_NE(a.instanceId(), b.instanceId());
  Thing c(a);
  EXPECT_NE(c.instanceId(), a.instanceId());
  EXPECT_TRUE(c.isAlive());
  a.MarkDestroyed();
  EXPECT_TRUE(c.isAlive()) << "a copy has its own liveness";
  a.setInstanceId(14202);
  EXPECT_EQ(a.instanceId(), 14202);
}
