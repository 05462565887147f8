#pragma once
// The boss's entrance: hidden and idle until the boss-entry event, then it appears at the
// marked entry point and walks 10 m forward while the camera director plays its cut-scene
// camera with a slow motion; once the walk has ended and the director's fade back to play
// has completed (in either order) its brain starts.
#include "ai/BossEntryHooks.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/match/InterfaceRef.h"

namespace engine {
class Animator;
class NavMeshAgent;
} // namespace engine
class CineCameraController;
class ITacticsBrain;
class kv_AIAnimation;

class CutsceneBot : public engine::Component {
public:
    static constexpr float WalkDistance = 10.f; // metres
    static constexpr float WalkSpeed = 1.5f;    // metres per second
    static constexpr float CameraDelay = 2.f;
    static constexpr float SlowMotionRegainDelay = 5.f;
    static constexpr const char* MoveBotMethod = "MoveBot";
    static constexpr const char* SetCameraAndEffectMethod = "SetCameraAndEffect";

    InterfaceRef<IMajorEntryPoint> cutsceneHandler;
    InterfaceRef<ITacticsBrain> brain;
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    engine::Ref<engine::Animator> anim;
    engine::Ref<kv_AIAnimation> aiAnim; // the locomotion driver, off while the boss is hidden
    engine::Ref<CineCameraController> cameraController;
    // Read by the brain: it shows the body only once visible and starts only once allowed.
    bool BotVisibility = false;
    bool StartBrain = false;

    CutsceneBot();
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnBossEntry();
    void MoveBot();
    void SetCameraAndEffect();
    void ResetBot();

    bool WalkEnded() const { return walkEnded_; }

private:
    engine::Routine Walk();
    // The scene's entry point and camera director, looked up again only when the scene had
    // none when this boss woke.
    IMajorEntryPoint* EntryPoint();
    CineCameraController* Director();
    void OnFadeComplete();
    void Unsubscribe();
    void StartFighting();
    bool entered_ = false;
    bool walkEnded_ = false;
    bool fadeSeen_ = false;
    engine::Ref<CineCameraController> fadeSource_; // the director whose fade we listen to
};
