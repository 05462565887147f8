#include "app/GameSession.h"

#include "accounts/AccountTypes.h"
#include "app/CampaignPlatformAdapter.h"
#include "app/GameTypes.h"
#include "app/LobbyPlatformAdapter.h"
#include "campaign/CampaignHooks.h"
#include "campaign/TutorialHandler.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "framework/match/MatchHooks.h"
#include "frontend/devtools/CheatManager.h"
#include "frontend/honor/HonorRoadManager.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/texts/kv_GameTexts.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/protected/ProtectedPrefs.h"
#include "platform/purchasing/InAppPurchasing.h"
#include "platform/storage/DataDirectory.h"

namespace app {

GameSession::GameSession(const std::filesystem::path& dataDir) {
    error_ = platform::PrepareDataDirectory(dataDir);
    if (!error_.empty()) return;
    engine::Application::persistentDataPath() = dataDir.string();
    platform::PlayerPrefs::Open(dataDir);
    // The analytics client keeps what it is sent beside them, for reading after the run.
    const auto journal = platform::analytics::AnalyticsClient::Get().OpenJournal(dataDir);
    if (!journal.problem.empty()) engine::Debug::LogError("Analytics journal: " + journal.problem);
    backend_ = platform::backend::EmbeddedBackend::Open(
        dataDir, std::filesystem::path(engine::Resources::DataRoot()) / "backend", &error_);
    if (!backend_) return;
    platform::backend::SetClient(backend_);
    // Credentials (the partner's user token) go to the protected store beside the preferences.
    platform::ProtectedPrefs::Open(dataDir);
    // The phone's store lists the coin packs and signs their receipts; the back end checks
    // them against the store's public key.
    auto& store = platform::purchasing::InAppPurchasing::Get();
    if (auto listings = engine::Resources::LoadJson("purchasing/listings"))
        if (const std::string problems = store.LoadListings(listings->dump()); !problems.empty())
            engine::Debug::LogError("Store listings: " + problems);
    backend_->SetReceiptPublicKeySource([&store] { return store.SigningPublicKey(); });
    ILobbyPlatform::Current() = MakeLobbyPlatform();
    ICampaignPlatform::Current() = MakeCampaignPlatform();
    RegisterGameTypes();
    RegisterAccountTypes();
    InstallAccountHooks();
    // The menu and the game manager read the tutorial's completion and replay switch.
    MatchHooks::IsTutorialComplete() = [] { return TutorialHandler::IsTutorialComplete(); };
    MatchHooks::ForceTutorial() = [] { return TutorialHandler::ForceTutorial; };
    // The match layer and the lobby read their texts from the game texts table.
    MatchHooks::GameText() = [](const std::string& key) { return kv_GameTexts::Text(key); };
    MatchHooks::BotFirstNames() = [] { return kv_GameTexts::Get().RandomNames; };
    // A level starts as if nothing were saved while the developers' cheat says so.
    CampaignHooks::LoadIgnoringMapProgressData() = [] { return CheatManager::GetInstance().loadIgnoringMapProgressData; };
    // The match timer's analytics value a level's score by the honor road's ratio.
    MatchHooks::HonorFromScore() = [](float score) { return HonorRoadManager::HonorFromScore(score); };
    // A level's player is made from the equipped character skin's look.
    MatchHooks::EquippedCharacterSkin() = [] {
        const Inventory* inventory = engine::FindObjectOfType<Inventory>();
        return inventory ? inventory->EquippedCharacterSkin() : std::string();
    };
    // The menu and every level say which of their seams nothing binds, once per name.
    engine::SceneManager::AddSceneLoadedListener([](engine::Scene& scene) {
        if (const auto where = SeamsOf(scene.name)) Seams::LogUnbound(*where);
    });
}

std::optional<Seams::Where> GameSession::SeamsOf(const std::string& sceneName) {
    if (sceneName == kMainMenuScene) return Seams::Where::Menu;
    if (sceneName.starts_with(kLevelScenePrefix)) return Seams::Where::Level;
    return std::nullopt;
}

GameSession::~GameSession() {
    engine::Engine::Reset();
    ILobbyPlatform::Current().reset();
    ICampaignPlatform::Current().reset();
    platform::backend::SetClient(nullptr);
    backend_.reset();
    platform::PlayerPrefs::Close();
    platform::ProtectedPrefs::Close();
    platform::purchasing::InAppPurchasing::Reset();
    platform::analytics::AnalyticsClient::Get().CloseJournal();
}

} // namespace app
