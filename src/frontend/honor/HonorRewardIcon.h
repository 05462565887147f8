/*
 * Declares the two widgets the honor road manager creates from templates: it fills each once after
 * creation, then sets a tile's state on each refresh and reads it back to choose the next reward
 * to offer.
 */
#pragma once
// One reward tile on the honor road, and one node marker.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "frontend/honor/HonorRoadSO.h"

enum class RewardState { Locked = 1, Collected = 2, ReadyToCollect = 3 };

class HonorRewardIcon : public engine::Component {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> nameText, descriptionText, countLabel;
    engine::Ref<engine::GameObject> collectLabel, collectedTick;
    engine::Ref<engine::Button> button;

    // A copy, so the tile can pass the reward on without the road asset.
    PlayerReward rewardData;
    int honorValue = 0;
    RewardState rewardState = RewardState::Locked;

    HonorRewardIcon();
    void InitWithRewarData(const PlayerReward& reward, int honorValue);
    void SetRewardState(RewardState state);
    // The tile's button: collects this reward.
    void OnCollectClick();
};

class UI_HonorNodeController : public engine::Component {
public:
    engine::Ref<engine::Text> honorText;
    engine::Ref<engine::Image> marker;

    void InitWithHonor(float honor);
};
