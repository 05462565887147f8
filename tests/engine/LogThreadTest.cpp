// Lines logged on another thread reach the log (capture, listeners) on the main thread at
// the next frame start; a listener hears only lines logged after it was added.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace {

TEST(LogThreads, AWorkerThreadsLineIsWrittenOnTheMainThreadAtTheNextFrame) {
    engine::Engine::Reset();
    engine::Debug::loggerEnabled() = true;
    engine::Debug::ClearCapture();
    std::vector<std::pair<std::string, std::thread::id>> heardEarly, heardLate;
    const int early = engine::Debug::AddLogListener(
        [&](const engine::LogEntry& e) { heardEarly.emplace_back(e.message, std::this_thread::get_id()); });
    std::thread([] {
        engine::Debug::LogError("worker: dependency check failed");
        engine::Debug::Log("worker: done");
    }).join();
    const int late = engine::Debug::AddLogListener(
        [&](const engine::LogEntry& e) { heardLate.emplace_back(e.message, std::this_thread::get_id()); });
    EXPECT_TRUE(engine::Debug::Captured().empty());
    EXPECT_TRUE(heardEarly.empty());

    engine::Engine::Get().Step(1.f / 60.f);
    engine::Debug::Log("main: after");
    ASSERT_EQ(engine::Debug::Captured().size(), 3u);
    EXPECT_EQ(engine::Debug::Captured()[0].type, engine::LogType::Error);
    EXPECT_EQ(engine::Debug::Captured()[1].message, "worker: done");
    const auto main = std::this_thread::get_id();
    EXPECT_EQ(heardEarly, (std::vector<std::pair<std::string, std::thread::id>>{
                              {"worker: dependency check failed", main}, {"worker: done", main}, {"main: after", main}}));
    // Added after the worker's lines were logged: it hears only what came later.
    EXPECT_EQ(heardLate, (std::vector<std::pair<std::string, std::thread::id>>{{"main: after", main}}));
    engine::Debug::RemoveLogListener(early);
    engine::Debug::RemoveLogListener(late);
}

} // namespace
