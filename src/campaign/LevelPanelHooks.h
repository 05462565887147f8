#pragma once
// What the brawler mode asks of the level's panels. The checkpoint bar and the in-level UI
// registry implement these on their components (found through the engine index); a level without
// them skips the step.
class ICheckpointsProgressBar {
public:
    virtual ~ICheckpointsProgressBar() = default;
    // The level was won: the bar shows every checkpoint as cleared.
    virtual void OnClearingMission() = 0;
};

class IPauseMenuState {
public:
    virtual ~IPauseMenuState() = default;
    virtual bool isPauseMenuActive() const = 0;
};
