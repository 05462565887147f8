/*
 * Reveals one reward and starts its grant. InitWithReward resets the state of the previous
 * showing, fills in the pictures and texts, and then splits by type: currency is given and marked
 * collected within the call, while a skin goes on to GrantSkin and is settled when
 * OnRewardCollectionByFakePurchaseOver reports the result. Both paths record their outcome in
 * lastGrantSucceeded and write the collected flag under CollectedKey.
 */
#include "frontend/honor/UI_RewardCollectScreen.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Transform.h"
#include "frontend/store/Arsenal.h"
#include "services/PlatformServices.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}
void SetText(const engine::Ref<engine::Text>& label, const std::string& text, const engine::Color& colour) {
    if (engine::Text* t = label.get()) {
        t->text = text;
        t->color = colour;
    }
}
} // namespace

// Reward id 7 gives "HNR_7_IsCollected". These keys are in players' saved data, so changing the
// format would make collected rewards look uncollected.
std::string UI_RewardCollectScreen::CollectedKey(int honorRewardId) {
    return "HNR_" + std::to_string(honorRewardId) + "_IsCollected";
}

// Fills only the empty slots, so services set beforehand are kept. It runs on every showing, which
// lets a service that wasn't ready earlier be picked up later.
void UI_RewardCollectScreen::TakeServices() {
    ps::PlatformServices* facade = ps::PlatformServices::Instance();
    if (!facade) return;
    if (!userDataService) userDataService = facade->GetService<ps::IUserDataService>();
    if (!currencyService) currencyService = facade->GetService<ps::ICurrencyService>();
    // A currency service is created only once the facade is initialized; until then the slot stays
    // empty and a currency reward is reported as not granted.
    if (!currencyService && facade->IsInitialized()) currencyService = facade->CreateCurrencyService();
    if (!analytics) analytics = facade->Analytics();
    if (!arsenal) arsenal = engine::Ref<Arsenal>(facade->gameObject()->GetComponent<Arsenal>());
}

void UI_RewardCollectScreen::SetLayerRecursively(engine::GameObject* object, int layer) {
    if (!object) return;
    object->layer = layer;
    for (engine::Transform* child : object->transform()->children()) SetLayerRecursively(child->gameObject(), layer);
}

void UI_RewardCollectScreen::ShowBackButton() { SetActive(backButton, true); }

void UI_RewardCollectScreen::InitWithReward(const PlayerReward& reward, int honorValue) {
    TakeServices();
    currentReward = reward;
    currentHonorValue = honorValue;
    // Cleared before anything is granted, so the previous reward's result can't be read as this
    // one's. The serial moves on for the same reason: it tells this grant apart from earlier ones.
    lastGrantSucceeded.reset();
    ++grantSerial_;
    if (analytics) analytics->LogHonourOutBIEvent(std::to_string(reward.storeProductId), honorValue);

    SetActive(backButton, false);
    if (engine::Image* character = characterPicture.get()) character->gameObject()->SetActive(false);
    if (engine::Image* weapon = weaponPicture.get()) {
        weapon->gameObject()->SetActive(true);
        weapon->sprite = reward.iconImage;
    }
    SetText(nameText, reward.itemName, reward.customNameColor);
    SetText(classText, reward.itemDescription, reward.customDescColor);
    if (engine::Image* shadow = shadowPicture.get()) shadow->color = reward.customNameColor;

    // The old glow goes even when the new reward has none; otherwise it would remain behind the
    // next reveal.
    if (engine::GameObject* old = effect_.get()) engine::Component::Destroy(old);
    effect_ = {};
    if (!reward.glowFx.empty())
        if (engine::Transform* anchor = effectAnchor.get()) {
            engine::GameObject* glow = engine::Instantiate(reward.glowFx, anchor);
            // The new effect takes its anchor's layer on every descendant, not just the root.
            SetLayerRecursively(glow, anchor->gameObject()->layer);
            effect_ = engine::Ref<engine::GameObject>(glow);
        }

    if (reward.rwardType == RewardType::SOFT_CURRENCY) {
        // Replaces the description set above with the amount, for example "x 250".
        SetText(classText, "x " + std::to_string(reward.rewardValue), reward.customDescColor);
        // Shown before the grant is tried, so the player can leave even when there is no currency
        // service.
        ShowBackButton();
        if (currencyService) {
            currencyService->GiveCurrencyToUser({CurrencyCode, reward.rewardValue});
            if (analytics) analytics->LogSilverInBIEvent("honor", reward.rewardValue);
            // Marked at once: the grant is on its way, and a second one must never be sent.
            MarkAsCollectedInUserData();
            lastGrantSucceeded = true;
        } else {
            engine::Debug::LogError("UI_RewardCollectScreen : no currency service; the reward stays to collect");
            lastGrantSucceeded = false;
        }
        // Currency ends here; the item event and the skin grant below are for skins only.
        return;
    }
    if (analytics) {
        const ps::PlatformServices* facade = ps::PlatformServices::Instance();
        analytics->LogItemAcquiredBIEvent(facade ? ToString(facade->loginMode()) : "", "Honor", reward.itemName, 0, 0);
    }
    if (reward.rwardType == RewardType::CHARACTER_SKIN_UNLOCK) {
        // A character skin swaps the weapon picture for the character one and shows the preview
        // image instead of the icon.
        if (engine::Image* weapon = weaponPicture.get()) weapon->gameObject()->SetActive(false);
        if (engine::Image* character = characterPicture.get()) {
            character->gameObject()->SetActive(true);
            character->sprite = reward.itemPreview;
        }
    }
    GrantSkin();
}

// Writes the flag for currentReward, so it must run before another reward is set up.
void UI_RewardCollectScreen::MarkAsCollectedInUserData() {
    if (userDataService) userDataService->SetUserData(CollectedKey(currentReward.honorRewardId), "true");
}

// The back button returns on either answer. Only a success writes the collected flag, so a failed
// skin stays uncollected.
void UI_RewardCollectScreen::OnRewardCollectionByFakePurchaseOver(bool status, const std::string& /*data*/) {
    ShowBackButton();
    lastGrantSucceeded = status;
    if (!status) {
        engine::Debug::Log(PurchaseFailLog);
        return;
    }
    engine::Debug::Log(PurchaseSuccessLog);
    MarkAsCollectedInUserData();
}
