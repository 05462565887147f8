/*
 * Runs the online start-up as a chain of callbacks: Initialize begins the login, the login's
 * success creates the game services and hands them to the loader, and the loader's end is
 * announced on the event bus. Services outside that chain are made on request through one shared
 * template that undoes a failed start. The live instance sits in a static slot shared by Awake,
 * OnDestroy, Instance and Initialize. The lobby's status component hooks into the same login to
 * show its failure text.
 */
#include "services/PlatformServices.h"

#include <exception>
#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/events/EventManager.h"
#include "framework/utils/DontDestroyOnUnload.h"
#include "services/PlatformServiceBinder.h"
#include "services/PlatformServiceEvents.h"

namespace Velqo::Framework::PlatformServices {

namespace {
engine::Ref<PlatformServices>& Live() {
    static engine::Ref<PlatformServices> live;
    return live;
}
const char* Bool(bool b) { return b ? "True" : "False"; }
} // namespace

// Searches for the component when the slot is empty and remembers what it finds; the result can
// still be null, so callers must check it.
PlatformServices* PlatformServices::Instance() {
    if (!Live()) Live() = engine::FindObjectOfType<PlatformServices>();
    return Live().get();
}

// The early return leaves the slot with the first instance. A later copy without the
// DontDestroyOnUnload component is not removed but takes the slot over.
void PlatformServices::Awake() {
    // A later copy of the persistent services object (the menu loaded again) gives way.
    if (Live() && Live().get() != this && gameObject()->GetComponent<Velqo::Utils::DontDestroyOnUnload>()) {
        engine::Destroy(gameObject());
        return;
    }
    Live() = this;
}

void PlatformServices::OnDestroy() {
    // A duplicate that Awake rejected also ends up here, and clearing the slot without this test
    // would drop the instance that is still in use.
    if (Live().get() == this) Live().reset();
    // The facade lets go of its on-demand services; callers still holding one keep it.
    _storeService.reset();
    _saleService.reset();
    _inventoryService.reset();
    _currencyService.reset();
    _adService.reset();
}

// Creates a new auth service and a new loader. The loader must exist before a login can succeed,
// because OnLoginSuccess registers with it at once.
void PlatformServices::Initialize() {
    Live() = this;
    loginMode_ = LoginMethod::GUEST_LOGIN;
    _authService = PlatformServiceBinder::GetAuthService();
    _serviceLoader = std::make_unique<PlatformGameServiceLoader>();
    // The back end answers on a later frame, so the handlers are in place before any answer.
    _authService->Login();
    _authService->onLoginSuccess.Connect(this, &PlatformServices::OnLoginSuccess);
    _authService->onLoginFailure.Connect(this, &PlatformServices::OnLoginFailure);
    // Listeners run while IsInitialized() is still false, but the auth service is already held, so
    // they can fetch it through GetService. The flag means that the facade is set up, not that the
    // player is logged in.
    OnInitialized.Dispatch();
    isInitialized_ = true;
}

void PlatformServices::OnLoginFailure(std::string message) {
    engine::Debug::LogError("Framework :: Auth Service Error : " + message);
    _authService->onLoginFailure.Disconnect(this, &PlatformServices::OnLoginFailure);
}

void PlatformServices::OnLoginSuccess() {
    engine::Debug::Log("PlatformServices successfully logged in ");
    // Goes out before the services below are made, so on the first login a listener that asks
    // GetService for user or title data still gets none.
    Events::EventManager<>::Dispatch(PlatformServiceEvents::BASE_AUTH_COMPLETE);

    _userDataService = PlatformServiceBinder::GetUserDataService();
    _titleDataService = PlatformServiceBinder::GetTitleDataService();
    _analyticsService = PlatformServiceBinder::GetAnalyticsService();
    _crashReporter = PlatformServiceBinder::GetCrashReporterService();
    _notificationService = PlatformServiceBinder::GetNotificationService(_authService->PlayerId());

    // The order matters: title data comes before the push service, whose on/off switch is read
    // from title data. Asked earlier, that switch would fall back to its default, which is on.
    _serviceLoader->RegisterService(_userDataService, [](bool r) {
        engine::Debug::Log(std::string("UserData service loaded, result: ") + Bool(r));
    });
    _serviceLoader->RegisterService(_titleDataService, [](bool r) {
        engine::Debug::Log(std::string("TitleData service loaded, result: ") + Bool(r));
    });
    // Weak pointers keep the stored callback from prolonging the life of either service; if one is
    // gone when the answer comes, the user properties are left unset.
    std::weak_ptr<IAnalyticsService> analytics = _analyticsService;
    std::weak_ptr<IAuthService> auth = _authService;
    _serviceLoader->RegisterService(_analyticsService, [analytics, auth](bool r) {
        auto a = analytics.lock();
        auto au = auth.lock();
        if (a && au) a->SetUserProperties(au->PlayerId());
        engine::Debug::Log(std::string("Analytics Service initialized, result:") + Bool(r));
    });
    // These two answer on their client's worker thread: the callbacks only write a line.
    _serviceLoader->RegisterService(_crashReporter, [](bool r) {
        engine::Debug::Log(std::string("Crash reporter initialized, result: ") + Bool(r));
    });
    // The name is copied now, so the callback does not have to touch the service from another
    // thread.
    std::string pushName = _notificationService ? _notificationService->ClassName() : "";
    _serviceLoader->RegisterService(_notificationService, [pushName](bool) {
        engine::Debug::Log("Notification Service intialized - " + pushName);
    });

    StartRoutine(_serviceLoader->StartSerivices([](bool r) {
        engine::Debug::Log(std::string("All registered services are intialized : ") + Bool(r));
        Events::EventManager<>::Dispatch(PlatformServiceEvents::GAME_SERVICES_INITIALIZED);
    }));

    // The purchase service is not registered with the loader, so GAME_SERVICES_INITIALIZED says
    // nothing about whether it is ready.
    _inAppPurchaseService = PlatformServiceBinder::GetInAppPurchaseService();
    if (_inAppPurchaseService) _inAppPurchaseService->Initialize();

    // Makes this a one-time handler: a further success signal from the same auth service would
    // otherwise create and register everything again.
    _authService->onLoginSuccess.Disconnect(this, &PlatformServices::OnLoginSuccess);
}

// The result is started but not held by the facade, and no prior Initialize is required. A
// provider without an implementation gives null.
std::unique_ptr<ISocialAuthService> PlatformServices::CreateSocialLogin(Services socialService) {
    auto social = PlatformServiceBinder::GetSocialLogin(socialService);
    if (social) social->Init();
    return social;
}

// Makes, holds and starts one service, turning every failure into a logged error and a null
// result. It can be defined here rather than in the header because all its uses are in this source
// file.
template <class T, class Make, class StartOp>
std::shared_ptr<T> PlatformServices::CreateOnDemand(const char* operation, std::shared_ptr<T>& held, Make make,
                                                    StartOp start) {
    const std::string prefix = std::string("PlatformServices : ") + operation + " : ";
    if (!isInitialized_) {
        engine::Debug::LogError(prefix + "the facade is not initialised; call Initialize first. No service made");
        return nullptr;
    }
    std::shared_ptr<T> service;
    try {
        service = make();
    } catch (const std::exception& e) {
        engine::Debug::LogError(prefix + "the binder failed to make the service: " + e.what());
        return nullptr;
    } catch (...) {
        engine::Debug::LogError(prefix + "the binder failed to make the service");
        return nullptr;
    }
    if (!service) {
        engine::Debug::LogError(prefix + "the binder made no service");
        return nullptr;
    }
    // The new service is held before it starts, so code that runs during the start and calls
    // GetService already sees it. The old one is kept aside for the way back: with A held and B
    // new, a throw from B's start puts A back and releases B on return, while a success releases
    // the facade's share of A.
    auto previous = std::exchange(held, service);
    try {
        start(*service);
    } catch (const std::exception& e) {
        held = std::move(previous);
        engine::Debug::LogError(prefix + service->ClassName() + " failed to start: " + e.what());
        // Null here means that the start failed; the caller never receives a service that is only
        // partly started.
        return nullptr;
    } catch (...) {
        // Catches exceptions not derived from std::exception, which would otherwise skip the
        // rollback and leave the failed service held.
        held = std::move(previous);
        engine::Debug::LogError(prefix + service->ClassName() + " failed to start");
        return nullptr;
    }
    return service;
}

std::shared_ptr<IStoreService> PlatformServices::CreateStoreService() {
    return CreateOnDemand("CreateStoreService", _storeService, &PlatformServiceBinder::GetStoreService,
                          [](IStoreService& s) { s.Initialize(); });
}

std::shared_ptr<ISaleService> PlatformServices::CreateSaleService() {
    return CreateOnDemand("CreateSaleService", _saleService, &PlatformServiceBinder::GetSaleService,
                          [](ISaleService& s) { s.Initialize(); });
}

std::shared_ptr<IInventoryService> PlatformServices::CreateInventoryService() {
    return CreateOnDemand("CreateInventoryService", _inventoryService, &PlatformServiceBinder::GetInventoryService,
                          [](IInventoryService& s) { s.Initialize(); });
}

std::shared_ptr<ICurrencyService> PlatformServices::CreateCurrencyService() {
    return CreateOnDemand("CreateCurrencyService", _currencyService, &PlatformServiceBinder::GetCurrencyService,
                          [](ICurrencyService& s) { s.Initialize(); });
}

std::shared_ptr<IAdService> PlatformServices::CreateAdService() {
    return CreateOnDemand("CreateAdService", _adService, &PlatformServiceBinder::GetAdService,
                          [](IAdService& s) { s.Init(); });
}

void PlatformServices::SetUserData(const std::string& key, const std::string& value) {
    // The service exists from the login's success onward. Before that the value is dropped, not
    // queued, and the warning names the key but leaves the value out of the log.
    if (_userDataService)
        _userDataService->SetUserData(key, value);
    else
        engine::Debug::LogWarning("PlatformServices : SetUserData : no per-player data service; " + key + " not stored");
}

std::optional<std::string> PlatformServices::GetUserData(const std::string& key) {
    if (!_userDataService) return std::nullopt;
    return _userDataService->GetUserData(key);
}

// Honor is sent for a success only; the failed and camp-fire events carry the other seven fields.
void PlatformServices::MissionSuccess(const MissionReport& r) {
    if (_analyticsService)
        _analyticsService->LogMissionSuccessBIEvent(r.missionId, r.lastCheckpoint, r.campId, r.health, r.stamina,
                                                    r.timeText, r.honor, r.kills);
}

void PlatformServices::MissionFailed(const MissionReport& r) {
    if (_analyticsService)
        _analyticsService->LogMissionFailedBIEvent(r.missionId, r.lastCheckpoint, r.campId, r.health, r.stamina,
                                                   r.timeText, r.kills);
}

void PlatformServices::CampfireResting(const MissionReport& r) {
    if (_analyticsService)
        _analyticsService->LogCampFireBIEvent(r.missionId, r.lastCheckpoint, r.campId, r.health, r.stamina,
                                              r.timeText, r.kills);
}

// --- ConnectPlatformStatus

void ConnectPlatformStatus::OnEnable() {
    if (!platformService) platformService = engine::FindObjectOfType<PlatformServices>();
    if (!platformService) {
        engine::Debug::Log("platform service is null");
        return;
    }
    // Two ways lead to Listen: at once when the facade is set up, or through OnInitialized when
    // this window was enabled first.
    if (platformService->IsInitialized()) {
        Listen();
    } else {
        waitingForInit_ = true;
        platformService->OnInitialized.Connect(this, &ConnectPlatformStatus::Listen);
    }
}

void ConnectPlatformStatus::Listen() {
    // Unhooks the waiting handler, so a second Initialize does not connect the failure handler
    // again.
    if (waitingForInit_ && platformService) {
        platformService->OnInitialized.Disconnect(this, &ConnectPlatformStatus::Listen);
        waitingForInit_ = false;
    }
    auto auth = platformService ? platformService->GetService<IAuthService>() : nullptr;
    // Held weakly so that an open window does not keep the auth service alive.
    authService = auth;
    if (auth) auth->onLoginFailure.Connect(this, &ConnectPlatformStatus::OnLoginFailure);
}

void ConnectPlatformStatus::OnLoginFailure(std::string message) {
    // Shows one failure for each time the window is enabled; the next OnEnable connects the
    // handler again.
    if (auto auth = authService.lock()) auth->onLoginFailure.Disconnect(this, &ConnectPlatformStatus::OnLoginFailure);
    if (auto* text = gameObject()->GetComponentInChildren<engine::Text>(true)) text->text = message;
}

// Covers both states the window can be in, waiting for the facade or listening to the login, so
// neither signal goes on calling a disabled window.
void ConnectPlatformStatus::OnDisable() {
    if (auto auth = authService.lock()) auth->onLoginFailure.Disconnect(this, &ConnectPlatformStatus::OnLoginFailure);
    if (waitingForInit_ && platformService) platformService->OnInitialized.Disconnect(this, &ConnectPlatformStatus::Listen);
    waitingForInit_ = false;
}

} // namespace Velqo::Framework::PlatformServices
