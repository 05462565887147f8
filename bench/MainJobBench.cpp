// The whole main job's rate: one seeded Level_08 run, started as `brawler --level Level_08
// --seed 7 --data-dir <fresh dir> --quiet` starts it, through the executable's own entry,
// from the command line to the level's end. The run is a child process, as the executable
// is: nothing the other benchmarks left in this process's statics reaches it. One
// iteration is one whole run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/BrawlerApp.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    int exitCode = -1;
    app::RunReport report;
};

ChildRun RunInChild(std::vector<std::string> args) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        app::RunReport report;
        const int rc = app::RunBrawler(static_cast<int>(args.size()), argv.data(), &report);
        const bool sent = write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        std::fflush(stdout);
        _exit(sent ? rc : 125);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return run;
    }
    if (read(fds[0], &run.report, sizeof run.report) != static_cast<ssize_t>(sizeof run.report)) run.report = {};
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

void BM_MainJobLevel08(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("brawler-mainjob-bench-" + std::to_string(::getpid()));
    double gameSeconds = 0.0, steppedSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = RunInChild({"brawler", "--level", "Level_08", "--seed", "7", "--data-dir", dir.string(), "--quiet"});
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += run.report.gameSeconds;
        steppedSeconds += run.report.steppedSeconds;
        if (run.exitCode != 0) state.SkipWithError(("the run ended with exit code " + std::to_string(run.exitCode)).c_str());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // game_s: the game's clocks (scaled time); stepped_s: the real time the run stepped through.
    state.counters["game_s"] = gameSeconds;
    state.counters["stepped_s"] = steppedSeconds;
    state.counters["wall_s"] = wallSeconds;
    state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["stepped_s_per_wall_s"] = wallSeconds > 0.0 ? steppedSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_MainJobLevel08)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
