/*
 * Fills a reward tile from its data, switches its look by state and hands a click to the honor
 * road manager with the reward and honor value kept from the fill. Widgets left unset are skipped.
 */
#include "frontend/honor/HonorRewardIcon.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "frontend/honor/HonorRoadManager.h"

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}
} // namespace

HonorRewardIcon::HonorRewardIcon() { RegisterMethod("OnCollectClick", [this] { OnCollectClick(); }); }

void HonorRewardIcon::InitWithRewarData(const PlayerReward& reward, int value) {
    rewardData = reward;
    honorValue = value;
    if (engine::Image* picture = icon.get()) picture->sprite = reward.iconImage;
    if (engine::Text* name = nameText.get()) name->text = reward.itemName;
    // Soft currency shows its amount, for example "x 50" for a rewardValue of 50, and hides the
    // description; other kinds do the reverse.
    const bool currency = reward.rwardType == RewardType::SOFT_CURRENCY;
    if (engine::Text* description = descriptionText.get()) {
        description->text = reward.itemDescription;
        description->gameObject()->SetActive(!currency);
    }
    if (engine::Text* count = countLabel.get()) {
        count->text = "x " + std::to_string(reward.rewardValue);
        count->gameObject()->SetActive(currency);
    }
}

// Locked shows neither label nor tick, and only ReadyToCollect lets the button be pressed.
void HonorRewardIcon::SetRewardState(RewardState state) {
    rewardState = state;
    SetActive(collectLabel, state == RewardState::ReadyToCollect);
    SetActive(collectedTick, state == RewardState::Collected);
    if (engine::Button* b = button.get()) b->interactable = state == RewardState::ReadyToCollect;
}

void HonorRewardIcon::OnCollectClick() {
    engine::Debug::Log("Collecting reward");
    // Without a road manager the click is only logged.
    if (HonorRoadManager* road = engine::FindObjectOfType<HonorRoadManager>(true)) road->CollectReward(rewardData, honorValue);
}

void UI_HonorNodeController::InitWithHonor(float honor) {
    if (engine::Text* t = honorText.get()) t->text = HonorText(honor);
}
