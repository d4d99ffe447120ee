/*
 * Common ground for the tests of the apps integration: a sink that turns events into short texts,
 * and a fixture that resets the static facades around a test. A test registers sinks with the
 * event hub and compares the collected texts; sinks that share one list also reveal the order in
 * which they were served.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/apps/ads.h"
#include "game/apps/apps_integration.h"
#include "game/apps/events.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social.h"
#include "tests/testkit/test_world.h"

namespace appstest {

// A sink that writes each event it receives as one short text, tagged with its name.
class RecordingSink : public apps::IEvent {
 public:
  // The list is borrowed, not owned, and must outlive the sink.
  RecordingSink(std::string tag, std::vector<std::string>* out) : tag_(std::move(tag)), out_(out) {}
  void CustomEvent(const std::string& n, float v) override { Put("Custom " + n + " " + apps::FormatGeneral(v)); }
  void SessionEvent(const std::string& n, apps::SessionStatue s) override { Put("Session " + n + " " + apps::ToString(s)); }
  void ProgressEvent(apps::ProgressionStatus s, const std::string& p, int32_t score) override {
    Put("Progress " + apps::ToString(s) + " " + p + " " + std::to_string(score));
  }
  void ErrorEvent(apps::ErrorSeverity s, const std::string& m) override { Put("Error " + apps::ToString(s) + " " + m); }
  void IAPEvent(const std::string& id, float price) override { Put("IAP " + id + " " + apps::FormatGeneral(price)); }
  void AdEvent(apps::AdType t, const std::string& p) override {
    // Raised before anything is written, so a refused ad event leaves no text.
    if (throwOnAd) throw platform::InvalidOperationException("sink refused");
    Put("Ad " + apps::ToString(t) + " " + p);
  }
  bool throwOnAd = false;

 private:
  // With tag A a text reads "A: IAP gem:pack 2.5"; an empty tag adds no prefix.
  void Put(const std::string& s) { out_->push_back(tag_.empty() ? s : tag_ + ": " + s); }
  std::string tag_;
  std::vector<std::string>* out_;
};

// Every static facade of the integration back to a fresh process; saved files go to a temp folder.
class AppsTest : public ::testing::Test {
 protected:
  // Resetting here as well as in TearDown protects a test from state left by code outside this
  // fixture.
  void SetUp() override { ResetAll(); platform::Application::setPersistentDataPath(data.path()); }
  void TearDown() override { ResetAll(); platform::Application::setPersistentDataPath({}); }
  static void ResetAll() {
    // The hub and the ads manager take plain pointers, so here they let go before the integration
    // drops the objects it made.
    apps::EventsLogger::ClearEvents();
    apps::ADSManager::ResetState();
    apps::AppsIntegration::ResetState();
    apps::ResetAppsStartup();
    platform::sdk::Social::Reset();
    platform::sdk::Analytics::Reset();
    platform::gui::GUI::Reset();
    platform::Time::Reset();
  }
  std::vector<std::string> lines(const platform::CaptureSink& log) const {
    std::vector<std::string> out;
    for (auto& l : log.lines) out.push_back(l.message);
    return out;
  }
  testkit::TempDir data;
};

}  // namespace appstest
