#include "game/ui/skin_wearer.h"

#include <algorithm>

#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/store/skin_product.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/rope/rope.h"
#include "platform/rope/solver.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace game::ui {

namespace {
void Paint(platform::SceneObject* root, const std::vector<std::string>& parts, const platform::Color& c) {
  for (auto* r : root->GetComponentsInChildren<platform::Renderer>(true)) {
    if (std::find(parts.begin(), parts.end(), r->sceneObject()->name()) == parts.end()) continue;
    platform::MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    block.SetColor(platform::kBaseColor, c);
    r->SetPropertyBlock(block);
  }
}
}  // namespace

void SkinWearer::Start() {
  if (auto* s = _outfits.get()) s->handleRefresh.Add(this, &SkinWearer::Refreshed);
  hooked_ = true;
  WearOutfit();
}

void SkinWearer::OnDestroy() {
  if (hooked_)
    if (auto* s = _outfits.get()) s->handleRefresh.Remove(this, &SkinWearer::Refreshed);
  hooked_ = false;
}

void SkinWearer::WearOutfit() {
  const store::SkinProduct* skin = store::SelectedSkin(_outfits.get());
  if (!skin) return;
  for (auto* player : world()->FindAll<heist::CharacterController>()) {
    Paint(player->sceneObject(), _outfitParts, skin->_color);
    Paint(player->sceneObject(), _accentParts, skin->_accent);
  }
}

void SkinWearer::LateUpdate() {
  // The hose grows and shrinks, so its particles are painted every frame.
  const store::SkinProduct* skin = store::SelectedSkin(_hoses.get());
  if (!skin) return;
  auto* ropes = world()->GetModule<platform::RopeWorld>();
  if (!ropes) return;
  for (auto* rope : ropes->ropes()) {
    if (rope->lifecycle().destroyed || !rope->sceneObject()->activeInHierarchy()) continue;
    // A pumped hose paints its own particles, pulsing from white to its colour: give it ours.
    // At rest the hose wears the colour whole, so it never reads as a white pipe.
    if (auto* pump = rope->GetComponent<heist::HosePump>()) {
      pump->bulgeColor = skin->_color;
      if (pump->Activated()) continue;
    }
    auto* solver = rope->solver();
    if (!solver) continue;
    auto& colors = solver->colors();
    for (int i : rope->solverIndices())
      if (i >= 0 && i < static_cast<int>(colors.size())) colors[static_cast<size_t>(i)] = skin->_color;
  }
}

}  // namespace game::ui
