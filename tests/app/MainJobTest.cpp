// The main job, run the way a player starts it: each run is a child process (its own
// statics, its own stdout) playing the levels through the autopilot; and the start-up
// errors it reports instead of starting.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/BrawlerApp.h"
#include "platform/clients/AnalyticsClient.h"

namespace {

struct GameRun {
    std::string out;
    std::string err;
    int exitCode = -1;
    bool killed = false;
};

// Runs the game in a child with stdout on a pipe and stderr in a file. With `killAfter`
// set, the child is killed (SIGKILL, no clean-up) as soon as that line has been printed.
// With `program` set, the child runs that executable instead of the game linked in here.
GameRun RunBrawler(std::vector<std::string> args, const std::string& killAfter = "", const std::string& program = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    char errName[] = "/tmp/brawler-stderr-XXXXXX";
    const int errFd = mkstemp(errName);
    if (errFd < 0) return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        close(fds[1]);
        args.insert(args.begin(), program.empty() ? "brawler" : program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!program.empty()) {
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        const int rc = app::RunBrawler(static_cast<int>(args.size()), argv.data());
        std::fflush(stdout);
        std::fflush(stderr);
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
    lseek(errFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(errFd, buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<size_t>(n));
    close(errFd);
    unlink(errName);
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

// The first group of every whole output line that matches `pattern`.
std::vector<std::string> LinesMatching(const std::string& out, const std::regex& pattern) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::smatch m;
        const std::string line = out.substr(start, end - start);
        if (std::regex_match(line, m, pattern)) lines.push_back(m[1]);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Milestones(const std::string& out) {
    static const std::regex milestone("^milestone: (.*)$");
    return LinesMatching(out, milestone);
}

std::vector<std::string> ScenesLoaded(const std::string& out) {
    static const std::regex loaded("^scene loaded: ([^ ]+) \\(build index -?[0-9]+\\)$");
    return LinesMatching(out, loaded);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

constexpr int kCamps = 10; // Level_08's camps; the boss holds the last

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

// Index of the last level end among the milestones; -1 without one.
int LevelEndIndex(const std::vector<std::string>& ms) {
    for (int i = static_cast<int>(ms.size()) - 1; i >= 0; --i)
        if (ms[static_cast<size_t>(i)].starts_with("level end: ")) return i;
    return -1;
}

struct HonorGain {
    int from = -1, to = -1;
    std::vector<std::string> collected, notCollected;
};

// A level ends on the honor road: right after the level end, the honor it showed before and
// after (with the gain), then each reward it collected or could not; nothing follows.
HonorGain ExpectTheHonorRoadAfter(const std::vector<std::string>& ms, int levelEnd) {
    HonorGain gain;
    EXPECT_GE(levelEnd, 0);
    if (levelEnd < 0 || static_cast<size_t>(levelEnd + 1) >= ms.size()) {
        ADD_FAILURE() << "no honor road after the level end";
        return gain;
    }
    static const std::regex road("honor road: ([0-9]+) -> ([0-9]+) \\(\\+([0-9]+)\\)"),
        reward("reward (collected|not collected): (.+)");
    std::smatch m;
    const std::string& first = ms[static_cast<size_t>(levelEnd + 1)];
    if (!std::regex_match(first, m, road)) {
        ADD_FAILURE() << first;
        return gain;
    }
    gain.from = std::stoi(m[1]);
    gain.to = std::stoi(m[2]);
    EXPECT_EQ(std::stoi(m[3]), gain.to - gain.from);
    for (size_t i = static_cast<size_t>(levelEnd + 2); i < ms.size(); ++i) {
        if (!std::regex_match(ms[i], m, reward)) {
            ADD_FAILURE() << "after the honor road: " << ms[i];
            continue;
        }
        (m[1] == "collected" ? gain.collected : gain.notCollected).push_back(m[2]);
    }
    return gain;
}

// What a run of the level must show, won or lost: camps cleared one after another from
// `firstCamp` (0: from the first one cleared, for a run resumed at a checkpoint), checkpoints saved in rising order, and an end that matches them: a win has
// every camp cleared and the boss entered before its camp fell; a loss left a camp standing
// or the boss alive. The honor road follows the level end.
HonorGain ExpectALevelStory(const std::vector<std::string>& all, int firstCamp) {
    const int levelEnd = LevelEndIndex(all);
    if (levelEnd < 0) {
        ADD_FAILURE() << "no level end";
        return {};
    }
    const HonorGain gain = ExpectTheHonorRoadAfter(all, levelEnd);
    const std::vector<std::string> ms(all.begin(), all.begin() + levelEnd + 1);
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
    ExpectTheMusicStory(ms);
    const bool won = ms.back().rfind("level end: won", 0) == 0;
    const int bossEntry = IndexOf(ms, "boss entry");
    if (won) {
        EXPECT_EQ(nextCamp, kCamps + 1) << "a win clears every camp";
        EXPECT_GE(bossEntry, 0) << "a win goes through the boss";
        EXPECT_LT(bossEntry, IndexOf(ms, "camp " + std::to_string(kCamps) + " cleared"));
        // The final video comes after the boss camp falls, and the level end waits for it.
        EXPECT_GT(IndexOf(ms, "cut-scene CS4 started"), IndexOf(ms, "camp " + std::to_string(kCamps) + " cleared"));
    } else {
        EXPECT_EQ(ms.back().rfind("level end: lost", 0), 0u) << ms.back();
        EXPECT_LE(nextCamp, kCamps) << "a loss leaves the boss camp standing";
        EXPECT_GT(nextCamp, 0) << "even a lost run clears a camp";
    }
    return gain;
}

// The score on a level-end line.
int ScoreOf(const std::string& levelEnd) {
    static const std::regex score(".*, score ([0-9]+), .*");
    std::smatch m;
    return std::regex_match(levelEnd, m, score) ? std::stoi(m[1]) : -1;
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
    // The level end comes with the grade, the score and the time shown on the screen; the
    // honor road follows, adds the score's honor and leads back to the main menu.
    static const std::regex end("level end: (won|lost), GRADE [SAD], score [0-9]+, time [0-9]{2}:[0-9]{2}:[0-9]{2}");
    const int levelEnd = LevelEndIndex(ms);
    ASSERT_GE(levelEnd, 0) << run.out;
    EXPECT_TRUE(std::regex_match(ms[static_cast<size_t>(levelEnd)], end)) << ms[static_cast<size_t>(levelEnd)];
    const HonorGain honor = ExpectALevelStory(ms, 1);
    EXPECT_EQ(honor.from, 0);
    EXPECT_EQ(honor.to, std::min(static_cast<int>(static_cast<float>(ScoreOf(ms[static_cast<size_t>(levelEnd)])) * 0.025f), 2000));
    EXPECT_NE(run.out.find("autopilot: continued from the honor road\nscene loaded: MainMenu"), std::string::npos) << run.out;
    EXPECT_EQ(ScenesLoaded(run.out), std::vector<std::string>({"Level_08", "MainMenu"}));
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
    ExpectTheMusicStory(ms);
    std::filesystem::remove_all(dir);
}

namespace {
std::vector<std::string> Windows(const std::string& out) {
    static const std::regex window("^window: (.*)$");
    return LinesMatching(out, window);
}
} // namespace

namespace {
// The analytics journal the runs on `dir` left, every event from the `skip`-th on.
std::vector<platform::analytics::JournalEvent> Journal(const std::string& dir, size_t skip = 0) {
    std::string error;
    auto events = platform::analytics::ReadJournal(std::filesystem::path(dir) / platform::analytics::AnalyticsClient::kJournalFile, &error);
    EXPECT_TRUE(events) << error;
    if (!events) return {};
    events->erase(events->begin(), events->begin() + static_cast<long>(std::min(skip, events->size())));
    return *events;
}

std::string ParameterOf(const platform::analytics::JournalEvent& e, const std::string& name) {
    for (const auto& p : e.parameters)
        if (p.name == name) return p.value;
    return "";
}

// A run's journal holds its session begin, then the auto-save of each checkpoint it saved,
// in order, and last the one mission event its level end reported; every spawn sent its hero start.
void ExpectTheRunsAnalytics(const std::vector<platform::analytics::JournalEvent>& events,
                            const std::vector<std::string>& ms) {
    std::vector<std::string> story, expected;
    for (const auto& e : events) {
        if (e.name == "c_session_begin") story.push_back(e.name + " " + ParameterOf(e, "sign_in_method"));
        if (e.name == "c_game_auto_save") story.push_back("checkpoint " + ParameterOf(e, "last_checkpoint") + " saved");
        if (e.name == "c_mission_success" || e.name == "c_mission_fail") story.push_back(e.name);
    }
    // In milestone order: each checkpoint saved and each level's end (the training's too).
    expected = {"c_session_begin GUEST_LOGIN"};
    static const std::regex checkpoint("checkpoint [0-9]+ saved"), levelEnd("level end: (TRAINING, )?(won|lost),.*");
    for (const std::string& m : ms) {
        std::smatch end;
        if (std::regex_match(m, checkpoint))
            expected.push_back(m);
        else if (std::regex_match(m, end, levelEnd))
            expected.push_back(end[2] == "won" ? "c_mission_success" : "c_mission_fail");
    }
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(story, expected);
    const auto heroStart = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "c_hero_start"; });
    ASSERT_NE(heroStart, events.end()) << "the spawn sends its hero start";
    EXPECT_EQ(ParameterOf(*heroStart, "level_name"), "zerazo");
    const auto heroStarts = std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "c_hero_start"; });
    const auto spawns = std::count_if(ms.begin(), ms.end(), [](const std::string& m) {
        return m == "player spawned" || m == "respawn" || m.starts_with("resumed from checkpoint ");
    });
    EXPECT_EQ(heroStarts, spawns) << "one at each level's first spawn and one at each respawn";
    EXPECT_EQ(events.front().name, "c_session_begin");
}
} // namespace

namespace {
// The first run's visit of the store, in order, each step with the balances it left: a
// rewarded video credited, the smallest coin pack validated and credited, the cheapest
// affordable arsenal item bought and equipped, and only then play. Returns the item's name.
std::string ExpectTheFirstRunsStoreVisit(const std::string& out) {
    static const std::regex step("^autopilot: (opened the coin packs|started the rewarded video|watched the rewarded video|"
                                 "bought the smallest coin pack|the coin pack's receipt|opened the arsenal|bought |"
                                 "equipped |pressed play|.* is owned)(.*)\\(coins ([0-9]+), diamonds ([0-9]+)\\)$");
    struct Step {
        std::string what, rest;
        int coins, diamonds;
    };
    std::vector<Step> steps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("autopilot: pressed play")) break;
        std::smatch m;
        if (std::regex_match(line, m, step)) steps.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4])});
    }
    std::vector<std::string> order;
    for (const Step& s : steps) order.push_back(s.what.ends_with(" is owned") ? "is owned" : s.what);
    EXPECT_EQ(order, (std::vector<std::string>{"opened the coin packs", "started the rewarded video", "watched the rewarded video",
                                               "bought the smallest coin pack", "the coin pack's receipt", "opened the arsenal",
                                               "bought ", "is owned", "equipped "}))
        << out.substr(0, 3000);
    if (order.size() != 9) return "";
    const int start = steps[0].coins;
    EXPECT_EQ(start, 500) << "the starting balance";
    EXPECT_EQ(steps[0].diamonds, 5);
    static const std::regex reward(" for ([0-9]+) coins ");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(steps[1].rest, m, reward)) << steps[1].rest;
    const int rewardCoins = m.empty() ? 0 : std::stoi(m[1]);
    EXPECT_GT(rewardCoins, 0);
    EXPECT_EQ(steps[2].coins, start + rewardCoins) << "the video's reward credited";
    EXPECT_GT(steps[4].coins, steps[2].coins) << "the pack's coins credited";
    static const std::regex bought("^(.+) for ([0-9]+) (coins|diamonds) $");
    EXPECT_TRUE(std::regex_match(steps[6].rest, m, bought)) << steps[6].rest;
    if (m.empty()) return "";
    const std::string item = m[1];
    const int price = std::stoi(m[2]);
    if (m[3] == "coins")
        EXPECT_EQ(steps[7].coins, steps[4].coins - price) << "paid from the balance";
    else
        EXPECT_EQ(steps[7].diamonds, steps[4].diamonds - price);
    EXPECT_EQ(steps[8].rest, item + " in the loadout ");
    return item;
}
} // namespace

TEST(MainJob, FromTheBootSceneToTheLevelEndTwiceOnOneDataDirectory) {
    const std::string dir = FreshDir("boot");
    const std::vector<std::string> args = {"--seed", "7", "--data-dir", dir, "--max-seconds", "3000"};

    const GameRun first = RunBrawler(args);
    ASSERT_EQ(first.exitCode, 0) << first.out.substr(first.out.size() > 4000 ? first.out.size() - 4000 : 0);
    // The first play goes through the intro to the training level; its honor road leads on
    // to the campaign level, whose honor road leads back to the menu.
    const auto firstWindows = Windows(first.out);
    EXPECT_EQ(firstWindows, (std::vector<std::string>{"terms_conditions", "connect_platform", "player name", "room list",
                                                      "scene_loading_ui"}));
    EXPECT_NE(first.out.find("autopilot: accepted the terms of use"), std::string::npos);
    EXPECT_TRUE(std::regex_search(first.out, std::regex("autopilot: confirmed the name \"Guest [0-9]+\"")));
    EXPECT_EQ(ScenesLoaded(first.out),
              std::vector<std::string>({"Boot", "MainMenu", "Level_Tutorial", "Level_08", "MainMenu"}));
    auto ms = Milestones(first.out);
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms.front(), "signed in");
    const auto trainingEnd = std::find_if(ms.begin(), ms.end(), [](const std::string& m) { return m.starts_with("level end: "); });
    ASSERT_NE(trainingEnd, ms.end());
    static const std::regex training("level end: TRAINING, won, GRADE [SAD], score [0-9]+, time [0-9:]+");
    EXPECT_TRUE(std::regex_match(*trainingEnd, training)) << *trainingEnd;
    // The training level's honor road: its tutorial honor, once, and the first node's reward.
    const HonorGain trainingHonor = ExpectTheHonorRoadAfter(
        std::vector<std::string>(ms.begin(), std::find(trainingEnd, ms.end(), "player spawned")),
        static_cast<int>(trainingEnd - ms.begin()));
    EXPECT_EQ(trainingHonor.from, 0);
    EXPECT_EQ(trainingHonor.to, 25);
    EXPECT_EQ(trainingHonor.collected, std::vector<std::string>{"Diamonds x 20"});
    const auto campaignStart = std::find(trainingEnd, ms.end(), "player spawned");
    const std::vector<std::string> tutorial(ms.begin(), trainingEnd + 1), campaign(campaignStart, ms.end());
    // The intro is watched before the training level starts.
    EXPECT_LT(IndexOf(tutorial, "cut-scene Intro started"), IndexOf(tutorial, "cut-scene Intro watched"));
    EXPECT_LT(IndexOf(tutorial, "cut-scene Intro watched"), IndexOf(tutorial, "player spawned"));
    // Every step in order, both camps, and the completion before the end.
    int lastStep = -1;
    static const std::regex step("tutorial step ([0-9]+) .*");
    for (const std::string& m : tutorial)
        if (std::smatch sm; std::regex_match(m, sm, step)) {
            EXPECT_EQ(std::stoi(sm[1]), lastStep + 1) << m;
            lastStep = std::stoi(sm[1]);
        }
    EXPECT_EQ(lastStep, 11);
    EXPECT_LT(IndexOf(tutorial, "camp 1 cleared"), IndexOf(tutorial, "camp 2 cleared"));
    EXPECT_LT(IndexOf(tutorial, "tutorial complete"), static_cast<int>(tutorial.size()) - 1);
    for (const char* control : {"swiped to look around", "tapped Hand_Attack where the tutorial points",
                                "tapped Hand_SK1 where the tutorial points", "tapped Rest where the tutorial points",
                                "tapped FightMode where the tutorial points", "closed the picture panel"})
        EXPECT_NE(first.out.find(std::string("autopilot: ") + control), std::string::npos) << control;
    ASSERT_FALSE(campaign.empty());
    EXPECT_EQ(campaign.front(), "player spawned");
    const HonorGain campaignHonor = ExpectALevelStory(campaign, 1);
    EXPECT_EQ(campaignHonor.from, 25) << "the campaign's road starts at the training's honor";
    const auto firstEvents = Journal(dir);
    ExpectTheRunsAnalytics(firstEvents, ms);
    // The store visit comes before the first play; the club skin bought and equipped there
    // is on the player's club from each level's first spawn.
    EXPECT_EQ(ExpectTheFirstRunsStoreVisit(first.out), "Tiger Club");
    static const std::regex look("^look: the player spawned as Player\\(Clone\\), club ([A-Za-z_]+), axe ([A-Za-z_]+), pipe ([A-Za-z_]+)$");
    const auto clubLooks = LinesMatching(first.out, look);
    EXPECT_EQ(clubLooks, (std::vector<std::string>{"Club_Tiger", "Club_Tiger"})) << "the training level and the campaign";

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
    // The first run's honor road cleared the level's saved progress: the second starts it
    // over, and its road starts at the honor the first one left.
    EXPECT_FALSE(std::any_of(ms.begin(), ms.end(), [](const std::string& m) { return m.starts_with("resumed from checkpoint "); }))
        << second.out;
    const HonorGain secondHonor = ExpectALevelStory(ms, 1);
    EXPECT_EQ(secondHonor.from, campaignHonor.to);
    EXPECT_EQ(ScenesLoaded(second.out), std::vector<std::string>({"Boot", "MainMenu", "Level_08", "MainMenu"}));
    // Only a first run visits the store; the equipped skin stays with the player.
    EXPECT_EQ(second.out.find("autopilot: opened the coin packs"), std::string::npos);
    EXPECT_EQ(LinesMatching(second.out, look), std::vector<std::string>{"Club_Tiger"});
    // The second run's events follow the first's in the same journal.
    ExpectTheRunsAnalytics(Journal(dir, firstEvents.size()), ms);
    std::filesystem::remove_all(dir);
}

// With the login add-on's sign-in scene forced on, the first run registers on the embedded
// web database, opens the verification mail's link, signs in with remember-me and plays;
// the second run on the same data directory signs in from the remembered session.
TEST(MainJob, TheLoginSceneRegistersThenSignsInFromTheRememberedSession) {
    const std::string dir = FreshDir("login");
    const std::vector<std::string> args = {"--login-scene", "--seed", "7", "--data-dir", dir, "--max-seconds", "3000"};
    const GameRun first = RunBrawler(args, "milestone: player spawned");
    ASSERT_TRUE(first.killed) << first.out.substr(first.out.size() > 4000 ? first.out.size() - 4000 : 0) << first.err;
    static const std::regex loginLine("^(login: .*)$");
    EXPECT_EQ(LinesMatching(first.out, loginLine),
              (std::vector<std::string>{"login: registered pilot", "login: opened the verification link from the mailbox",
                                        "login: signed in as pilot with remember-me on", "login: continued to the menu"}));
    EXPECT_EQ(ScenesLoaded(first.out), (std::vector<std::string>{"Boot", "MainMenu", "Login", "MainMenu", "Level_Tutorial"}));
    // The account's name is the player's: no name window.
    EXPECT_EQ(Windows(first.out), (std::vector<std::string>{"terms_conditions", "connect_platform", "room list", "scene_loading_ui"}));
    EXPECT_NE(first.out.find("autopilot: pressed play as \"Pilot\""), std::string::npos);
    // The shared secret is made per install, readable by its owner only.
    const auto secret = std::filesystem::path(dir) / "webdb-secret";
    ASSERT_TRUE(std::filesystem::exists(secret));
    EXPECT_EQ(std::filesystem::status(secret).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const GameRun second = RunBrawler(args, "milestone: player spawned");
    ASSERT_TRUE(second.killed) << second.out.substr(second.out.size() > 4000 ? second.out.size() - 4000 : 0) << second.err;
    EXPECT_EQ(LinesMatching(second.out, loginLine),
              (std::vector<std::string>{"login: signed in from the remembered session as pilot",
                                        "login: continued to the menu"}));
    EXPECT_EQ(Windows(second.out), (std::vector<std::string>{"connect_platform", "room list", "scene_loading_ui"}));
    EXPECT_NE(second.out.find("autopilot: pressed play as \"Pilot\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- start-up errors

namespace {
namespace fs = std::filesystem;

std::string ShippedSettings() {
    std::ifstream in(fs::path(BRAWLER_SOURCE_DIR) / "data" / "GameData.json");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped data copied to `dir`, with the settings asset replaced by `settings` (none: removed).
void CopyGameData(const fs::path& dir, const std::optional<std::string>& settings) {
    fs::remove_all(dir);
    fs::copy(fs::path(BRAWLER_SOURCE_DIR) / "data", dir, fs::copy_options::recursive);
    fs::remove(dir / "GameData.json");
    if (settings) std::ofstream(dir / "GameData.json") << *settings;
}

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}
} // namespace

TEST(MainJob, WithoutAUsableSettingsAssetItSaysWhatIsWrongOnceAndExits) {
    nlohmann::json unknownKind = nlohmann::json::parse(ShippedSettings());
    unknownKind["AllWeapons"][0]["Type"] = 99;
    struct Case {
        const char* name;
        std::optional<std::string> settings;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "no asset named 'GameData'"},
        {"unknown weapon kind", unknownKind.dump(), "field 'AllWeapons[0].Type': unknown weapon kind 99"},
        {"empty weapon list", R"({"AllWeapons": []})", "field 'AllWeapons': the weapon list is empty"},
    };
    const std::string data = FreshDir("settings-data"), game = FreshDir("settings-game");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyGameData(game, c.settings);
        const GameRun run = RunBrawler({"--game-data", game, "--data-dir", data, "--max-seconds", "3000"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(Count(run.err, c.problem), 1u) << run.err;
        EXPECT_EQ(Count(run.err, "brawler: the settings asset cannot be used: "), 1u) << run.err;
        EXPECT_EQ(run.out.find("scene loaded"), std::string::npos) << run.out; // nothing was started
    }
    fs::remove_all(data);
    fs::remove_all(game);
}

TEST(MainJob, DataDirectoryErrorsSayWhy) {
    const std::string base = FreshDir("dir-errors");
    fs::create_directories(base);
    std::ofstream(fs::path(base) / "file") << "x";
    struct Case {
        std::string dataDir;
        std::string error;
    };
    const std::vector<Case> cases = {
        {base + "/file", "brawler: " + base + "/file is not a directory"},
        {base + "/file/sub", "brawler: cannot create " + base + "/file/sub: Not a directory"},
        {"", "brawler: --game-data " + base + "/none: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::vector<std::string> args =
            c.dataDir.empty() ? std::vector<std::string>{"--game-data", base + "/none", "--data-dir", base + "/d"}
                              : std::vector<std::string>{"--data-dir", c.dataDir};
        const GameRun run = RunBrawler(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.error + "\n"), std::string::npos) << run.err;
    }
    fs::remove_all(base);
}

TEST(MainJob, ABackEndOfAnotherShapeIsMovedAsideAndTheGameSignsIn) {
    const std::string dir = FreshDir("backend-shape");
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/backend.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE title_data(key TEXT PRIMARY KEY)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const GameRun run =
        RunBrawler({"--seed", "7", "--data-dir", dir, "--max-seconds", "3000"}, "milestone: signed in");
    EXPECT_TRUE(run.killed) << run.out << run.err;
    EXPECT_NE(run.err.find("its \"title_data\" table has no column \"value\"); it was moved aside to " + dir +
                           "/backend.sqlite.corrupt-1"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(dir + "/backend.sqlite.corrupt-1"));
    fs::remove_all(dir);
}

TEST(MainJob, ACopiedBrawlerUsesTheDataBesideItTheOptionFirstTheSourceTreeLast) {
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "brawler";
    ASSERT_TRUE(fs::exists(built)) << built;
    const fs::path bin = FreshDir("copied");
    fs::create_directories(bin);
    fs::copy_file(built, bin / "brawler");
    const std::string program = (bin / "brawler").string();
    const std::vector<std::string> level = {"--level", "Level_08", "--data-dir", (bin / "d").string(), "--max-seconds", "1"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), level.begin(), level.end());
        return extra;
    };

    // Nothing beside it: the source tree's data.
    GameRun run = RunBrawler(level, "", program);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.out.find("scene loaded: Level_08"), std::string::npos);

    // Data beside it is preferred (here a copy whose settings cannot be used) ...
    CopyGameData(bin / "data", R"({"AllWeapons": []})");
    run = RunBrawler(level, "", program);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the weapon list is empty"), std::string::npos) << run.err;

    // ... and the option over both.
    run = RunBrawler(with({"--game-data", std::string(BRAWLER_SOURCE_DIR) + "/data"}), "", program);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.out.find("scene loaded: Level_08"), std::string::npos);
    fs::remove_all(bin);
}
