#pragma once
// The honor road screen. After a level it adds the level score's honor, animates the road
// from the old honor to the new one and then collects every reward that became ready, one
// reward screen after another; opened from the menu it only shows the road. It is also the
// level-end screen's honor road.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/PanelHooks.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "frontend/honor/HonorRoadSO.h"
#include "services/AnalyticsService.h"
#include "services/UserDataService.h"

class HonorRewardIcon;
class UI_RewardCollectScreen;

struct HonorNodeRef : HonorNode {
    engine::Ref<engine::GameObject> marker;
    float xPos = 0.f;
};

struct RewardRef : PlayerReward {
    engine::Ref<HonorRewardIcon> tile;
    float unlockingHonorValue = 0.f;
};

class HonorRoadManager : public engine::Component, public IHonorRoad {
public:
    // screen parts, set in the scene
    std::string rewardTileTemplate, nodeTemplate, milestoneTemplate;
    std::string unlockedNodeSprite, unlockedMilestoneSprite;
    engine::Ref<engine::GameObject> visibilityLayer;
    engine::Ref<engine::Transform> rewardHolder, nodeHolder;
    engine::Ref<engine::RectTransform> progressFx, honorMarker;
    engine::Ref<engine::Slider> progressSlider; // values 0 to 100
    engine::Ref<engine::ScrollRect> scrollView;
    engine::Ref<engine::Text> honorText;
    engine::Ref<UI_RewardCollectScreen> rewardScreen;
    engine::Ref<engine::GameObject> continueButton, partnerButton;
    engine::Ref<engine::Text> continueLabel;
    std::shared_ptr<HonorRoadSO> road;

    static constexpr const char* PLAYER_HONOR_VALUE = "PLAYER_HONOR_VALUE";
    static constexpr const char* TutorialRewardCollectedKey = "TUTORIAL_REWARD_COLLECTED";
    static constexpr const char* TutorialScene = "Level_Tutorial";
    static constexpr const char* AfterTutorialScene = "Level_08";
    static constexpr const char* MenuContinueText = "BASE";
    static constexpr const char* AutoScrollRoutine = "AutoScrollToLastUnlocked";

    float prevHonor = 0.f, newHonor = 0.f;
    int lastUnlockedNodePosX = -1;
    std::vector<HonorNodeRef> honorNodes;
    std::vector<RewardRef> rewards;
    bool isWithinRoom = false;
    std::shared_ptr<Velqo::Framework::PlatformServices::IUserDataService> userDataService;
    std::shared_ptr<Velqo::Framework::PlatformServices::IAnalyticsService> analytics;

    HonorRoadManager();
    void Awake() override;

    // The honor a score is worth, from the road asset; 0 without one.
    static float HonorFromScore(float score);

    // IHonorRoad
    float GetHonorValueFromScore(float score) const override;
    float GetHonorValueFromUserData() const override;
    float MaxHonorValue() const override;
    void AddUpScoreAndShowUI(float score) override;

    void ShowHonorRoadUI();
    void SaveHonorValueToUserData(float honor);
    std::string GetMilestoneNameForHonor(float honor) const;
    bool CheckUserDataForIfRewardCollected(int honorRewardId) const;
    void CollectReward(const PlayerReward& reward, int honorValue);

    // buttons
    void OnContinueClick();
    void OnVantelBtnClicked();
    void OnCloseRewardScreen();

    void InitHonorRoadFromData();
    void RefreshRoadUIForHonorValue(float honor);
    void AutoCollectAvailableRewards();

private:
    void TakeServices();
    void BeginShowing();
    engine::Routine AutoScrollToLastUnlocked();
    float SliderWidth() const;
    void ScrollTo(float x);

    // Rewards offered in this showing: each is offered once, so a failed grant never holds the road.
    std::set<int> offered_;
};
