/*
 * Drives the weapon strip: SetInitLoadout fills the icons and puts the highlight on slot 0,
 * ReplaceSlot swaps one icon, and ChangeWeapon starts the routine that fades, slides, holds and
 * hides. Awake has to run first, since it gathers the icons that the other methods reach by slot
 * index. The chosen icon is tinted black and the one left behind goes back to white. A slot out of
 * range resolves to null and is skipped.
 */
#include "frontend/hud/kv_WeaponLoadoutUI.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_Gun.h"

namespace {

void Tint(engine::Image* icon, engine::Color colour, float seconds) {
    if (icon) icon->CrossFadeColor(colour, seconds, true, true);
}

// The icon picture among the slot group's children (the group's own picture is its frame).
engine::Image* IconUnder(engine::RectTransform* group) {
    if (!group) return nullptr;
    for (engine::Transform* child : group->transform()->children())
        if (auto* image = child->gameObject()->GetComponentInChildren<engine::Image>(true)) return image;
    return nullptr;
}

std::string IconOf(const kv_Gun& gun) {
    const kv_GameData* data = kv_GameData::Instance();
    // The settings asset's entry for GunID wins; the gun's own Info serves when there is no asset
    // or no such entry.
    const kv_GunInfo* info = data ? data->GetWeapon(gun.GunID) : nullptr;
    return info ? info->GunIcon : gun.Info.GunIcon;
}

} // namespace

void kv_WeaponLoadoutUI::Awake() {
    ShowStrip(false);
    if (engine::CanvasGroup* group = Alpha.get()) group->alpha = 0.f;
    IconsImg.clear();
    // A group without a picture still adds a null entry, so an index means the same slot in
    // IconsImg and SlotsGroups.
    for (const auto& group : SlotsGroups) IconsImg.emplace_back(IconUnder(group.get()));
    Tint(Icon(0), engine::Color::black(), 0.1f);
}

engine::Image* kv_WeaponLoadoutUI::Icon(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < IconsImg.size() ? IconsImg[static_cast<size_t>(slot)].get() : nullptr;
}

engine::RectTransform* kv_WeaponLoadoutUI::Slot(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < SlotsGroups.size() ? SlotsGroups[static_cast<size_t>(slot)].get()
                                                                       : nullptr;
}

void kv_WeaponLoadoutUI::ShowStrip(bool show) {
    if (engine::CanvasGroup* group = Alpha.get()) group->gameObject()->SetActive(show);
}

void kv_WeaponLoadoutUI::SetInitLoadout(const std::vector<const kv_Gun*>& guns) {
    for (size_t i = 0; i < SlotsGroups.size(); ++i) {
        engine::Image* icon = Icon(static_cast<int>(i));
        Tint(icon, engine::Color::white(), 0.f);
        const kv_Gun* gun = i < guns.size() ? guns[i] : nullptr;
        if (gun) {
            if (icon) icon->sprite = IconOf(*gun);
        } else if (engine::RectTransform* group = Slot(static_cast<int>(i))) {
            group->gameObject()->SetActive(false);
        }
    }
    if (engine::RectTransform* back = BackRect.get(); back && Slot(0)) back->SetScreenPosition(Slot(0)->ScreenPosition());
    current = 0;
    Tint(Icon(0), engine::Color::black(), 0.f);
}

void kv_WeaponLoadoutUI::ReplaceSlot(int slot, const kv_Gun& newGun) {
    if (engine::Image* icon = Icon(slot)) icon->sprite = IconOf(newGun);
}

void kv_WeaponLoadoutUI::ChangeWeapon(int nextSlot) {
    const kv_GameData* data = kv_GameData::Instance();
    if (!data || !data->ShowWeaponLoadout) return;
    // Two sequences must not drive the alpha and the highlight at once. The new one carries on
    // from the alpha it finds: stopped at 0.6, the strip fades up from 0.6, not from 0.
    StopAllRoutines();
    const int oldSlot = current;
    current = nextSlot;
    ShowStrip(true);
    StartRoutine(ChangeSequence(oldSlot, nextSlot));
}

engine::Routine kv_WeaponLoadoutUI::ChangeSequence(int oldSlot, int newSlot) {
    for (;;) {
        // Fetched anew on each pass, as the group may be destroyed during the wait; the loop then
        // ends.
        engine::CanvasGroup* group = Alpha.get();
        if (!group || group->alpha >= 1.f) break;
        group->alpha = std::min(1.f, group->alpha + FadeRate * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    Tint(Icon(oldSlot), engine::Color::white(), IconFadeSeconds);
    Tint(Icon(newSlot), engine::Color::black(), IconFadeSeconds);
    engine::RectTransform* from = Slot(oldSlot);
    engine::RectTransform* to = Slot(newSlot);
    if (engine::RectTransform* back = BackRect.get(); back && from && to) {
        const glm::vec2 start = from->ScreenPosition(), end = to->ScreenPosition();
        for (float blend = 0.f; blend < 1.f;) {
            // With SlideRate 7 and frames of 0.05 s, blend runs 0.35, 0.7, then 1 by the clamp, so
            // the frame lands exactly on the slot.
            blend = std::min(1.f, blend + SlideRate * engine::Time::deltaTime());
            // Tested before the raw pointer `back` is used again, because the highlight or the
            // slot may have gone during the last wait.
            if (!BackRect || !Slot(newSlot)) break;
            back->SetScreenPosition(glm::mix(start, end, blend));
            if (blend < 1.f) co_await engine::NextFrame{};
        }
    }
    co_await engine::WaitForSeconds{HoldSeconds};
    for (;;) {
        engine::CanvasGroup* group = Alpha.get();
        if (!group || group->alpha <= 0.f) break;
        group->alpha = std::max(0.f, group->alpha - FadeRate * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    ShowStrip(false);
}
