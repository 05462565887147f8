#pragma once
// Calls game code.
//
// Single-step: runs its function once and succeeds.
// Multi-step: `f(cancel)` answers Success, Failure or Running; it is called with false
// at start and then on every clock advance while it answers Running. Stopping calls
// f(true) once and the action fails, whatever f answers.
#include <functional>

#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

enum class Result { Success, Failure, Running };

class Action final : public Node {
public:
    explicit Action(std::function<void()> singleStep) : singleStep_(std::move(singleStep)) {}
    explicit Action(std::function<Result(bool cancel)> multiStep) : multiStep_(std::move(multiStep)) {}

private:
    void DoStart() override;
    void DoStop() override;
    void Release() override;
    void Step();

    std::function<void()> singleStep_;
    std::function<Result(bool)> multiStep_;
};

} // namespace platform::bt
