/*
 * Keeps posted answers in order and runs them at frame start, swapping the list out first so
 * answers can post more meanwhile.
 */
#include "platform/backend/AnswerQueue.h"

#include <utility>

namespace platform::backend {

AnswerQueue& AnswerQueue::Get() { return engine::Engine::Get().System<AnswerQueue>(); }

void AnswerQueue::Post(std::function<void()> answer) { pending_.push_back(std::move(answer)); }

void AnswerQueue::OnFrameStart() {
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (auto& answer : due) answer();
}

} // namespace platform::backend
