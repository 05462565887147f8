#pragma once
// What the in-level panels ask of the front end's honor road and options canvas. Each is
// implemented on one of that piece's components (found through the engine's index); without
// one a panel skips that step.
#include <string>

// The honor road of the front end, as the level-end screen uses it.
class IHonorRoad {
public:
    virtual ~IHonorRoad() = default;
    virtual float GetHonorValueFromScore(float score) const = 0;
    // The honor the player holds already.
    virtual float GetHonorValueFromUserData() const = 0;
    virtual float MaxHonorValue() const = 0;
    // Adds the score's honor, shows the road and clears the level's saved progress.
    virtual void AddUpScoreAndShowUI(float score) = 0;
};

// The in-level options canvas of the front end's UI references.
class IOptionsCanvas {
public:
    virtual ~IOptionsCanvas() = default;
    virtual void ToggleOptionsCanvas(bool show) = 0;
};
