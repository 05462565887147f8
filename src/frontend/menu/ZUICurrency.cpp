/*
 * Shows the coin and diamond balances by chaining three waits: for the platform facade, for a
 * login, and for the currency service to report that it initialised. Only after the last does
 * answered_ turn true; until then balances read as 0 and the texts are left alone. Afterwards the
 * service's update callback rewrites the texts.
 */
#include "frontend/menu/ZUICurrency.h"

#include "frontend/menu/MenuSupport.h"
#include "services/PlatformServices.h"

namespace ps = Velqo::Framework::PlatformServices;

void ZUICurrency::Start() {
    ps::PlatformServices* facade = ps::PlatformServices::Instance();
    if (facade && facade->IsInitialized()) {
        OnFacadeInitialized();
    } else if (facade) {
        facade->OnInitialized.Connect(this, &ZUICurrency::OnFacadeInitialized);
        listeningToFacade_ = true;
    }
    // With the facade already up, the login may have happened before this object listened, so a
    // service is made without waiting for onLoginSuccess.
    if (facade && facade->IsInitialized() && !CurrencyService) MakeCurrencyService();
}

void ZUICurrency::OnFacadeInitialized() {
    ps::PlatformServices* facade = ps::PlatformServices::Instance();
    auto auth = facade ? facade->GetService<ps::IAuthService>() : nullptr;
    if (!auth) return;
    auth->onLoginSuccess.Connect(this, &ZUICurrency::OnLoginSuccess);
    // Held weakly, so OnDestroy can tell whether the auth service still exists before
    // disconnecting.
    auth_ = auth;
    listeningToLogin_ = true;
}

void ZUICurrency::OnLoginSuccess() { MakeCurrencyService(); }

// Runs again on a later login: the former service is disconnected so it can no longer write the
// texts, and balances read 0 until the new one answers.
void ZUICurrency::MakeCurrencyService() {
    ps::PlatformServices* facade = ps::PlatformServices::Instance();
    if (!facade) return;
    if (CurrencyService) {
        CurrencyService->GetOnInitialisedCallback().Disconnect(this, &ZUICurrency::InitCurrencyServices);
        CurrencyService->GetOnCurrencyUpdatedCallback().Disconnect(this, &ZUICurrency::UpdateCurrencyText);
    }
    answered_ = false;
    CurrencyService = facade->CreateCurrencyService();
    if (CurrencyService) CurrencyService->GetOnInitialisedCallback().Connect(this, &ZUICurrency::InitCurrencyServices);
}

void ZUICurrency::InitCurrencyServices(bool status) {
    // A failed start leaves answered_ false, so no updates are connected and balances stay 0.
    if (!status || !CurrencyService) return;
    answered_ = true;
    CurrencyService->GetOnCurrencyUpdatedCallback().Connect(this, &ZUICurrency::UpdateCurrencyText);
    UpdateCurrencyText();
}

const std::vector<ps::Currency>& ZUICurrency::Currencies() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<ps::Currency> none;
    return answered_ && CurrencyService ? CurrencyService->GetCurrentCurrencies() : none;
}

int ZUICurrency::AmountOf(const char* currencyType) const {
    for (const ps::Currency& c : Currencies())
        if (c.Type == currencyType) return c.Value;
    return 0;
}

void ZUICurrency::UpdateCurrencyText() {
    if (!answered_) return;
    MenuSupport::SetText(SoftCurrencyText.get(), MenuSupport::NumberText(GetCoinAmount()));
    MenuSupport::SetText(HardCurrencyText.get(), MenuSupport::NumberText(GetDiamondAmount()));
}

void ZUICurrency::OnDestroy() {
    if (CurrencyService) {
        CurrencyService->GetOnInitialisedCallback().Disconnect(this, &ZUICurrency::InitCurrencyServices);
        CurrencyService->GetOnCurrencyUpdatedCallback().Disconnect(this, &ZUICurrency::UpdateCurrencyText);
    }
    if (auto auth = auth_.lock(); auth && listeningToLogin_) auth->onLoginSuccess.Disconnect(this, &ZUICurrency::OnLoginSuccess);
    if (auto* facade = ps::PlatformServices::Instance(); facade && listeningToFacade_)
        facade->OnInitialized.Disconnect(this, &ZUICurrency::OnFacadeInitialized);
}
