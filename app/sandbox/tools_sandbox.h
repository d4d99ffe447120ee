#pragma once
#include <optional>
#include <string>

#include "game/input/input_info.h"
#include "game/physic/cross_ray.h"
#include "platform/assets/registry.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"

// Behaviours of the scene-tools sandbox: pointer gestures, the cross-ray probe, camera views
// switched by authored actions.
namespace sandbox {

// Drags objects of a tag over the ground with the pointer: a begin-drag that starts on such an
// object's collider picks it up, each drag moves it as far as the pointer moved over a
// horizontal plane at its height, and the end-drag lets it go. While dragging, the plane's outline shows
// as debug lines.
class TagDragger : public platform::Component,
                   public engine::input::IBeginDrag,
                   public engine::input::IDrag,
                   public engine::input::IEndDrag {
 public:
  static void Reflect(platform::TypeBuilder<TagDragger>& b) {
    b.field("_camera", &TagDragger::_camera).field("_tag", &TagDragger::_tag).field("_height", &TagDragger::_height);
  }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnBeginDrag(engine::input::InputInfo data) override;
  void OnDrag(engine::input::InputInfo data) override;
  void OnEndDrag(engine::input::InputInfo data) override;
  platform::SceneObject* dragged() const { return dragged_.get(); }

  platform::Ref<platform::Camera> _camera;
  std::string _tag = "Crate";
  float _height = 0.5f;

 private:
  platform::Ref<platform::SceneObject> dragged_;
  std::optional<engine::physic::CrossRay> probe_;
};

void RegisterToolsSandboxTypes();

}  // namespace sandbox
