#pragma once
// The menu's currency bar: the coin and diamond balances of a currency service it makes
// once the player has signed in, rewritten whenever the balances change.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "services/IAuthService.h"
#include "services/StoreServices.h"

class ZUICurrency : public engine::Component {
public:
    static constexpr const char* kCoins = "CO";
    static constexpr const char* kDiamonds = "DI";

    engine::Ref<engine::Text> SoftCurrencyText; // coins
    engine::Ref<engine::Text> HardCurrencyText; // diamonds
    std::shared_ptr<Velqo::Framework::PlatformServices::ICurrencyService> CurrencyService;

    void Start() override;
    void OnDestroy() override;

    // The balance of that currency; 0 before the service answered, or when it failed.
    int GetCoinAmount() const { return AmountOf(kCoins); }
    int GetDiamondAmount() const { return AmountOf(kDiamonds); }
    int AmountOf(const char* currencyType) const;
    // The service's balances once it answered; empty before and after a failure.
    const std::vector<Velqo::Framework::PlatformServices::Currency>& Currencies() const;
    void UpdateCurrencyText();
    void InitCurrencyServices(bool status);

private:
    void OnFacadeInitialized();
    void OnLoginSuccess();
    void MakeCurrencyService();
    std::weak_ptr<Velqo::Framework::PlatformServices::IAuthService> auth_;
    bool answered_ = false;
    bool listeningToLogin_ = false;
    bool listeningToFacade_ = false;
};
