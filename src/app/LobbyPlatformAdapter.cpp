/*
 * Passes the menu's requests about login, analytics, user data and title versions on to the
 * platform services singleton. The adapter keeps no state: each call looks the singleton up again,
 * so calls may come before it exists. Until then queries give a fallback value and commands do
 * nothing. Registering the component types is independent of the adapter.
 */
#include "app/LobbyPlatformAdapter.h"

#include "engine/ComponentRegistry.h"
#include "services/AdManager.h"
#include "services/PlatformServices.h"
#include "services/ZARNIAPPurchase.h"
#include "services/TitleDataService.h"
#include "services/Version.h"

namespace app {

namespace ps = Velqo::Framework::PlatformServices;

namespace {

class FacadeLobbyPlatform final : public ILobbyPlatform {
public:
    bool Exists() override { return ps::PlatformServices::Instance() != nullptr; }
    bool IsInitialized() override {
        auto* f = ps::PlatformServices::Instance();
        return f && f->IsInitialized();
    }
    void Initialize() override {
        if (auto* f = ps::PlatformServices::Instance()) f->Initialize();
    }
    void SendSessionBegin() override {
        auto* f = ps::PlatformServices::Instance();
        // A null facade gives null analytics, so f is known to be set where the branch reads
        // loginMode().
        if (auto analytics = f ? f->Analytics() : nullptr) analytics->LogSessionBeginBIEvent(ps::ToString(f->loginMode()));
    }
    void SendUserNameCreated(const std::string& loginMode, const std::string& name) override {
        auto* f = ps::PlatformServices::Instance();
        if (auto analytics = f ? f->Analytics() : nullptr) analytics->LogUsernameCreateBIEvent(loginMode, name);
    }
    int LoginMode() override {
        auto* f = ps::PlatformServices::Instance();
        // Without a facade the player counts as a guest. The caller gets the enum's number, so it
        // depends on LoginMethod's numbering.
        return f ? static_cast<int>(f->loginMode()) : static_cast<int>(ps::LoginMethod::GUEST_LOGIN);
    }
    std::optional<LobbyTitleVersions> TitleVersions() override {
        auto* f = ps::PlatformServices::Instance();
        auto title = f ? f->GetService<ps::ITitleDataService>() : nullptr;
        // No value means there is no title service; a value with minVersionKnown false means the
        // service is there but one of the two versions is not.
        if (!title) return std::nullopt;
        LobbyTitleVersions v;
        const auto app = title->AppVersion();
        const auto min = title->MinAppVersion();
        v.appVersion = app ? app->ToString() : "";
        v.minVersion = title->GetData(ps::TitleDataKeys::AppMinVersion);
        v.storeFrontURL = title->StoreFrontURL();
        v.minVersionKnown = min.has_value() && app.has_value();
        // The && reads the optionals only when both are set. The comparison is strict: 1.2.0
        // against a minimum of 1.3.0 is too old, an equal version is not.
        v.appTooOld = v.minVersionKnown && *app < *min;
        return v;
    }
    std::optional<std::string> GetUserData(const std::string& key) override {
        auto* f = ps::PlatformServices::Instance();
        return f ? f->GetUserData(key) : std::nullopt;
    }
    void SetUserData(const std::string& key, const std::string& value) override {
        if (auto* f = ps::PlatformServices::Instance()) f->SetUserData(key, value);
    }
};

} // namespace

std::shared_ptr<ILobbyPlatform> MakeLobbyPlatform() { return std::make_shared<FacadeLobbyPlatform>(); }

void RegisterServiceTypes() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<ps::PlatformServices>("PlatformServices");
    r.Register<ps::ConnectPlatformStatus>("ConnectPlatformStatus");
    r.Register<ps::AdManager>("AdManager").Field("platformServices", &ps::AdManager::platformServices);
    r.Register<ps::ZARNIAPPurchase>("ZARNIAPPurchase")
        .Field("BtnTemplate", &ps::ZARNIAPPurchase::BtnTemplate)
        .Field("IAPBtnContainer", &ps::ZARNIAPPurchase::IAPBtnContainer)
        .Field("PurchasePopup", &ps::ZARNIAPPurchase::PurchasePopup);
    ps::DeclareServiceSeams();
}

} // namespace app
