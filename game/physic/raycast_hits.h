/*
 * Finds what lies under a screen position and, through its templates, a wanted component on it.
 * The canvas templates search the whole UI hit list, while the collider templates look only at the
 * one object the ray returned. The class holds no state, so each query casts again.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/runtime/scene_object.h"
#include "platform/ui/raycaster.h"

namespace engine::physic {

// Screen position to the UI element or scene object under it.
class RaycastHits {
 public:
  // How far the pointer ray reaches into the scene.
  static constexpr float kMaxDistance = 300.f;

  // Fresh list per call, in the raycaster's order (top-most first).
  static std::vector<platform::UIRaycastResult> GetRaycastResults(platform::UIRaycaster* graphicRaycaster);
  static std::vector<platform::UIRaycastResult> GetRaycastResults(platform::UIRaycaster* graphicRaycaster,
                                                                  const platform::Vec3& position);

  // Gives null when no element under the pointer has a T.
  template <class T>
  static T* ObjectRaycasterCanvas(platform::UIRaycaster* graphicRaycaster) {
    return FirstWith<T>(GetRaycastResults(graphicRaycaster));
  }
  template <class T>
  static T* ObjectRaycasterCanvas(platform::UIRaycaster* graphicRaycaster, const platform::Vec3& position) {
    return FirstWith<T>(GetRaycastResults(graphicRaycaster, position));
  }

  static platform::SceneObject* GetColliderHitedRaycast(const platform::Camera& main, int32_t layerMask);
  static platform::SceneObject* GetColliderHitedRaycast(const platform::Camera& main, const platform::Vec3& position,
                                                        int32_t layerMask);
  template <class T>
  static T* GetColliderHitedRaycast(const platform::Camera& main, const platform::Vec3& position, int32_t layerMask) {
    // T cannot be deduced from these arguments, so the call picks the non-template overload and
    // does not recurse.
    platform::SceneObject* o = GetColliderHitedRaycast(main, position, layerMask);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* GetColliderHitedRaycast(const platform::Camera& main, const platform::Vec3& position) {
    // Spelling out <T> selects the template that takes a layer mask, here with the default raycast
    // layers.
    return GetColliderHitedRaycast<T>(main, position, platform::Physics::DefaultRaycastLayers);
  }

  // The pointer position as a screen point (z is 0).
  static platform::Vec3 PointerPosition();

 private:
  // Elements without a T do not block those behind them: if the first hit is a plain image and the
  // second carries a T, the second one's component is returned.
  template <class T>
  static T* FirstWith(const std::vector<platform::UIRaycastResult>& results) {
    // Missing or no longer alive objects are skipped before a component is asked of them.
    for (auto& r : results)
      if (r.object && r.object->isAlive())
        if (T* c = r.object->GetComponent<T>()) return c;
    return nullptr;
  }
};

}  // namespace engine::physic
