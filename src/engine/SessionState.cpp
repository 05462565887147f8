#include "engine/SessionState.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void AddSessionReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void RunSessionResets() {
    // By index: a reset may make a session value of its own on first use.
    for (std::size_t i = 0; i < Resets().size(); ++i) Resets()[i]();
}

} // namespace engine
