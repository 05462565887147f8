#pragma once
// Plays a campaign level the way a player does: fingers on the HUD's stick and buttons,
// nothing else. It reads the screen's state (where the player, the enemies, the objective
// marker, the lit camp-fires and the weapons lying about are) and decides what to press;
// damage, kills and progress happen only through the game's own reactions to that input.
// It also reports the level's milestones as they happen.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/StructureCache.h"
#include "engine/input/Input.h"
#include "engine/ui/UiDriver.h"
#include "campaign/TutorialHandler.h"

class kv_PlayerHealthManager;

namespace app {

class LevelAutopilot {
public:
    using Say = std::function<void(const std::string&)>;

    LevelAutopilot(uint64_t seed, Say say);
    ~LevelAutopilot();

    // Installs the input source and subscribes to the level's events.
    void Begin();
    // Looks at the screen after a frame and presses what the next one needs.
    void Step();
    // True once the level-end screen has been reported.
    bool Finished() const { return finished_; }
    // The level is the training level with its script running.
    bool IsTutorial() const { return isTutorial_; }
    // Taps the level-end screen's continue button; true once it took the tap.
    bool ContinueToMenu();
    // After the level end: on to the honor road, through each reward screen it opens, and
    // on from the road once its continue button shows; true once that took the tap.
    bool PlayHonorRoad();

    // The stick finger's next position: none (lifted) or a screen point.
    bool stickHeld = false;
    glm::vec2 stickAt{0.f};
    glm::vec2 stickCentre{0.f};

private:
    class Listener;
    friend class Listener;

    void OnCampCleared(int campId);
    void OnCheckpointCleared(int checkpointId);
    void OnDeath();
    void OnSpawn();
    void OnBossEntry();
    void OnLevelComplete(bool shown);
    void ReportLevelEnd();
    // The honor the road gained and the rewards it collected (or could not).
    void ReportHonorRoad();
    // The music's state (exploring, combat, boss) when what channel 0 plays changes it.
    void ReportMusic();

    // Walks toward a world point; `walk` keeps the stick short of a run.
    void MoveToward(const glm::vec3& from, const glm::vec3& to, bool walk);
    void StopMoving() { stickHeld = false; }
    bool Tap(const std::string& path);
    // The path of a HUD control the touch hub knows; "" when the level has none.
    std::string ControlPath(const engine::Component* control) const;
    // Plays the step the tutorial holds the game for; true while one holds it.
    bool PlayTutorialStep();
    void ReportTutorial();
    // Watches the level's first cut-scene and skips the others; true while one plays.
    bool HandleCutScene();
    // Where the tutorial sends the player; false when it sends nowhere.
    bool TutorialMarker(glm::vec3& at) const;
    bool TutorialWaits() const;

    engine::UiDriver ui_;
    // The player's health, looked for again when the player or the scene's structure changes.
    engine::StructureCache<kv_PlayerHealthManager> health_;
    std::mt19937_64 rng_;
    Say say_;
    engine::GameObject* listenerObject_ = nullptr;
    bool finished_ = false;
    bool levelEnded_ = false;
    bool blocking_ = false;
    // Game-time clock of the decisions, so they do not depend on the frame step.
    float now_ = 0.f;
    float endAt_ = 0.f;
    float nextAttack_ = 0.f;
    float nextSkill_ = 0.f;
    float nextSwitch_ = 0.f;
    float blockUntil_ = 0.f;
    float nextBlock_ = 0.f;
    float nextRestTap_ = 0.f;
    // Progress of a held stick, to notice when it moves nothing.
    glm::vec3 progressFrom_{0.f};
    float progressAt_ = 0.f;
    float lastRelease_ = -100.f;
    float sidestepUntil_ = 0.f;
    float sidestepSign_ = 1.f;
    int deaths_ = 0;
    std::string musicState_;
    bool dead_ = false;
    bool alive_ = false;
    // the training level
    engine::Ref<TutorialHandler> tutorial_;
    bool isTutorial_ = false;
    int tutorialStepSeen_ = -1;
    float tutorialTapAt_ = -1.f; // real time of the next tap on what the overlay points at
    // cut-scenes
    int cutScenesSeen_ = 0;
    float cutSceneSince_ = -1.f; // real time the playing one started
    bool continued_ = false;
    // the honor road
    bool roadSeen_ = false;
    bool roadContinued_ = false;
    std::string honorAtStart_;
    std::vector<bool> tickedAtStart_;
};

} // namespace app
