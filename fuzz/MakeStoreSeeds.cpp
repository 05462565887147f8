// Writes the store files the database harnesses start from, made by the stores
// themselves: a preferences file with a value of every type and a progress record, and a
// back end seeded from data/backend with an account, player data and a recovery mail.
//   make_store_seeds PREFS_CORPUS_DIR BACKEND_CORPUS_DIR
#include <filesystem>
#include <iostream>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/prefs/PlayerPrefs.h"

namespace fs = std::filesystem;
using namespace platform::backend;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_store_seeds PREFS_CORPUS_DIR BACKEND_CORPUS_DIR\n";
        return 2;
    }
    fuzz::SetUpGame();
    engine::Engine::Reset();

    const fs::path prefs = fuzz::FreshDir("seed-prefs");
    if (!platform::PlayerPrefs::Open(prefs)) return 1;
    platform::PlayerPrefs::SetInt("a", 7);
    platform::PlayerPrefs::SetFloat("b", 0.5f);
    platform::PlayerPrefs::SetString("playerName", "Guest 1234");
    platform::PlayerPrefs::SetString(
        "Level_08", R"({"levelName":"Level_08","timeSpent":12.5,"health":80,"stamina":40,"checkPoint":1,)"
                    R"("equippedWeapons":[{"weaponId":2,"lastDurability":9}],"enemiesData":[]})");
    platform::PlayerPrefs::Close();

    const fs::path backendDir = fuzz::FreshDir("seed-backend");
    auto backend = EmbeddedBackend::Open(backendDir, fs::path(engine::Resources::DataRoot()) / "backend");
    if (!backend) return 1;
    LoginResult login;
    backend->LoginWithDeviceId({"seed-device", true}, [&](const LoginResult& r) { login = r; }, nullptr);
    fuzz::DeliverAnswers();
    backend->AddUsernamePassword({"seed@example.org", "Secret-Pa55", "seed", login.Context}, nullptr, nullptr);
    backend->UpdateUserData({{{"Level_08", "{}"}, {"coins", "10"}}}, nullptr, nullptr);
    backend->SendAccountRecoveryEmail({"seed@example.org", "t", "T"}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    backend.reset(); // closes the file, folding the write-ahead log in

    std::error_code ec;
    fs::create_directories(argv[1]);
    fs::create_directories(argv[2]);
    fs::copy_file(prefs / platform::PlayerPrefs::kFileName, fs::path(argv[1]) / "store-seed.sqlite",
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return 1;
    fs::copy_file(backendDir / EmbeddedBackend::kFileName, fs::path(argv[2]) / "store-seed.sqlite",
                  fs::copy_options::overwrite_existing, ec);
    return ec ? 1 : 0;
}
