#pragma once
// The full-screen reveal that grants one honor-road reward: currency through the currency
// service at once, a skin through a zero-price grant of its honor-reward catalogue item. Its
// back button shows once the grant was sent (currency) or has answered (skins), and also when
// the reward cannot be granted, so the road never holds the player.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "frontend/honor/HonorRoadSO.h"
#include "services/AnalyticsService.h"
#include "services/StoreServices.h"
#include "services/UserDataService.h"

class Arsenal;
struct ArsenalItem;

class UI_RewardCollectScreen : public engine::Component {
public:
    engine::Ref<engine::GameObject> backButton;
    engine::Ref<engine::Image> weaponPicture, characterPicture, shadowPicture;
    engine::Ref<engine::Text> nameText, classText;
    engine::Ref<engine::Transform> effectAnchor;

    // services, taken from the facade when not set
    std::shared_ptr<Velqo::Framework::PlatformServices::IUserDataService> userDataService;
    std::shared_ptr<Velqo::Framework::PlatformServices::ICurrencyService> currencyService;
    std::shared_ptr<Velqo::Framework::PlatformServices::IAnalyticsService> analytics;
    engine::Ref<Arsenal> arsenal; // the catalogue on the facade's object

    PlayerReward currentReward;
    int currentHonorValue = 0;
    // How the last reward's grant went: none while it is on its way.
    std::optional<bool> lastGrantSucceeded;

    static constexpr const char* CurrencyCode = "DI";
    static constexpr const char* PurchaseFailLog = "HonorRoadPurchaseFail";
    static constexpr const char* PurchaseSuccessLog = "HonorRoadPurchasesuccess";

    static std::string CollectedKey(int honorRewardId);

    void InitWithReward(const PlayerReward& reward, int honorValue);
    void MarkAsCollectedInUserData();
    void OnRewardCollectionByFakePurchaseOver(bool status, const std::string& data);
    // The honor-reward catalogue item with that id; null when the catalogue has none.
    const ArsenalItem* GetArsenalItemWithId(int itemId) const;
    static void SetLayerRecursively(engine::GameObject* object, int layer);

private:
    void TakeServices();
    void ShowBackButton();
    void GrantSkin();

    engine::Ref<engine::GameObject> effect_;
    int grantSerial_ = 0; // answers to an earlier reward's grant are ignored
};
