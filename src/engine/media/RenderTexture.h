#pragma once
// A render target stand-in: what a video player draws into. It keeps what it was last
// cleared to and how often, so tests can read it and a renderer can later draw it. One
// target is the active one, as on a graphics device.
#include <string>

#include "engine/Color.h"

namespace engine {

class RenderTexture {
public:
    std::string name;
    int width = 1920;
    int height = 1080;

    // The active target; null is the screen.
    static RenderTexture*& active();

    // Clears the active target (the screen when none).
    static void ClearActive(bool depth, bool colour, Color to);

    Color clearedTo() const { return clearedTo_; }
    int clears() const { return clears_; }
    bool depthCleared() const { return depthCleared_; }

private:
    Color clearedTo_ = Color::clear();
    int clears_ = 0;
    bool depthCleared_ = false;
};

} // namespace engine
