#pragma once
// What the game sets up before its first scene and undoes at exit: the data directory
// with the preferences and the embedded back end, the platform adapters over the
// services, and every component type the scenes name.
#include <filesystem>
#include <memory>
#include <string>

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

private:
    std::shared_ptr<platform::backend::EmbeddedBackend> backend_;
    std::string error_;
};

} // namespace app
