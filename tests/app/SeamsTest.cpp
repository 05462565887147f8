// The shipped scenes, loaded through the game session as the main job loads them, find every
// seam they look up bound, but for those whose piece the game doesn't have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "accounts/kv_DataBase.h"
#include "ai/BotNames.h"
#include "app/GameSession.h"
#include "frontend/texts/kv_GameTexts.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/Seams.h"

namespace {

std::vector<std::string> UnboundNames(Seams::Where where) {
    std::vector<std::string> names;
    for (const Seams::Seam* s : Seams::Unbound(where)) names.push_back(s->name);
    return names;
}

// Waits up to `seconds` of game time for the active scene to be `name`.
bool StepUntilScene(const std::string& name, float seconds) {
    for (float t = 0.f; t < seconds; t += 1.f / 30.f) {
        if (engine::SceneManager::GetActiveScene().name == name) return true;
        engine::Engine::Get().Step(1.f / 30.f);
    }
    return engine::SceneManager::GetActiveScene().name == name;
}

TEST(ShippedSeams, BootMenuAndLevelFindEverySeamTheirPiecesBind) {
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-seams-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        app::GameSession session(dir);
        ASSERT_TRUE(session.ok());
        engine::SceneManager::LoadScene(0);
        ASSERT_TRUE(StepUntilScene("MainMenu", 30.f)) << "the boot scene goes on to the menu";
        AudioManager* music = AudioManager::Instance();
        ASSERT_NE(music, nullptr) << "the boot scene's music manager lives on";
        // The menu's pieces bind every seam the menu declares.
        EXPECT_EQ(UnboundNames(Seams::Where::Menu), std::vector<std::string>{});
        // The boot scene silences the log, as a release build does; the level's report is read here.
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        engine::SceneManager::LoadScene("Level_08");
        ASSERT_TRUE(StepUntilScene("Level_08", 5.f));
        engine::Engine::Get().Run(3.f, 1.f / 30.f);
        // The level's own copy of the music manager gave way to the boot scene's.
        EXPECT_EQ(engine::FindObjectsOfType<AudioManager>(), std::vector<AudioManager*>{music});
        // What a level still waits for, each bound by a piece the game doesn't have yet: the
        // account client, which exists only after the sign-in scene (the shipped add-on
        // settings don't ask for it).
        const std::vector<std::string> levelWaits{"IMatchAccount"};
        EXPECT_EQ(UnboundNames(Seams::Where::Level), levelWaits);
        // Each was logged by name when the level started, once (those the menu shares were
        // logged with the menu).
        const auto menu = UnboundNames(Seams::Where::Menu);
        const auto& log = engine::Debug::Captured();
        for (const std::string& name : levelWaits) {
            const std::string line = "Unbound seam " + name + ":";
            const auto logged = std::count_if(log.begin(), log.end(),
                                              [&](const engine::LogEntry& e) { return e.message.starts_with(line); });
            EXPECT_EQ(logged, std::count(menu.begin(), menu.end(), name) ? 0 : 1) << line;
        }
        // The training level waits for the same pieces, and has neither the kit crosshair nor
        // cover points (its enemies stand at their posts).
        engine::SceneManager::LoadScene("Level_Tutorial");
        ASSERT_TRUE(StepUntilScene("Level_Tutorial", 5.f));
        engine::Engine::Get().Run(3.f, 1.f / 30.f);
        const std::vector<std::string> tutorialWaits{"IMatchCrosshair", "IMatchAccount", "ICrosshair",
                                                     "IPatrolPointSource"};
        EXPECT_EQ(UnboundNames(Seams::Where::Level), tutorialWaits);
    }
    std::filesystem::remove_all(dir);
}

// After the sign-in scene the account client lives on into the level and binds its seam.
TEST(ShippedSeams, TheAccountClientBindsTheMatchLayersAccountSeam) {
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-seams-account-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        app::GameSession session(dir);
        ASSERT_TRUE(session.ok());
        engine::CreateGameObject("AccountClient")->AddComponent<kv_DataBase>();
        engine::SceneManager::LoadScene("Level_08");
        ASSERT_TRUE(StepUntilScene("Level_08", 5.f));
        engine::Engine::Get().Run(1.f, 1.f / 30.f);
        ASSERT_NE(kv_DataBase::Instance(), nullptr);
        const auto unbound = UnboundNames(Seams::Where::Level);
        EXPECT_EQ(std::count(unbound.begin(), unbound.end(), "IMatchAccount"), 0);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// The kit roster names its bots from the game texts table the session installs.
TEST(ShippedSeams, TheBotsAreNamedFromTheGameTextsTable) {
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-seams-names-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        app::GameSession session(dir);
        ASSERT_TRUE(session.ok());
        const std::vector<std::string> names = BotNames::Load();
        EXPECT_EQ(names.size(), kv_GameTexts::RandomNamesCount);
        EXPECT_EQ(names, kv_GameTexts::Get().RandomNames);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
