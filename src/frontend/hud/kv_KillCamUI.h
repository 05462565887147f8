#pragma once
// The kill-camera panel: who killed the player, with what, and the killer's health.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

class kv_KillCamUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> DetailsBox, DetailsBar;
    engine::Ref<engine::Text> KillerNameText, KillerHealthText, GunNameText, KillCamSpectatingText;
    engine::Ref<engine::Image> GunImage;

    static constexpr const char* DieMark = "(die)";

    // Fills the details (modes other than the campaign).
    void Show(const std::string& killer, int gunID);
    void HideDetails();

    // "HEALTH: n" of the actor of that name, "" when none exists.
    static std::string HealthTextOf(const std::string& actorName);
};
