#include "app/GameSession.h"

#include "app/CampaignPlatformAdapter.h"
#include "app/GameTypes.h"
#include "app/LobbyPlatformAdapter.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/storage/DataDirectory.h"

namespace app {

GameSession::GameSession(const std::filesystem::path& dataDir) {
    error_ = platform::PrepareDataDirectory(dataDir);
    if (!error_.empty()) return;
    engine::Application::persistentDataPath() = dataDir.string();
    platform::PlayerPrefs::Open(dataDir);
    backend_ = platform::backend::EmbeddedBackend::Open(
        dataDir, std::filesystem::path(engine::Resources::DataRoot()) / "backend", &error_);
    if (!backend_) return;
    platform::backend::SetClient(backend_);
    ILobbyPlatform::Current() = MakeLobbyPlatform();
    ICampaignPlatform::Current() = MakeCampaignPlatform();
    RegisterGameTypes();
}

GameSession::~GameSession() {
    engine::Engine::Reset();
    ILobbyPlatform::Current().reset();
    ICampaignPlatform::Current().reset();
    platform::backend::SetClient(nullptr);
    backend_.reset();
    platform::PlayerPrefs::Close();
}

} // namespace app
