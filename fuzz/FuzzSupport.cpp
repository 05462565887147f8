/*
 * Gives a fuzz process its own directory, a one-time game setup and a way to run queued answers.
 * What FreshDir hands out lies below the directory Scratch makes on first use, so it goes with it
 * at normal exit.
 */
#include "FuzzSupport.h"

#include <fstream>
#include <system_error>

#include <unistd.h>

#include "app/GameTypes.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {
// Removed when the process ends normally (a harness's run ends with exit()).
struct ScratchDir {
    fs::path path;
    ScratchDir() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("brawler-fuzz-" + std::to_string(getpid()));
        // A crashed run leaves its directory behind, and a later process can get the same id.
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
} // namespace

const fs::path& Scratch() {
    static const ScratchDir dir;
    return dir.path;
}

fs::path FreshDir(const std::string& sub) {
    const fs::path dir = Scratch() / sub;
    std::error_code ec;
    // Wipes what the previous input left under this name.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

void WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
    // Closed on return, so callers can open the finished file at once.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void SetUpGame() {
    // Runs once per process, so later calls keep a data root set since.
    static const bool done = [] {
        engine::Debug::loggerEnabled() = false;
        engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
        app::RegisterGameTypes();
        return true;
    }();
    (void)done;
}

void DeliverAnswers() {
    for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(1.f / 30.f);
}

} // namespace fuzz
