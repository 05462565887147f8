// What one level, run or test leaves behind goes with the engine: installed hooks, the
// behaviour trees' shared clock and blackboards, and the seams already reported.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/Seams.h"
#include "platform/behaviour_tree/Blackboard.h"
#include "platform/behaviour_tree/Clock.h"

namespace {

// Nothing in this test binds this interface, so its seam stays unbound in both sessions.
class IRarelyBound {
public:
    virtual ~IRarelyBound() = default;
};

TEST(SessionState, HooksClockAndBlackboardsStartOverWithTheEngine) {
    engine::Engine::Reset();
    MatchHooks::IsTutorialComplete() = [] { return false; };
    MatchHooks::GameText() = [](const std::string&) { return std::string("text"); };
    auto& clock = platform::bt::Clock::Shared();
    // A five second timer advanced by one second is still pending, so both the timer count and the
    // elapsed time have something to lose in the reset.
    clock.AddTimer(&clock, 5.f, [] {});
    clock.Advance(1.f);
    platform::bt::Blackboard::Shared("enemies")->Set("alert", true);

    engine::Engine::Reset();
    EXPECT_TRUE(MatchHooks::IsTutorialComplete()()) << "back to the answer of a game without a tutorial";
    EXPECT_EQ(MatchHooks::GameText()("Key"), "Key");
    // The reference taken before the reset is used again here, so the shared clock has to be
    // emptied in place, not replaced.
    EXPECT_EQ(clock.NumTimers(), 0u);
    EXPECT_EQ(clock.ElapsedTime(), 0.0);
    EXPECT_FALSE(platform::bt::Blackboard::Shared("enemies")->IsSet("alert"));
}

TEST(SessionState, AnUnboundSeamIsLoggedOncePerSession) {
    // Declared once, outside the loop: the declaration must outlast a reset while the record of
    // what was already logged must not.
    Seams::DeclareInterface<IRarelyBound>("IRarelyBound", {Seams::Where::Level}, "a test piece");
    for (int session = 0; session < 2; ++session) {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        Seams::LogUnbound(Seams::Where::Level);
        // The second call in the same session must add no line, so the count stays at 1.
        Seams::LogUnbound(Seams::Where::Level);
        int lines = 0;
        // Other seams may be logged too, so only warnings that start with this seam's name are
        // counted.
        for (const auto& e : engine::Debug::Captured())
            if (e.message.starts_with("Unbound seam IRarelyBound: ") && e.type == engine::LogType::Warning) ++lines;
        EXPECT_EQ(lines, 1) << "session " << session;
    }
    engine::Engine::Reset();
}

} // namespace
