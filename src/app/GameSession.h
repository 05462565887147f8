#pragma once
// What the game sets up before its first scene and undoes at exit: the data directory
// with the preferences, the analytics journal and the embedded back end, the platform adapters over the
// services, and every component type the scenes name.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/match/Seams.h"

namespace platform::backend {
class EmbeddedBackend;
}

namespace app {

class GameSession {
public:
    explicit GameSession(const std::filesystem::path& dataDir);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when the data directory could not be made or the back end not opened in it;
    // error() then says why.
    bool ok() const { return backend_ != nullptr; }
    const std::string& error() const { return error_; }

    // Which seams a scene must find bound: the menu's, a level's, or none (boot, loading).
    static std::optional<Seams::Where> SeamsOf(const std::string& sceneName);
    static constexpr const char* kMainMenuScene = "MainMenu";
    static constexpr const char* kLevelScenePrefix = "Level_";

private:
    std::shared_ptr<platform::backend::EmbeddedBackend> backend_;
    std::string error_;
};

} // namespace app
