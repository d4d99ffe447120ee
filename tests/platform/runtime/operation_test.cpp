/*
 * Covers operations that take an argument: matching the argument's kind when a message is sent,
 * the one allowed conversion, delayed calls, and binding after a copy. Receiver registers one
 * operation for each signature and appends to a string whatever reaches it. Comparing the whole
 * string shows the order of the calls and also that refused ones left no trace.
 */
#include <gtest/gtest.h>

#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class Receiver : public Component {
 public:
  Receiver() {
    RegisterOperation("Bare", &Receiver::Bare);
    RegisterOperation("Speed", &Receiver::Speed);
    RegisterOperation("Name", &Receiver::Name);
    RegisterOperation("Follow", &Receiver::Follow);
  }
  void Bare() { heard += "bare "; }
  // The cast drops the fraction, so 3.f is written as "speed:3" without the zeros to_string would
  // add to a float.
  void Speed(float v) { heard += "speed:" + std::to_string(static_cast<int>(v)) + " "; }
  void Name(const std::string& s) { heard += "name:" + s + " "; }
  // A null object is a valid argument here and is written as "none".
  void Follow(SceneObject* o) { heard += "follow:" + (o ? o->name() : std::string("none")) + " "; }
  std::string heard;
};

class OperationArguments : public ::testing::Test {
 protected:
  testkit::TestWorld tw;
};

TEST_F(OperationArguments, AnOperationRunsOnlyWithAnArgumentOfItsKind) {
  auto* o = tw.Create("R");
  auto* r = o->AddComponent<Receiver>();
  EXPECT_EQ(r->OperationKind("Speed"), OperationArgKind::Float);
  EXPECT_EQ(r->OperationKind("Follow"), OperationArgKind::Object);
  EXPECT_TRUE(o->SendMessage("Bare"));
  EXPECT_TRUE(o->SendMessage("Speed", OperationArg::Of(3.f)));
  EXPECT_TRUE(o->SendMessage("Name", OperationArg::Of("x")));
  EXPECT_TRUE(o->SendMessage("Follow", OperationArg::OfObject(o)));
  // From here on each message names a registered operation but brings the wrong kind of argument
  // or none, so SendMessage returns false and the operation does not run.
  EXPECT_FALSE(o->SendMessage("Speed"));                        // no argument
  EXPECT_FALSE(o->SendMessage("Bare", OperationArg::Of(1.f)));  // an argument for none
  EXPECT_FALSE(o->SendMessage("Name", OperationArg::Of(2)));
  EXPECT_EQ(r->heard, "bare speed:3 name:x follow:R ");
}

TEST_F(OperationArguments, DelayedCallsAndAnimationStyleMessagesStillCallBareOperations) {
  auto* r = tw.Create("R")->AddComponent<Receiver>();
  r->Invoke("Bare", 0);
  r->Invoke("Speed", 0);  // takes an argument: a delayed call cannot give one
  tw.Step();
  // Only the bare call arrived; the scheduled Speed call was dropped, not run with a default
  // value.
  EXPECT_EQ(r->heard, "bare ");
}

TEST_F(OperationArguments, AWholeNumberConvertsToARealOneAndNothingElseConverts) {
  OperationArg whole = OperationArg::Of(4);
  EXPECT_TRUE(whole.ConvertTo(OperationArgKind::Float));
  EXPECT_EQ(whole.kind, OperationArgKind::Float);
  EXPECT_EQ(whole.floatValue, 4.f);
  OperationArg real = OperationArg::Of(1.5f);
  // A refused conversion leaves the argument as it was, which the next check on its kind confirms.
  EXPECT_FALSE(real.ConvertTo(OperationArgKind::Int));
  EXPECT_EQ(real.kind, OperationArgKind::Float);
  OperationArg text = OperationArg::Of("1");
  EXPECT_FALSE(text.ConvertTo(OperationArgKind::Int));
  OperationArg none;
  EXPECT_FALSE(none.ConvertTo(OperationArgKind::Bool));
  // An argument built by default has kind None, and converting to the kind it already has
  // succeeds.
  EXPECT_TRUE(none.ConvertTo(OperationArgKind::None));
}

TEST_F(OperationArguments, ACopyKeepsItsOperationsBoundToItself) {
  auto* o = tw.Create("R");
  o->AddComponent<Receiver>();
  SceneObject* copy = tw->Instantiate(*o);
  EXPECT_TRUE(copy->SendMessage("Speed", OperationArg::Of(9.f)));
  EXPECT_EQ(copy->GetComponent<Receiver>()->heard, "speed:9 ");
  // The operations are registered in the constructor, per instance. If the copy had kept the
  // original's binding, the text would have turned up here.
  EXPECT_EQ(o->GetComponent<Receiver>()->heard, "");
}

}  // namespace
