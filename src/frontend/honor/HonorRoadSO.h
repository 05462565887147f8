#pragma once
// The honor road as designer data ("HonorRoad" under data/): nodes at rising honor values,
// each carrying rewards, the honor a point of level score is worth and the cap; and the
// road's arithmetic (honor gained, marker positions, the place of an honor on the strip,
// milestone names, the stored honor's text).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"

enum class RewardType { SOFT_CURRENCY = 0, SKIN_UNLOCK = 1, CHARACTER_SKIN_UNLOCK = 2 };

struct PlayerReward {
    int honorRewardId = 0;  // key of its collected flag
    int storeProductId = 0; // catalogue ItemId of the skin granted
    RewardType rwardType = RewardType::SOFT_CURRENCY;
    int rewardValue = 0; // currency amount
    std::string iconImage, itemPreview, iconCustomGlow;
    std::string itemName;
    engine::Color customNameColor = engine::Color::white();
    std::string itemDescription;
    engine::Color customDescColor = engine::Color::white();
    std::string glowFx; // template of the effect behind the reveal; "" for none
};

struct HonorNode {
    int NodeNumber = 0;
    float HonorValue = 0.f; // the honor at which the node unlocks
    std::vector<PlayerReward> rewards;
    bool isMilestone = false;
    std::string milestoneName;
};

struct HonorRoadSO {
    std::vector<HonorNode> honorNodes; // ascending honor
    float HonorToScoreratio = 0.025f;
    float MaxHonorValue = 2000.f;

    static constexpr const char* AssetName = "HonorRoad";

    // The honor after a level: the score's worth (a fixed tutorial honor, granted once, on the
    // training level instead), capped.
    float HonorAfterLevel(float previous, float score, bool tutorialLevel, bool tutorialAlreadyRewarded) const;
    // The last milestone at or below `honor`, in road order; "" when none.
    std::string GetMilestoneNameForHonor(float honor) const;
    // Horizontal place of each node's marker: 390 per reward up to and including the node, less 100.
    std::vector<int> NodePositions() const;
    // What makes the asset unusable: a ratio, cap or node honor that is no finite number of 0
    // or more, or nodes out of ascending order. Empty when it can be used.
    std::vector<std::string> Problems() const;
    // The asset by name, or none (with the reason logged) when it is missing or unusable.
    static std::shared_ptr<HonorRoadSO> Load(const std::string& name);

    static constexpr float TutorialHonor = 25.f;
    static constexpr int RewardSpacing = 390;
    static constexpr int FirstMarkerOffset = 100;
};

// Where honor `h` sits on the strip: `lastReached` is the index of the last node reached
// (-1 for none), `position` the horizontal place. An empty road, a node at 0 and a last node
// at the cap give finite places (the start, or the node's own place).
struct RoadPlace {
    int lastReached = -1;
    float position = 0.f;
};
RoadPlace PlaceOnRoad(const HonorRoadSO& road, const std::vector<int>& xs, float sliderWidth, float h);

// The stored honor: invariant number text first, then the device's format. Empty means 0;
// text that is no finite number of 0 or more is refused (none).
std::optional<float> ParseHonorText(const std::string& text);
// The honor as invariant text, the shortest that reads back the same.
std::string HonorText(float honor);

void RegisterHonorRoadData();
