#pragma once
// What the in-level panels need from pieces that are not built yet: the front end's
// honor road and options canvas, and the level's music manager. The interfaces are implemented on one of the piece's components (found by a
// scene search); without one a panel skips that step, as a level without the piece does.
#include <string>

// The honor road of the front end, as the level-end screen uses it.
class IHonorRoad {
public:
    virtual ~IHonorRoad() = default;
    virtual float GetHonorValueFromScore(float score) const = 0;
    // The honor the player holds already.
    virtual int GetHonorValueFromUserData() const = 0;
    virtual int MaxHonorValue() const = 0;
    // Adds the score's honor, shows the road and clears the level's saved progress.
    virtual void AddUpScoreAndShowUI(int score) = 0;
};

// The in-level options canvas of the front end's UI references.
class IOptionsCanvas {
public:
    virtual ~IOptionsCanvas() = default;
    virtual void ToggleOptionsCanvas(bool show) = 0;
};

// The level's music manager: the background music switch of the pause screen.
class IBackgroundMusic {
public:
    virtual ~IBackgroundMusic() = default;
    virtual bool IsBackgroundMusicEnabled() const = 0;
    virtual void SetBackgroundMusicEnabled(bool enabled) = 0;
};
