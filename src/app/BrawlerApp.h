#pragma once
// The `brawler` executable: command line, data directory, and the headless run.
namespace app {

int RunBrawler(int argc, char** argv);

} // namespace app
