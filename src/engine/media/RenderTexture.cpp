/*
 * Keeps one current target per session and records clears on it.
 */
#include "engine/media/RenderTexture.h"

#include "engine/SessionState.h"

namespace engine {

// Returns a reference, so callers switch target by assigning to it.
RenderTexture*& RenderTexture::active() {
    static SessionValue<RenderTexture*> current{nullptr};
    return current.get();
}

void RenderTexture::ClearActive(bool depth, bool colour, Color to) {
    RenderTexture* target = active();
    if (!target) return;
    ++target->clears_;
    if (depth) target->depthCleared_ = true;
    if (colour) target->clearedTo_ = to;
}

} // namespace engine
