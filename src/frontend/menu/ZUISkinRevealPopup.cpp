/*
 * Fills the reveal popup for one item and clears it away again. SetupSkinRevealPopup writes the
 * texts, picks picture and sound by item type and spawns the effect, but does not activate the
 * popup's own object; CloseSkinRevealPopup deactivates it. The two share spawnedParticleObj, which
 * holds the current effect, so that at most one is kept at a time.
 */
#include "frontend/menu/ZUISkinRevealPopup.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Transform.h"
#include "frontend/menu/ButtonClickManager.h"
#include "frontend/menu/MenuSupport.h"

using MenuSupport::SetText;
using MenuSupport::ShowObjectOf;

void ZUISkinRevealPopup::Awake() {
    bcm = ButtonClickManager::Find();
    // A missing manager is only logged; the setup then goes on without a sound.
    if (!bcm) engine::Debug::LogError("NO BCM FOund");
    RegisterMethod("CloseSkinRevealPopup", std::function<void()>([this] { CloseSkinRevealPopup(); }));
}

void ZUISkinRevealPopup::SetupSkinRevealPopup(const ArsenalItem& item) {
    SetText(SkinNameText.get(), item.Name);
    SetText(TMPSkinNameText.get(), item.Name);
    SetText(SkinClassText.get(), item.ItemClassType);
    SetText(TMPSkinClassText.get(), item.ItemClassType);
    SetNameTextColor(item.Name);
    // Any type other than CHARACTER_SKIN is treated as a weapon, for the picture and for the
    // sound.
    const bool character = item.ItemType == InventoryItemType::CHARACTER_SKIN;
    ShowObjectOf(character ? WeaponImage : SkinImage, false);
    ShowObjectOf(character ? SkinImage : WeaponImage, true);
    MenuSupport::SetPicture(character ? SkinImage.get() : WeaponImage.get(), item.ItemImagePath);
    if (ButtonClickManager* sounds = bcm.get()) {
        if (character)
            sounds->PlayCharacterSkinReveal();
        else
            sounds->PlayWeaponSkinReveal();
    }
    // The old effect goes before the early return below; otherwise an item without an effect would
    // keep showing the one before it.
    if (engine::GameObject* old = spawnedParticleObj.get()) engine::Destroy(old);
    spawnedParticleObj.reset();
    if (item.OnPurchase.empty()) return;
    engine::Transform* at = ParticleSpawnPos ? ParticleSpawnPos->transform() : nullptr;
    spawnedParticleObj = at ? engine::Instantiate(item.OnPurchase, at->position(), at->rotation(), at)
                            : engine::Instantiate(item.OnPurchase);
}

void ZUISkinRevealPopup::SetNameTextColor(const std::string& name) {
    // Table order settles a name that holds two lines: one with both "DOZI" and "VUVIV" takes
    // Dozi. The search is case-sensitive and matches anywhere in the name.
    const std::pair<const char*, engine::Color*> lines[] = {{"VOVIDU", &Vovidu},     {"DOZI", &Dozi},
                                                            {"VUVIV", &Vuviv},       {"RIVIRUR", &Rivirur},
                                                            {"ZERUVEDI", &Zeruvedi}, {"ZUZEDAZU", &Zuzedazu}};
    for (const auto& [line, colour] : lines) {
        if (name.find(line) == std::string::npos) continue;
        for (engine::Graphic* g : {static_cast<engine::Graphic*>(SkinNameText.get()),
                                   static_cast<engine::Graphic*>(TMPSkinNameText.get()),
                                   static_cast<engine::Graphic*>(ShadowImage.get())})
            if (g) g->color = *colour;
        return;
    }
}

void ZUISkinRevealPopup::CloseSkinRevealPopup() {
    gameObject()->SetActive(false);
    // Emptying the reference afterwards leaves the next setup nothing old to destroy.
    if (engine::GameObject* effect = spawnedParticleObj.get()) engine::Destroy(effect);
    spawnedParticleObj.reset();
}
