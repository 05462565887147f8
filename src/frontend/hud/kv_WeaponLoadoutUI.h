#pragma once
// The weapon strip that flashes up on a weapon change: one slot rectangle per weapon slot
// with its icon, a highlight frame that slides to the chosen slot, and a canvas group that
// fades the strip in, holds it a moment and fades it out again.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class kv_Gun;

class kv_WeaponLoadoutUI : public engine::Component {
public:
    engine::Ref<engine::RectTransform> BackRect; // highlight frame
    std::vector<engine::Ref<engine::RectTransform>> SlotsGroups;
    std::vector<engine::Ref<engine::Image>> IconsImg; // found under the slot groups when created
    engine::Ref<engine::CanvasGroup> Alpha;           // the strip; its object is hidden between changes
    int current = 0;

    static constexpr float FadeRate = 4.f;          // alpha per second
    static constexpr float SlideRate = 7.f;         // blend per second
    static constexpr float IconFadeSeconds = 0.3f;
    static constexpr float HoldSeconds = 2.5f;

    void Awake() override;

    // Icons of the slots from the weapons' definitions; slots without a weapon are hidden.
    void SetInitLoadout(const std::vector<const kv_Gun*>& guns);
    void ReplaceSlot(int slot, const kv_Gun& newGun);
    // Flashes the strip with `nextSlot` highlighted (only while the settings asset shows it).
    void ChangeWeapon(int nextSlot);

private:
    engine::Routine ChangeSequence(int oldSlot, int newSlot);
    engine::Image* Icon(int slot) const;
    engine::RectTransform* Slot(int slot) const;
    void ShowStrip(bool show);
};
