#pragma once
// The `brawler` executable: command line, data directory, and the headless run.
namespace app {

// What a run played: the game time that passed (scaled, as the game's clocks count it)
// and the real time it stepped through (frames x step).
struct RunReport {
    double gameSeconds = 0.0;
    double steppedSeconds = 0.0;
};

// Runs the game as the command line asks; returns the exit code. `report`, when given,
// says how much game time the run played.
int RunBrawler(int argc, char** argv, RunReport* report = nullptr);

} // namespace app
