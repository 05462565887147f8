/*
 * Fills and shows the end-of-level panel when the match timer announces completion, then takes the
 * player onward when the lobby button is pressed. Show finds the honor road, hides the play HUD
 * and has RefreshContent compute time, damage, grade and honor from the timer, the local player's
 * properties and the settings. OnLobbyButton reuses the road that Show stored, so it depends on
 * the panel having been shown. Missing labels or images are skipped, so a partly assigned panel
 * still works.
 */
#include "campaign/LevelEndUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "campaign/CampaignPlatform.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"
#include "player/kv_TouchHelper.h"

using platform::NetworkClient;

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

void Hide(const engine::Ref<engine::GameObject>& go) {
    if (engine::GameObject* g = go.get()) g->SetActive(false);
}

int LocalScore() { return kv_Extensions::GetPlayerScore(NetworkClient::LocalPlayer()); }

} // namespace

LevelEndUi::LevelEndUi() {
    RegisterMethod("OnLobbyButton", [this] { OnLobbyButton(); });
    RegisterMethod("Show", [this](const engine::MethodArgs& a) { Show(engine::MethodArg<bool>(a, 0, true)); });
}

void LevelEndUi::Start() {
    kv_MatchTimeManager::onLevelComplete.Add({this, &LevelEndUi::Show});
    subscribed_ = true;
}

void LevelEndUi::OnDestroy() {
    // An object destroyed before its Start has not subscribed and has nothing to remove.
    if (subscribed_) kv_MatchTimeManager::onLevelComplete.Remove({this, &LevelEndUi::Show});
}

std::string LevelEndUi::GradeOf(int score) {
    const kv_GameData* data = kv_GameData::Instance();
    // Both thresholds are read below, so a shorter list must stop here; the label is then left
    // blank.
    if (!data || data->StarRatingValues.size() < 2) {
        engine::Debug::LogError("LevelEndUi : the settings asset's StarRatingValues needs two grade thresholds");
        return "";
    }
    const std::vector<int>& stars = data->StarRatingValues;
    // The first threshold is the higher one. With {1000, 400}, a score of 1000 gives S, 400 to 999
    // gives A and 399 gives D.
    if (score >= stars[0]) return "GRADE S";
    if (score < stars[1]) return "GRADE D";
    return "GRADE A";
}

std::string LevelEndUi::ElapsedText(float seconds) {
    // Converting a NaN or infinite float to an integer is undefined, so those become 0, as do
    // negative times. Fractions are cut: 3725.9 becomes 3725 and prints as 01:02:05.
    const long whole = std::isfinite(seconds) && seconds > 0.f ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

int LevelEndUi::HonorToShow(int score) const {
    const IHonorRoad* road = hManager.get();
    int honor = 0;
    // Training pays a fixed amount once, whatever the score. The reward counts as collected when
    // its key holds any text; with no facade or no data the value is empty, so TutorialHonor is
    // shown.
    if (engine::SceneManager::GetActiveScene().name == TutorialScene) {
        auto facade = ICampaignPlatform::Facade();
        const std::string collected = facade ? facade->GetUserData(TutorialRewardCollectedKey).value_or("") : "";
        honor = collected.empty() ? TutorialHonor : 0;
    } else if (road) {
        honor = static_cast<int>(std::trunc(road->GetHonorValueFromScore(static_cast<float>(score))));
    }
    if (road) {
        // The road's honor is capped: the label shows what will actually be added.
        const float room = std::max(road->MaxHonorValue() - road->GetHonorValueFromUserData(), 0.f);
        // With a maximum of 500 and 480.5 already held, room is 19.5, so an award of 30 shows as
        // 19. Without a road there is no cap.
        honor = std::min(honor, static_cast<int>(std::trunc(room)));
    }
    return honor;
}

void LevelEndUi::RefreshContent() {
    const kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    // CurrentTime is the time left, so the difference is the time played: 300 with 100.5 left
    // gives 199.5, shown as 00:03:19. No timer gives 00:00:00.
    SetText(totalTime, ElapsedText(timer ? static_cast<float>(timer->RoundDuration) - timer->CurrentTime : 0.f));

    const platform::NetPlayer* local = NetworkClient::LocalPlayer();
    const auto dealt = local ? platform::GetProperty<int>(local->CustomProperties(), PropertiesKeys::DamageDealtKey)
                             : std::nullopt;
    SetText(damageDealt, dealt ? std::to_string(*dealt) : "0");

    const int score = LocalScore();
    SetText(gradeLabel, GradeOf(score));

    auto* audio = GetComponent<engine::AudioSource>();
    const kv_GameManager* gm = kv_GameManager::Instance();
    // A missing game manager counts as a loss. After a win this block is skipped, and the title,
    // colours, message and clip keep what they already hold.
    if (!gm || !gm->isLocalPlayerWinner()) {
        SetText(titleLabel, "FAILED!");
        SetSprite(colourBg, redBg);
        SetSprite(leftColourLine, redLeftLine);
        SetSprite(rightColourLine, redRightLine);
        SetText(message, "You Tried");
        if (const kv_GameData* data = kv_GameData::Instance(); audio && data) audio->clip = data->missionFailedBGM;
    }
    // Comes after the block above so that a loss plays the failure music.
    if (audio) audio->Play();

    if (engine::SceneManager::GetActiveScene().name == TutorialScene) SetText(titleLabelLine1, "TRAINING");
    SetText(honorPoints, "x " + std::to_string(HonorToShow(score)));
}

void LevelEndUi::Show(bool /*visible*/) {
    // Shown whatever the argument: the campaign's timer always passes true.
    hManager = FindImplementation<IHonorRoad>();
    Hide(lowHealthVingette);
    Hide(playerInfoHUDUI);
    // Needs hManager set first, because HonorToShow reads it, and runs before the panel is
    // activated so that old text does not appear.
    RefreshContent();
    if (engine::GameObject* root = visibilityLayer.get()) root->SetActive(true);
    if (kv_TouchHelper* touch = kv_TouchHelper::Instance()) touch->gameObject()->SetActive(false);
}

void LevelEndUi::OnLobbyButton() {
    if (shouldShowHonorRoadUI) {
        if (IHonorRoad* road = hManager.get()) {
            Hide(visibilityLayer);
            // The road receives the raw score, not the capped honor on the label, and takes over
            // from here, so nothing is loaded or left in this branch.
            road->AddUpScoreAndShowUI(static_cast<float>(LocalScore()));
            return;
        }
        engine::Debug::LogWarning("LevelEndUi : no honor road in the level; back to the main menu");
    }
    // Offline there is no room to leave and no room menu to react, so the main menu is loaded
    // directly.
    if (NetworkClient::IsConnected()) {
        NetworkClient::LeaveRoom(); // the room menu returns to the main menu
    } else if (const kv_GameData* data = kv_GameData::Instance()) {
        kv_UtilityHelper::LoadLevel(data->MainMenuScene);
    }
}
