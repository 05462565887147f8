/*
 * Loads the saved stamina at start, in brawler mode past checkpoint 0 without a respawn.
 */
#include "player/kv_StaminaComponent.h"

#include "player/PlayerHooks.h"

void kv_StaminaComponent::Start() {
    if (CurrentGameMode() != GameMode::BRAWLER) return;
    if (PlayerHooks::GetPlayerLastCheckPoint() != 0 && !PlayerHooks::PlayerRespawned()) Stamina = PlayerHooks::SavedPlayer().stamina;
}
