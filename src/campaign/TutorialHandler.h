#pragma once
// The tutorial flow's static switches, set from the pause screen and the tutorial's steps.
// The flow itself comes with the tutorial level; until then nothing else reads them.
class TutorialHandler {
public:
    // Play the tutorial level as a tutorial even though it was completed once.
    static inline bool ForceTutorial = false;
    // A tutorial step holds the game paused while it waits for the player.
    static inline bool GamePaused = false;
};
