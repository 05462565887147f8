#pragma once
// Sends a request through the back-end client, or, when none is set, answers `onError` on a
// later frame as the client would have: every caller sees its answer arrive the same way.
#include <utility>

#include "platform/backend/AnswerQueue.h"
#include "platform/backend/BackendClient.h"

namespace Velqo::Framework::PlatformServices {

// False when there was no client to send through.
template <class F>
bool WithBackend(F&& send, const platform::backend::ErrorCallback& onError) {
    if (auto client = platform::backend::Client()) {
        std::forward<F>(send)(*client);
        return true;
    }
    platform::backend::AnswerQueue::Get().Post([onError] {
        if (onError) onError({"No back-end client", platform::backend::ErrorCode::ServiceUnavailable, ""});
    });
    return false;
}

} // namespace Velqo::Framework::PlatformServices
