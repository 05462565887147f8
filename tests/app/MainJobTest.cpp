// The main job on the first campaign level, run the way a player starts it: each run is a
// child process (its own statics, its own stdout) playing Level_08 through the autopilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/BrawlerApp.h"

namespace {

struct GameRun {
    std::string out;
    int exitCode = -1;
    bool killed = false;
};

// Runs the game in a child with stdout on a pipe. With `killAfter` set, the child is
// killed (SIGKILL, no clean-up) as soon as that line has been printed.
GameRun RunBrawler(std::vector<std::string> args, const std::string& killAfter = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        args.insert(args.begin(), "brawler");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = app::RunBrawler(static_cast<int>(args.size()), argv.data());
        std::fflush(stdout);
        _exit(rc);
    }
    close(fds[1]);
    GameRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, static_cast<size_t>(n));
        if (!killAfter.empty() && !run.killed && run.out.find(killAfter + "\n") != std::string::npos) {
            kill(pid, SIGKILL);
            run.killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

std::string FreshDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-mainjob-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir.string();
}

std::vector<std::string> LevelArgs(const std::string& dir) {
    // The bound is far above a full run's game time; reaching it means the run got stuck.
    return {"--level", "Level_08", "--seed", "7", "--data-dir", dir, "--max-seconds", "3000"};
}

std::vector<std::string> Milestones(const std::string& out) {
    std::vector<std::string> lines;
    static const std::regex milestone("^milestone: (.*)$");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::smatch m;
        const std::string line = out.substr(start, end - start);
        if (std::regex_match(line, m, milestone)) lines.push_back(m[1]);
        start = end + 1;
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

constexpr int kCamps = 10; // Level_08's camps; the boss holds the last

std::vector<std::string> ScenesLoaded(const std::string& out) {
    std::vector<std::string> scenes;
    static const std::regex loaded("^scene loaded: ([^ ]+) \\(build index -?[0-9]+\\)$");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::smatch m;
        const std::string line = out.substr(start, end - start);
        if (std::regex_match(line, m, loaded)) scenes.push_back(m[1]);
        start = end + 1;
    }
    return scenes;
}

// The music follows the fight: exploring from the first trigger on, combat once the player
// engages, the boss music with the boss's entry; a milestone only when the state changes.
void ExpectTheMusicStory(const std::vector<std::string>& ms) {
    std::vector<std::string> music;
    for (const std::string& line : ms)
        if (line.starts_with("music ")) music.push_back(line.substr(6));
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front(), "exploring");
    EXPECT_NE(std::find(music.begin(), music.end(), "combat"), music.end());
    for (size_t i = 1; i < music.size(); ++i) EXPECT_NE(music[i], music[i - 1]) << "a change of state each time";
    for (const std::string& state : music) EXPECT_TRUE(state == "exploring" || state == "combat" || state == "boss") << state;
    const int boss = IndexOf(ms, "boss entry");
    if (boss < 0) return;
    ASSERT_LT(static_cast<size_t>(boss + 1), ms.size());
    EXPECT_EQ(ms[boss + 1], "music boss");
    // Triggers change it no more; only a death, whose reload starts the level over, does.
    for (size_t i = boss + 2; i < ms.size() && ms[i] != "respawn"; ++i)
        EXPECT_FALSE(ms[i].starts_with("music ")) << ms[i];
}

// What a run of the level must show, won or lost: camps cleared one after another from
// `firstCamp` (0: from the first one cleared, for a run resumed at a checkpoint), checkpoints saved in rising order, and an end that matches them: a win has
// every camp cleared and the boss entered before its camp fell; a loss left a camp standing
// or the boss alive.
void ExpectALevelStory(const std::vector<std::string>& ms, int firstCamp) {
    static const std::regex camp("camp ([0-9]+) cleared"), checkpoint("checkpoint ([0-9]+) saved");
    int nextCamp = firstCamp, lastCheckpoint = 0;
    for (const std::string& line : ms) {
        std::smatch m;
        if (std::regex_match(line, m, camp)) {
            if (nextCamp == 0) nextCamp = std::stoi(m[1]);
            EXPECT_EQ(std::stoi(m[1]), nextCamp) << "camps fall in order";
            ++nextCamp;
        } else if (std::regex_match(line, m, checkpoint)) {
            EXPECT_GT(std::stoi(m[1]), lastCheckpoint) << "checkpoints rise";
            lastCheckpoint = std::stoi(m[1]);
        }
    }
    ASSERT_FALSE(ms.empty());
    ExpectTheMusicStory(ms);
    const bool won = ms.back().rfind("level end: won", 0) == 0;
    const int bossEntry = IndexOf(ms, "boss entry");
    if (won) {
        EXPECT_EQ(nextCamp, kCamps + 1) << "a win clears every camp";
        ASSERT_GE(bossEntry, 0) << "a win goes through the boss";
        EXPECT_LT(bossEntry, IndexOf(ms, "camp " + std::to_string(kCamps) + " cleared"));
    } else {
        EXPECT_EQ(ms.back().rfind("level end: lost", 0), 0u) << ms.back();
        EXPECT_LE(nextCamp, kCamps) << "a loss leaves the boss camp standing";
        EXPECT_GT(nextCamp, 0) << "even a lost run clears a camp";
    }
}

} // namespace

TEST(MainJob, Level08PlaysToTheLevelEndWithTheMilestonesInOrder) {
    const std::string dir = FreshDir("full");
    const GameRun run = RunBrawler(LevelArgs(dir));
    const auto ms = Milestones(run.out);
    ASSERT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
    ASSERT_FALSE(ms.empty()) << run.out;
    EXPECT_EQ(ms.front(), "player spawned");
    const int camp1 = IndexOf(ms, "camp 1 cleared");
    const int checkpoint1 = IndexOf(ms, "checkpoint 1 saved");
    ASSERT_GE(camp1, 0) << run.out;
    ASSERT_GE(checkpoint1, 0) << run.out;
    EXPECT_LT(camp1, checkpoint1);
    // The level end comes last, with the grade, the score and the time shown on the screen.
    static const std::regex end("level end: (won|lost), GRADE [SAD], score [0-9]+, time [0-9]{2}:[0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(std::regex_match(ms.back(), end)) << ms.back();
    ExpectALevelStory(ms, 1);
    EXPECT_EQ(ScenesLoaded(run.out), std::vector<std::string>({"Level_08"}));
    std::filesystem::remove_all(dir);
}

TEST(MainJob, AStuckRunStopsAtItsBoundWithAnError) {
    const std::string dir = FreshDir("bound");
    std::vector<std::string> args = LevelArgs(dir);
    args.back() = "5";
    const GameRun run = RunBrawler(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(Has(Milestones(run.out), "camp 1 cleared"));
    std::filesystem::remove_all(dir);
}

TEST(MainJob, TheSameSeedRepeatsTheRun) {
    const std::string a = FreshDir("seed-a"), b = FreshDir("seed-b");
    const GameRun first = RunBrawler(LevelArgs(a)), second = RunBrawler(LevelArgs(b));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(Milestones(first.out).empty());
    // Every milestone, the level end's grade, score and time included.
    EXPECT_EQ(Milestones(first.out), Milestones(second.out));
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

TEST(MainJob, AKilledRunResumesFromItsLastCheckpoint) {
    const std::string dir = FreshDir("kill");
    const GameRun killed = RunBrawler(LevelArgs(dir), "milestone: checkpoint 1 saved");
    ASSERT_TRUE(killed.killed) << killed.out;
    EXPECT_EQ(killed.exitCode, -SIGKILL);

    const GameRun resumed = RunBrawler(LevelArgs(dir));
    EXPECT_EQ(resumed.exitCode, 0);
    const auto ms = Milestones(resumed.out);
    ASSERT_FALSE(ms.empty()) << resumed.out;
    EXPECT_EQ(ms.front(), "resumed from checkpoint 1");
    // The camps before the checkpoint are not fought (nor announced) again; the run goes on to the end.
    for (const char* before : {"camp 1 cleared", "camp 2 cleared", "camp 3 cleared", "checkpoint 1 saved"})
        EXPECT_FALSE(Has(ms, before)) << before;
    ExpectALevelStory(ms, 4);
    std::filesystem::remove_all(dir);
}

namespace {
std::vector<std::string> Windows(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.rfind("window: ", 0) == 0) lines.push_back(line.substr(8));
        start = end + 1;
    }
    return lines;
}
} // namespace

TEST(MainJob, FromTheBootSceneToTheLevelEndTwiceOnOneDataDirectory) {
    const std::string dir = FreshDir("boot");
    const std::vector<std::string> args = {"--seed", "7", "--data-dir", dir, "--max-seconds", "3000"};

    const GameRun first = RunBrawler(args);
    ASSERT_EQ(first.exitCode, 0) << first.out.substr(first.out.size() > 4000 ? first.out.size() - 4000 : 0);
    const auto firstWindows = Windows(first.out);
    EXPECT_EQ(firstWindows, (std::vector<std::string>{"terms_conditions", "connect_platform", "player name", "room list",
                                                      "scene_loading_ui"}));
    EXPECT_NE(first.out.find("autopilot: accepted the terms of use"), std::string::npos);
    EXPECT_TRUE(std::regex_search(first.out, std::regex("autopilot: confirmed the name \"Guest [0-9]+\"")));
    auto ms = Milestones(first.out);
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms.front(), "signed in");
    EXPECT_TRUE(Has(ms, "player spawned"));
    ExpectALevelStory(ms, 1);
    EXPECT_EQ(ScenesLoaded(first.out), std::vector<std::string>({"Boot", "MainMenu", "Level_08"}));

    // The same player comes back: no terms, no name step, the same guest name.
    const GameRun second = RunBrawler(args);
    ASSERT_EQ(second.exitCode, 0) << second.out.substr(second.out.size() > 4000 ? second.out.size() - 4000 : 0);
    EXPECT_EQ(Windows(second.out), (std::vector<std::string>{"connect_platform", "room list", "scene_loading_ui"}));
    std::smatch firstName, secondName;
    ASSERT_TRUE(std::regex_search(first.out, firstName, std::regex("pressed play as \"([^\"]+)\"")));
    ASSERT_TRUE(std::regex_search(second.out, secondName, std::regex("pressed play as \"([^\"]+)\"")));
    EXPECT_EQ(firstName[1], secondName[1]);
    ms = Milestones(second.out);
    ASSERT_FALSE(ms.empty());
    // The first run's level end leaves its last checkpoint saved, so the second goes on from there.
    EXPECT_TRUE(std::any_of(ms.begin(), ms.end(), [](const std::string& m) { return m.starts_with("resumed from checkpoint "); }))
        << second.out;
    ExpectALevelStory(ms, 0);
    EXPECT_EQ(ScenesLoaded(second.out), std::vector<std::string>({"Boot", "MainMenu", "Level_08"}));
    std::filesystem::remove_all(dir);
}
