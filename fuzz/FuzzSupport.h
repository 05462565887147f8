#pragma once
// What the harnesses share: a scratch directory of the process, the input as text or as a
// file, the game's types and data set up once, and the frames that deliver the back
// end's answers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// A directory of this process (under /dev/shm when there is one), emptied when first asked
// for and removed at exit.
const std::filesystem::path& Scratch();
// `sub` below the scratch directory, emptied and made afresh.
std::filesystem::path FreshDir(const std::string& sub);
std::string Text(const uint8_t* data, size_t size);
void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);

// Registers every component type the game's files name, points Resources at the source
// tree's data, and turns the log off (the harnesses look for crashes, not messages).
void SetUpGame();
// A few frames, enough for every answer the back end has queued.
void DeliverAnswers();

} // namespace fuzz
