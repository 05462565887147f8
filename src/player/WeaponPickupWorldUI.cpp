/*
 * Names a pick-up's label once, then places and turns it after each frame's updates.
 */
#include "player/WeaponPickupWorldUI.h"

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/media/CameraBrain.h"
#include "player/kv_GunPickUp.h"

namespace {
// The search begins at the parent, and a label without a parent yields null.
kv_GunPickUp* ParentPickUp(const engine::Transform* label) {
    engine::Transform* parent = label->parent();
    return parent ? parent->gameObject()->GetComponentInParent<kv_GunPickUp>() : nullptr;
}
} // namespace

void WeaponPickupWorldUI::Start() {
    // The authored local height becomes a world-space offset, so a tilted pick-up does not tip its
    // label.
    _yOffset = transform()->localPosition.value().y;
    if (kv_GunPickUp* pickUp = ParentPickUp(transform()))
        if (weaponNameText) weaponNameText->text = pickUp->CacheGun.Name;
}

void WeaponPickupWorldUI::LateUpdate() {
    const auto* camera = engine::FindObjectOfType<engine::CameraBrain>();
    kv_GunPickUp* pickUp = ParentPickUp(transform());
    if (!camera || !pickUp) return;
    transform()->SetPosition(pickUp->transform()->position() + glm::vec3(0.f, _yOffset, 0.f));
    const glm::vec3 away = transform()->position() - camera->transform()->position();
    // A label at the camera's own position has no direction to normalize.
    if (glm::length(away) > 1e-6f) transform()->SetForward(glm::normalize(away));
}
