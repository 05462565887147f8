/*
 * Fills the kill-camera panel from a killer's name and a weapon id. The name is cleaned of its
 * death mark first, then written to the labels and used to look up the actor whose health is
 * shown. The weapon part comes from the game data and is independent of that lookup.
 */
#include "frontend/hud/kv_KillCamUI.h"

#include <cmath>

#include "ai/kv_AIShooterHealth.h"
#include "framework/match/MatchHooks.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/hud/HudText.h"
#include "frontend/texts/kv_GameTexts.h"
#include "player/kv_PlayerHealthManager.h"

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

// Removes each occurrence of the mark and then trailing spaces: "Bot (die)" becomes "Bot " and
// then "Bot".
std::string WithoutDieMark(std::string name) {
    for (size_t at; (at = name.find(kv_KillCamUI::DieMark)) != std::string::npos;)
        name.erase(at, std::char_traits<char>::length(kv_KillCamUI::DieMark));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

} // namespace

std::string kv_KillCamUI::HealthTextOf(const std::string& actorName) {
    engine::GameObject* actor = actorName.empty() ? nullptr : engine::GameObject::Find(actorName);
    if (!actor) return "";
    float health = 0.f;
    // A player's health component takes precedence; the enemy's is searched for among the children
    // only when there is none.
    if (const auto* player = actor->GetComponent<kv_PlayerHealthManager>())
        health = player->health;
    else if (const auto* enemy = actor->GetComponentInChildren<kv_AIShooterHealth>(true))
        health = static_cast<float>(enemy->Health);
    else
        return "";
    // The fraction is dropped, so 57.9 reads as 57 and 0.4 as 0.
    return kv_GameTexts::Format("HEALTH: {0}", {std::to_string(static_cast<int>(std::floor(health)))});
}

void kv_KillCamUI::Show(const std::string& killer, int gunID) {
    const kv_GameData* data = kv_GameData::Instance();
    // Without game data or a known weapon, the icon and name keep what they showed before.
    if (const kv_GunInfo* gun = data ? data->GetWeapon(gunID) : nullptr) {
        if (engine::Image* icon = GunImage.get()) icon->sprite = gun->GunIcon;
        SetText(GunNameText, hudtext::UpperCase(gun->Name));
    }
    // The lookup in HealthTextOf goes by object name, so it needs the cleaned name.
    const std::string name = WithoutDieMark(killer);
    SetText(KillerNameText, name);
    SetText(KillCamSpectatingText, kv_GameTexts::Format("<size=8>{0}:</size>\n{1}",
                                                        {hudtext::UpperCase(MatchHooks::GameText()("Spectating")), name}));
    SetText(KillerHealthText, HealthTextOf(name));
    for (const auto& part : {DetailsBox, DetailsBar})
        if (engine::GameObject* go = part.get()) go->SetActive(true);
}

void kv_KillCamUI::HideDetails() {
    for (const auto& part : {DetailsBox, DetailsBar})
        if (engine::GameObject* go = part.get()) go->SetActive(false);
}
