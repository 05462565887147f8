/*
 * Turns a level's score into stored honor, builds the road of reward tiles and node markers from
 * the road asset, and leads the player through the rewards now due. Both ways in, after a level
 * and from the menu, reset the view, rebuild the road, draw it at the old honor and start one
 * routine that scrolls, counts up to the new honor and then offers rewards one at a time.
 * prevHonor and newHonor carry the count between these steps. The build must precede a refresh,
 * which works on the lists and slider width it leaves.
 */
#include "frontend/honor/HonorRoadManager.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "campaign/BrawlerGameProgressController.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "frontend/honor/HonorRewardIcon.h"
#include "frontend/honor/UI_RewardCollectScreen.h"
#include "services/PlatformServices.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

bool InTutorial() { return engine::SceneManager::GetActiveScene().name == HonorRoadManager::TutorialScene; }

void DestroyChildren(engine::Transform* holder) {
    if (!holder) return;
    for (engine::Transform* child : holder->children()) engine::Component::Destroy(child->gameObject());
}

} // namespace

HonorRoadManager::HonorRoadManager() {
    RegisterMethod("OnContinueClick", [this] { OnContinueClick(); });
    RegisterMethod("OnVantelBtnClicked", [this] { OnVantelBtnClicked(); });
    RegisterMethod("OnCloseRewardScreen", [this] { OnCloseRewardScreen(); });
    RegisterMethod("ShowHonorRoadUI", [this] { ShowHonorRoadUI(); });
}

void HonorRoadManager::Awake() {
    // A road assigned beforehand wins over the default asset.
    if (!road) road = HonorRoadSO::Load(HonorRoadSO::AssetName);
}

// Loads the asset itself, so a caller needs no road manager; without the asset the honor is 0.
float HonorRoadManager::HonorFromScore(float score) {
    const auto asset = HonorRoadSO::Load(HonorRoadSO::AssetName);
    return asset ? score * asset->HonorToScoreratio : 0.f;
}

// Runs at each showing and fetches only what is still null, so services that were not ready
// earlier are picked up later. Callers must still check for null.
void HonorRoadManager::TakeServices() {
    ps::PlatformServices* facade = ps::PlatformServices::Instance();
    if (!facade) return;
    if (!userDataService) userDataService = facade->GetService<ps::IUserDataService>();
    if (!analytics) analytics = facade->Analytics();
}

// ---------------------------------------------------------------- honor

float HonorRoadManager::GetHonorValueFromScore(float score) const { return road ? score * road->HonorToScoreratio : 0.f; }

float HonorRoadManager::MaxHonorValue() const { return road ? road->MaxHonorValue : HonorRoadSO{}.MaxHonorValue; }

float HonorRoadManager::GetHonorValueFromUserData() const {
    const std::string text = userDataService ? userDataService->GetUserData(PLAYER_HONOR_VALUE) : std::string();
    const std::optional<float> honor = ParseHonorText(text);
    if (!honor) {
        engine::Debug::LogError("HonorRoadManager : the stored honor \"" + text.substr(0, 40) + "\" is no number; 0 is used");
        return 0.f;
    }
    // Only the upper end is limited: a stored 1200 with a maximum of 1000 reads as 1000.
    return std::min(*honor, MaxHonorValue());
}

void HonorRoadManager::SaveHonorValueToUserData(float honor) {
    if (userDataService) userDataService->SetUserData(PLAYER_HONOR_VALUE, HonorText(honor));
}

std::string HonorRoadManager::GetMilestoneNameForHonor(float honor) const {
    return road ? road->GetMilestoneNameForHonor(honor) : std::string();
}

bool HonorRoadManager::CheckUserDataForIfRewardCollected(int honorRewardId) const {
    if (!userDataService) return false;
    const std::string flag = userDataService->GetUserData(UI_RewardCollectScreen::CollectedKey(honorRewardId));
    // Just these three spellings count as collected; a value such as "1" leaves the reward open.
    return !flag.empty() && (flag == "true" || flag == "True" || flag == "TRUE");
}

// ---------------------------------------------------------------- showing

void HonorRoadManager::BeginShowing() {
    if (engine::Slider* slider = progressSlider.get()) slider->SetValueWithoutNotify(0.f);
    rewards.clear();
    honorNodes.clear();
    // Lets a reward that was offered but not collected in an earlier showing be offered again in
    // this one.
    offered_.clear();
    TakeServices();
}

void HonorRoadManager::AddUpScoreAndShowUI(float score) {
    SetActive(partnerButton, false);
    isWithinRoom = true;
    BeginShowing();
    SetActive(continueButton, false);
    // Must be read before the new value is saved below, or the count-up would have no starting
    // point.
    prevHonor = GetHonorValueFromUserData();
    bool tutorialRewarded = false;
    if (InTutorial()) {
        // Any stored text counts as rewarded. The local flag keeps the state from before this
        // call, so the first tutorial run is computed as unrewarded although the key is set right
        // after.
        tutorialRewarded = userDataService && !userDataService->GetUserData(TutorialRewardCollectedKey).empty();
        if (!tutorialRewarded && userDataService) userDataService->SetUserData(TutorialRewardCollectedKey, "true");
    }
    const HonorRoadSO asset = road ? *road : HonorRoadSO{};
    newHonor = asset.HonorAfterLevel(prevHonor, score, InTutorial(), tutorialRewarded);
    // Reports the whole part of the gain: from 12.5 to 20.25 is 7.75 and is logged as 7.
    if (analytics) analytics->LogHonourInBIEvent("gameplay", static_cast<int>(std::trunc(newHonor - prevHonor)));
    // Saved before the animation starts, so leaving the screen early does not lose the honor.
    SaveHonorValueToUserData(newHonor);
    InitHonorRoadFromData();
    // Drawn at the old honor; the routine started below moves it on to the new one.
    RefreshRoadUIForHonorValue(prevHonor);
    SetActive(visibilityLayer, true);
    StopRoutine(AutoScrollRoutine);
    StartRoutine(AutoScrollRoutine, AutoScrollToLastUnlocked());
    if (BrawlerGameProgressController* progress = BrawlerGameProgressController::Instance()) progress->ClearProgressData();
}

void HonorRoadManager::ShowHonorRoadUI() {
    BeginShowing();
    ScrollTo(0.f);
    isWithinRoom = false;
    if (engine::Text* label = continueLabel.get()) label->text = MenuContinueText;
    // With both values equal the routine's count-up ends on its first pass, so the menu view
    // scrolls but does not count.
    prevHonor = newHonor = GetHonorValueFromUserData();
    InitHonorRoadFromData();
    RefreshRoadUIForHonorValue(prevHonor);
    SetActive(visibilityLayer, true);
    StopRoutine(AutoScrollRoutine);
    StartRoutine(AutoScrollRoutine, AutoScrollToLastUnlocked());
}

void HonorRoadManager::InitHonorRoadFromData() {
    DestroyChildren(rewardHolder.get());
    DestroyChildren(nodeHolder.get());
    rewards.clear();
    honorNodes.clear();
    if (!road) return;
    for (const HonorNode& node : road->honorNodes)
        for (const PlayerReward& reward : node.rewards) {
            engine::GameObject* tileObject = engine::Instantiate(rewardTileTemplate, rewardHolder.get());
            auto* tile = tileObject ? tileObject->GetComponent<HonorRewardIcon>() : nullptr;
            if (tile) tile->InitWithRewarData(reward, static_cast<int>(std::trunc(node.HonorValue)));
            // The entry is added even when no tile could be created; its tile reference is then
            // null and later loops skip it.
            RewardRef ref;
            static_cast<PlayerReward&>(ref) = reward;
            ref.tile = engine::Ref<HonorRewardIcon>(tile);
            ref.unlockingHonorValue = node.HonorValue;
            rewards.push_back(std::move(ref));
        }
    // Indexed in step with honorNodes, so it must hold one position for each node.
    const std::vector<int> xs = road->NodePositions();
    for (size_t k = 0; k < road->honorNodes.size(); ++k) {
        const HonorNode& node = road->honorNodes[k];
        engine::GameObject* marker = engine::Instantiate(node.isMilestone ? milestoneTemplate : nodeTemplate, nodeHolder.get());
        if (marker)
            if (auto* controller = marker->GetComponent<UI_HonorNodeController>()) controller->InitWithHonor(node.HonorValue);
        const float x = static_cast<float>(xs[k]);
        // Each pass overwrites the slider's width, so the last node decides it: positions 0, 300
        // and 760 leave 760. SliderWidth() reads this back for the progress and scroll sums.
        if (engine::Slider* slider = progressSlider.get())
            if (auto* rect = slider->GetComponent<engine::RectTransform>()) rect->sizeDelta = {x, rect->sizeDelta.y};
        if (marker)
            if (auto* rect = marker->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {x, rect->sizeDelta.y};
        HonorNodeRef ref;
        static_cast<HonorNode&>(ref) = node;
        ref.marker = engine::Ref<engine::GameObject>(marker);
        ref.xPos = x;
        honorNodes.push_back(std::move(ref));
    }
}

float HonorRoadManager::SliderWidth() const {
    const engine::Slider* slider = progressSlider.get();
    const auto* rect = slider ? slider->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->sizeDelta.x : 0.f;
}

void HonorRoadManager::RefreshRoadUIForHonorValue(float h) {
    // Sprites are only switched to unlocked, never back, so showing a lower honor needs freshly
    // built markers.
    for (const HonorNodeRef& node : honorNodes)
        if (h >= node.HonorValue)
            if (engine::GameObject* marker = node.marker.get())
                if (auto* picture = marker->GetComponent<engine::Image>())
                    picture->sprite = node.isMilestone ? unlockedMilestoneSprite : unlockedNodeSprite;
    for (const RewardRef& reward : rewards) {
        HonorRewardIcon* tile = reward.tile.get();
        if (!tile) continue;
        // Checked before the honor, so a collected reward stays collected even if h is below its
        // unlocking value.
        if (CheckUserDataForIfRewardCollected(reward.honorRewardId))
            tile->SetRewardState(RewardState::Collected);
        else if (h < reward.unlockingHonorValue)
            tile->SetRewardState(RewardState::Locked);
        else
            tile->SetRewardState(RewardState::ReadyToCollect);
    }
    std::vector<int> xs;
    for (const HonorNodeRef& node : honorNodes) xs.push_back(static_cast<int>(node.xPos));
    const HonorRoadSO shown = road ? *road : HonorRoadSO{};
    const float width = SliderWidth();
    const RoadPlace place = PlaceOnRoad(shown, xs, width, h);
    // The slider works in percent: position 300 on a width of 760 gives about 39.5. A width of 0
    // would divide by zero, so it shows 0 instead.
    if (engine::Slider* slider = progressSlider.get()) slider->SetValueWithoutNotify(width > 0.f ? place.position / width * 100.f : 0.f);
    if (engine::RectTransform* fx = progressFx.get()) {
        fx->anchoredPosition = {place.position, 0.f};
        fx->gameObject()->SetActive(true);
    }
    if (engine::RectTransform* marker = honorMarker.get()) marker->anchoredPosition = {place.position, marker->sizeDelta.y};
    if (engine::Text* label = honorText.get()) label->text = std::to_string(static_cast<int>(std::trunc(h)));
    // Holds an index into honorNodes, not a coordinate; the scroll routine looks the position up
    // through it.
    lastUnlockedNodePosX = place.lastReached;
}

void HonorRoadManager::ScrollTo(float x) {
    if (engine::ScrollRect* view = scrollView.get()) view->SetNormalizedPosition({x, 0.f});
}

// Runs on real time, so a paused game still shows the road.
engine::Routine HonorRoadManager::AutoScrollToLastUnlocked() {
    ScrollTo(0.f);
    co_await engine::WaitForSecondsRealtime{0.5f};
    const float width = SliderWidth();
    // An index outside the list, such as a negative one, scrolls as if the reached position were
    // 0.
    const float reached = lastUnlockedNodePosX >= 0 && static_cast<size_t>(lastUnlockedNodePosX) < honorNodes.size()
                              ? honorNodes[static_cast<size_t>(lastUnlockedNodePosX)].xPos
                              : 0.f;
    // The 40 added to both parts keeps the target above 0 and makes the last node come out at
    // exactly 1. With a width of 760, a node at 300 gives 340 / 800 = 0.425.
    const float target = (reached + 40.f) / (width + 40.f);
    // k grows by 0.75 a second, so the scroll takes at most about 1.3 seconds; the min keeps a
    // long frame from overshooting.
    for (float k = 0.f;;) {
        const float at = glm::mix(0.f, target, std::min(k, 1.f));
        ScrollTo(at);
        if (target - at <= 0.001f) break;
        k += engine::Time::unscaledDeltaTime() * 0.75f;
        co_await engine::NextFrame{};
    }
    ScrollTo(target);
    co_await engine::WaitForSecondsRealtime{0.5f};
    // Starts a quarter of the way in: from 100 to 200 the first value drawn is 125, and the rest
    // takes about 2.5 seconds at 0.3 a second. No gain, or a loss, ends the loop at once.
    for (float s = 0.25f;;) {
        const float shown = glm::mix(prevHonor, newHonor, std::min(s, 1.f));
        if (newHonor - shown <= 0.001f) break;
        RefreshRoadUIForHonorValue(shown);
        s += engine::Time::unscaledDeltaTime() * 0.3f;
        co_await engine::NextFrame{};
    }
    // The loop stops without drawing its final value, so the exact honor is set here. This also
    // gives the tiles the states that the next call reads.
    RefreshRoadUIForHonorValue(newHonor);
    AutoCollectAvailableRewards();
}

// ---------------------------------------------------------------- collecting

void HonorRoadManager::AutoCollectAvailableRewards() {
    for (const RewardRef& reward : rewards) {
        const HonorRewardIcon* tile = reward.tile.get();
        // The offered_ test keeps the walk moving: a reward whose grant failed is still
        // ReadyToCollect and would otherwise be opened again and again.
        if (!tile || tile->rewardState != RewardState::ReadyToCollect || offered_.count(reward.honorRewardId)) continue;
        CollectReward(tile->rewardData, tile->honorValue);
        return;
    }
    SetActive(continueButton, true);
}

void HonorRoadManager::CollectReward(const PlayerReward& reward, int honorValue) {
    // Also reached from a tile's click, so a reward opened by hand is not offered a second time by
    // the automatic walk.
    offered_.insert(reward.honorRewardId);
    UI_RewardCollectScreen* screen = rewardScreen.get();
    if (!screen) {
        engine::Debug::LogError("HonorRoadManager : no reward screen; the reward cannot be collected");
        return;
    }
    // The road is hidden only once a reward screen is known to exist, and that screen's object is
    // activated before it is given the reward.
    SetActive(visibilityLayer, false);
    screen->gameObject()->SetActive(true);
    screen->InitWithReward(reward, honorValue);
}

void HonorRoadManager::OnCloseRewardScreen() {
    // Reads the collected flags again, so the reward just taken shows its tick before the next one
    // is chosen.
    RefreshRoadUIForHonorValue(newHonor);
    SetActive(visibilityLayer, true);
    if (UI_RewardCollectScreen* screen = rewardScreen.get()) screen->gameObject()->SetActive(false);
    AutoCollectAvailableRewards();
}

void HonorRoadManager::OnContinueClick() {
    // Tested first, so in the tutorial scene continue loads the next scene whichever way the road
    // was opened.
    if (InTutorial()) {
        UI_SceneLoadingGameRestart::LoadBehindOverlay(AfterTutorialScene);
        return;
    }
    // Opened from the menu, the road is just hidden; after a level the main menu scene has to be
    // loaded.
    if (!isWithinRoom) {
        SetActive(visibilityLayer, false);
        return;
    }
    const kv_GameData* data = kv_GameData::Instance();
    UI_SceneLoadingGameRestart::LoadBehindOverlay(data ? data->MainMenuScene : "MainMenu");
}

// The partner service is not part of this game: its button says so.
void HonorRoadManager::OnVantelBtnClicked() { engine::Debug::Log("Vantel is disabled"); }
