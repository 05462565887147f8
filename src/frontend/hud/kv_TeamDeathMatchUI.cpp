/*
 * Shows, hides and fills the team score panel, which callers reach through a cached instance. The
 * cache is filled by a scene search on demand and dropped when the panel is destroyed.
 */
#include "frontend/hud/kv_TeamDeathMatchUI.h"

#include "engine/Engine.h"
#include "framework/match/kv_Extensions.h"

namespace {
engine::Ref<kv_TeamDeathMatchUI> g_instance;

void Colour(const std::vector<engine::Ref<engine::Graphic>>& graphics, Team team) {
    const engine::Color colour = kv_Extensions::GetTeamColor(team, 1.f);
    for (const auto& g : graphics)
        if (engine::Graphic* graphic = g.get()) graphic->color = colour;
}
} // namespace

kv_TeamDeathMatchUI* kv_TeamDeathMatchUI::Instance() {
    // With no panel loaded the search is repeated on each call.
    if (!g_instance) g_instance = engine::Ref<kv_TeamDeathMatchUI>(engine::FindObjectOfType<kv_TeamDeathMatchUI>());
    return g_instance.get();
}

void kv_TeamDeathMatchUI::OnDestroy() {
    // Another panel's destruction must not clear the cache.
    if (g_instance.get() == this) g_instance.reset();
}

void kv_TeamDeathMatchUI::ShowUp() {
    if (engine::GameObject* content = Content.get()) content->SetActive(true);
    // Colours are fetched anew on each showing, so changed team colours appear the next time the
    // panel opens.
    Colour(Team1UI, Team::Team1);
    Colour(Team2UI, Team::Team2);
}

void kv_TeamDeathMatchUI::Hide() {
    if (engine::GameObject* content = Content.get()) content->SetActive(false);
}

void kv_TeamDeathMatchUI::SetScores(int team1, int team2) {
    if (engine::Text* t = Team1ScoreText.get()) t->text = std::to_string(team1);
    if (engine::Text* t = Team2ScoreText.get()) t->text = std::to_string(team2);
}
