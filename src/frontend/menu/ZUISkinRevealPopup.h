#pragma once
// Shown after a purchase: the item's picture, name and kind, the name in the colour of
// its line, a reveal sound and the item's purchase effect.
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "frontend/store/ArsenalItem.h"

class ButtonClickManager;

class ZUISkinRevealPopup : public engine::Component {
public:
    engine::Ref<engine::Image> WeaponImage;
    engine::Ref<engine::Image> SkinImage;
    engine::Ref<engine::Image> ShadowImage;
    engine::Ref<engine::Button> BackBtn;
    engine::Ref<engine::Text> SkinNameText;
    engine::Ref<engine::Text> TMPSkinNameText;
    engine::Ref<engine::Text> SkinClassText;
    engine::Ref<engine::Text> TMPSkinClassText;
    engine::Ref<engine::GameObject> ParticleSpawnPos;
    // The name colours of the item lines.
    engine::Color Vovidu = engine::Color::white();
    engine::Color Vuviv = engine::Color::white();
    engine::Color Dozi = engine::Color::white();
    engine::Color Rivirur = engine::Color::white();
    engine::Color Zeruvedi = engine::Color::white();
    engine::Color Zuzedazu = engine::Color::white();
    engine::Ref<engine::GameObject> spawnedParticleObj;
    engine::Ref<ButtonClickManager> bcm;

    void Awake() override;
    void SetupSkinRevealPopup(const ArsenalItem& item);
    // The first line name the item's name contains picks the colour; none leaves it.
    void SetNameTextColor(const std::string& name);
    void CloseSkinRevealPopup();
};
