/*
 * Turns a screen position into UI hits, or into the scene object struck by a camera ray. Overloads
 * without a position read the pointer and forward to those that take one, so both follow the same
 * path. Nothing is kept between calls.
 */
#include "game/physic/raycast_hits.h"

#include "platform/input/input.h"

namespace engine::physic {

platform::Vec3 RaycastHits::PointerPosition() {
  const platform::Vec2 p = platform::Input::pointerPosition();
  return {p.x, p.y, 0};
}

std::vector<platform::UIRaycastResult> RaycastHits::GetRaycastResults(platform::UIRaycaster* graphicRaycaster) {
  return GetRaycastResults(graphicRaycaster, PointerPosition());
}

std::vector<platform::UIRaycastResult> RaycastHits::GetRaycastResults(platform::UIRaycaster* graphicRaycaster,
                                                                      const platform::Vec3& position) {
  std::vector<platform::UIRaycastResult> results;
  // The raycaster must not be null. Only x and y of the position are used.
  graphicRaycaster->Raycast(platform::Vec2(position.x, position.y), results);
  return results;
}

platform::SceneObject* RaycastHits::GetColliderHitedRaycast(const platform::Camera& main, int32_t layerMask) {
  return GetColliderHitedRaycast(main, PointerPosition(), layerMask);
}

platform::SceneObject* RaycastHits::GetColliderHitedRaycast(const platform::Camera& main,
                                                            const platform::Vec3& position, int32_t layerMask) {
  platform::RaycastHit hit;
  // Null stands for a miss within kMaxDistance as well as for a hit without a collider, so callers
  // need a single test.
  if (!platform::Physics::Raycast(main.ScreenPointToRay(position), hit, kMaxDistance, layerMask)) return nullptr;
  return hit.collider ? hit.collider->sceneObject() : nullptr;
}

}  // namespace engine::physic
