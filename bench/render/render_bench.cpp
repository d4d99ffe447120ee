/*
 * Times whole frames of a fixed scene in a hidden window, and separately the per-frame rebuild of
 * fan-shaped meshes. For the frame benchmarks a window and renderer come first, then type
 * registration, then the scene is filled and stepped once before the timed loop of step, render
 * and wait for the GPU. Both resolutions run the same code and differ only in the size passed in.
 * The mesh benchmark needs no window and works on meshes alone.
 */
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "platform/fx/particles.h"
#include "platform/fx/register.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

// The sandbox at scale: 300 lit, shadow-casting meshes, 200 particles, a 40-element UI.
void BuildScene(World& w) {
  auto* cam = w.CreateObject("Camera");
  cam->setTag("MainCamera");
  cam->AddComponent<Camera>()->_fieldOfView = 50;
  cam->transform()->setPosition({0, 14, -10});
  cam->transform()->setEulerAngles({55, 0, 0});
  auto* sun = w.CreateObject("Sun");
  sun->AddComponent<Light>();
  sun->transform()->setEulerAngles({50, 30, 0});
  auto* ground = w.CreateObject("Ground");
  ground->AddComponent<MeshFilter>()->_shape = PrimitiveShape::Plane;
  ground->GetComponent<MeshFilter>()->_size = {60, 1, 60};
  ground->AddComponent<MeshRenderer>();
  const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Capsule, PrimitiveShape::Sphere,
                                   PrimitiveShape::Cylinder};
  for (int i = 0; i < 300; ++i) {
    auto* o = w.CreateObject("Mesh");
    auto* f = o->AddComponent<MeshFilter>();
    // The four shapes take turns, so 300 meshes give 75 of each.
    f->_shape = shapes[i % 4];
    f->_size = Vec3(0.35f);
    auto* r = o->AddComponent<MeshRenderer>();
    // Red climbs from 0.3 to 0.898 over the 300 meshes, so no two share a colour and none passes
    // 1.
    r->_color = Color(0.3f + 0.002f * static_cast<float>(i), 0.5f, 0.8f, 1);
    // A 20 x 15 grid, all of it in view.
    o->transform()->setPosition({static_cast<float>(i % 20) * 0.45f - 4.3f, 0.2f, static_cast<float>(i / 20) * 0.5f - 1.f});
  }
  auto* fx = w.CreateObject("Fx")->AddComponent<ParticleEffect>();
  fx->_maxParticles = 200;
  fx->_rateOverTime = 400;
  fx->_startLifetime = 100;
  fx->_startSpeed = 0.5f;
  // One second at 400 a second asks for twice the cap of 200, and the lifetime of 100 far outlasts
  // it, so the effect is full before timing starts.
  fx->Simulate(1.f);

  auto* canvas = w.CreateObject("Canvas");
  canvas->AddComponent<UIRect>();
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  for (int i = 0; i < 40; ++i) {
    auto* o = w.CreateObject("Element", canvas->transform());
    auto* r = o->AddComponent<UIRect>();
    r->_size = {240, 80};
    // Four columns at x -375, -125, 125 and 375, ten rows from y -450 to 360. The steps of 250 and
    // 90 leave gaps of 10 around a 240 x 80 element.
    r->_position = {static_cast<float>(i % 4) * 250.f - 375.f, static_cast<float>(i / 4) * 90.f - 450.f};
    if (i % 2 == 0) {
      o->AddComponent<Image>()->setColor(Color(0.2f, 0.5f, 0.9f, 0.9f));
    } else {
      o->AddComponent<Text>()->setText("Label " + std::to_string(i));
    }
  }
}

void Frame(benchmark::State& state, int width, int height) {
  std::string error;
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  // Opened before the renderer is initialised, and declared before it so that it is destroyed
  // after it.
  auto window = Window::Open(o, error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  GLRenderer renderer;
  if (!renderer.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RegisterUITypes();
  RegisterFxTypes();
  auto world = std::make_unique<World>();
  world->CreateScene("Bench");
  BuildScene(*world);
  // One untimed step, so first-step work stays out of the figures.
  world->Step(1.f / 60.f);
  for (auto _ : state) {
    world->Step(1.f / 60.f);
    renderer.Render(*world, width, height);
    // Blocks until the GL commands are done; without it the loop could time little more than their
    // submission.
    glFinish();
  }
  state.counters["meshes"] = renderer.stats().meshes;
  state.counters["particles"] = renderer.stats().particles;
  world.reset();
  // The screen size is static and outlives this call, so it is put back for whatever runs next.
  Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
}

void BM_SandboxFrame_540x960(benchmark::State& s) { Frame(s, 540, 960); }
void BM_SandboxFrame_1080x1920(benchmark::State& s) { Frame(s, 1080, 1920); }
// Wall time, since a thread blocked in glFinish may use little CPU time.
BENCHMARK(BM_SandboxFrame_540x960)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SandboxFrame_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten guards' vision cones: a fan of 60 outline points rebuilt every frame.
void BM_VisionConeRebuild_10Guards(benchmark::State& state) {
  std::vector<std::shared_ptr<Mesh>> meshes;
  for (int g = 0; g < 10; ++g) meshes.push_back(std::make_shared<Mesh>("View Mesh"));
  float phase = 0;
  for (auto _ : state) {
    phase += 0.01f;
    for (auto& m : meshes) {
      std::vector<Vec3> v{{0, 0, 0}};
      v.reserve(61);
      for (int k = 0; k < 60; ++k) {
        // Spans 1.6 radians: k = 0 gives phase - 0.8, k = 59 gives phase + 0.8. The growing phase
        // changes the outline on every pass.
        const float a = -0.8f + 1.6f * static_cast<float>(k) / 59.f + phase;
        const float r = 5.f - 0.5f * std::sin(3 * a);
        v.push_back({std::sin(a) * r, 0, std::cos(a) * r});
      }
      std::vector<uint32_t> t;
      t.reserve(3 * 59);
      // Vertex 0 is the apex, shared by all 59 triangles; the last one is 0, 59, 60, which ends on
      // the last of the 61 vertices.
      for (uint32_t k = 0; k < 59; ++k) t.insert(t.end(), {0u, k + 1, k + 2});
      m->Clear();
      m->setVertices(std::move(v));
      m->setTriangles(std::move(t));
      m->RecalculateNormals();
    }
    benchmark::DoNotOptimize(meshes.front()->normals().data());
  }
}
BENCHMARK(BM_VisionConeRebuild_10Guards)->Unit(benchmark::kMicrosecond);

}  // namespace
