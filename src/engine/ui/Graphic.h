#pragma once
// Drawn widgets: the base Graphic (colour, raycast target, cross-fades) with Image and
// Text. Only graphics are hit by pointers; a widget without one is reached through
// the graphics below it (a button's image, a label).
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Tints towards `target` (multiplying `color`) over `duration` seconds of game time, or
    // real time with ignoreTimeScale; a duration of 0 or less applies at once.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The cross-fade tint (white unless faded).
    Color canvasRendererColor() const { return tint_; }
    // What a renderer would draw: colour x tint, alpha also x the canvas groups above.
    Color drawnColor() const;

    // Register with the pointer router while enabled; a derived graphic calls these.
    void OnEnable() override;
    void OnDisable() override;

    // Advances a running cross-fade (the UI system, every frame).
    void AdvanceFade(float scaledDt, float unscaledDt);

private:
    struct Fade {
        Color from, to;
        float duration = 0.f, elapsed = 0.f;
        bool ignoreTimeScale = false, useAlpha = true, useRGB = true;
        bool running = false;
    };
    void StartFade(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    Color tint_ = Color::white();
    Fade fade_;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public Graphic {
public:
    std::string sprite; // sprite asset name; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    float fillAmount = 1.f; // 0..1, the drawn part of a filled image
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

} // namespace engine
