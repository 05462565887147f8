#pragma once
// The training level's script: an ordered list of steps shown through the tutorial
// overlay. An input step holds the game paused until the player uses its control; the
// script moves on when the player performs the input, reaches a marked place, kills the
// training targets (the roster's tutorial hook), or finishes resting; the last step done,
// completion is stored so that the main menu starts the campaign level afterwards.
// Floating area markers show the player where to go.
#include <functional>
#include <string>
#include <vector>

#include "ai/EnemyHooks.h"
#include "campaign/TutorialUIManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/animation/Animator.h"
#include "engine/ui/RectTransform.h"

class AreaReachedTrigger;
class CineCameraController;

enum class TutorialType { TimerBased = 0, InputBased = 1, EventBased = 2 };

// One step (designer data in the handler's list).
struct Tutorial {
    std::string Name; // reported to analytics when the step is completed
    int ID = 0;       // the overlay's special looks
    std::string TutorialDescription;
    TutorialType tutorialType = TutorialType::TimerBased;
    float Timer_ = 0.f; // timer steps: seconds until the step completes by itself (0 or less: never)
    engine::Ref<engine::GameObject> InputObject; // input steps: the HUD control to use
    bool IsComplete = false;
};

// A walk target: a pointer bobbing over it, and a volume that tells OnTriggerEvent (once)
// when the player walks in, then hides the marker.
class AreaMarker : public engine::Component {
public:
    engine::Ref<engine::Transform> Pointer;          // a 3D arrow
    engine::Ref<engine::RectTransform> Pointer_Canvas; // a screen-space pointer
    bool IsPointerInCanvas = false;
    float AnimationAmplitude = 0.25f;
    float AnimationSpeed = 3.f;
    std::function<void()> OnTriggerEvent;
    float timer = 0.f;
    float position_x = 0.f, position_y = 0.f;

    static constexpr float MaxTurnPerFrame = 0.1f; // radians

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    float pointerRest_ = 0.f; // the pointer's height before it bobs
    bool restKnown_ = false;
};

class TutorialHandler : public engine::Component, public ITutorialKillSteps {
public:
    static constexpr const char* TutorialCompleteKey = "TutorialComplete_FTUE";
    static constexpr const char* TutorialId = "tut_01";
    static constexpr const char* LevelName = "Zerazo";
    static constexpr int TrainingCampId = 1;
    static constexpr int LastCampId = 2;

    // The steps the script knows by index.
    static constexpr int ReachFirstMarkerStep = 0;
    static constexpr int TrainingKillStep = 2;
    static constexpr int CampFireStep = 3;
    static constexpr int RestStep = 4;
    static constexpr int WeaponStep = 5;
    static constexpr int WeaponPickupStep = 6;
    static constexpr int WeaponHoldStep = 8;
    static constexpr int WeaponReleaseStep = 9;
    // area markers
    static constexpr int FirstWalkMarker = 0, SecondWalkMarker = 1, CampFireMarker = 2, WeaponMarker = 3;

    // Play the tutorial level as a tutorial although it was completed once.
    static inline bool ForceTutorial = false;
    // A step holds the game paused while it waits for the player.
    static inline bool GamePaused = false;
    // The preference "TutorialComplete_FTUE" is 1.
    static bool IsTutorialComplete();

    engine::Ref<TutorialUIManager> TutorialUI;
    std::vector<Tutorial> Tutorials;
    std::vector<engine::Ref<engine::GameObject>> AreaMarkers; // each with an AreaMarker
    engine::Ref<engine::GameObject> Weapon_Axe;
    engine::Ref<engine::Animator> GateAnim;
    engine::Ref<engine::GameObject> RestingStone;
    int index_ = -1;
    engine::Ref<CineCameraController> cineCameraControl;
    engine::Ref<engine::GameObject> ObjectiveMarker_;
    float maxSpeed_x = 0.f, maxSpeed_y = 0.f;
    engine::Ref<AreaReachedTrigger> restingTrigger; // the resting spot's pointer
    std::function<void()> OnStartRestingTutorial;

    TutorialHandler();
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    int Index() const { return index_; }

    void ShowNextTutorial();
    // index := step - 1, then the next step
    void ShowTutorial(int step) override;
    void PrepareCampRestingTutorial() override;
    // HUD hidden and the camera held in its cut-scene state; and back.
    void ShowTarget();
    void ResetCamera();

    // ITutorialKillSteps
    int CurrentStepIndex() const override { return index_; }
    int TutorialStepCount() const override { return static_cast<int>(Tutorials.size()); }

private:
    void InvokeInit();
    void InitializeTutorial();
    void OnTutorialTaskComplete();
    void OnTutorialComplete();
    void ShowNextMarker();
    void GuideToRestingStone();
    void OnCutSceneComplete();
    void StartRestingTutorial();
    void OnRestingComplete();
    void PrepareWeaponTutorial();
    void WeaponPickUpTutorial();
    void DisableRestingInput();
    void ShowLastTutorial();
    engine::Routine SetupRestingTutorial();

    void PauseForStep(bool pause);
    // Shows the marker and calls `reached` when the player walks into it.
    void ShowMarker(int marker, std::function<void()> reached);
    void StopListening(int marker);
    AreaMarker* Marker(int marker) const;
    bool CampEmpty(int campId) const;

    bool listening_ = false;
    bool listeningToFade_ = false;
    bool listeningToResting_ = false;
};
