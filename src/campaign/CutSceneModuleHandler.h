#pragma once
// The story's pre-rendered videos: the intro before the first level (from the main menu),
// cut-scenes when the player walks into marked places of a level, and the final one after
// the last enemy falls. A level cut-scene freezes game time and mutes the game's sound
// while it plays; the player may skip it. Start, completion and skip go to analytics and
// are announced on the kit event hub.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/AreaReachedTrigger.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoPlayer.h"
#include "framework/lobby/kv_LobbyUI.h"

struct PlatformCutSceneClip {
    engine::VideoClip AndroidClip;
    engine::VideoClip iOSClip;
};

struct PlatformCutScene {
    std::string CutSceneName;
    PlatformCutSceneClip platformCutSceneClip;
};

// The table of cut-scene clips (designer data).
struct CutScenePathSO {
    std::vector<PlatformCutScene> platformCutScenes;

    // The Android clip of the first record of that name; none when no record has it.
    std::optional<engine::VideoClip> GetCutSceneClip(const std::string& name) const;
};

class CutSceneModuleHandler : public engine::Component, public IIntroClipPlayer {
public:
    static constexpr const char* IntroName = "Intro";
    static constexpr const char* IntroStartName = "c_cutscene_intro";
    static constexpr const char* FinalName = "CS4";
    static constexpr const char* EndCutSceneMethod = "InvokeEndCutScene";
    static constexpr float FinalCutSceneDelay = 1.f;

    engine::Ref<engine::GameObject> CutSceneUI; // the video surface and the skip button
    engine::Ref<engine::VideoPlayer> CutScenePlayer;
    std::shared_ptr<CutScenePathSO> pathSO;
    engine::VideoClip tempIntroClip;
    engine::RenderTexture TextureTargetRef;
    float AudioVolume = 1.f; // the game's listener volume when the handler started
    bool cutScenePlaying = false;
    std::string currentCutScene;

    // The intro has been played in this run of the game.
    static bool& isIntroClipPlayed();

    CutSceneModuleHandler();
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsCutScenePlaying() const { return cutScenePlaying; }

    // IIntroClipPlayer
    bool IsIntroClipPlayed() const override { return isIntroClipPlayed(); }
    void PlayIntroClip() override;
    engine::Event<engine::VideoPlayer*>& VideoEnded() override;

    void StartCutScene(const std::string& name);
    void SkipCutScene();
    void CutSceneCompleted(engine::VideoPlayer* player);
    void PlayEndCutScene();
    void InvokeEndCutScene();
    void ClearOutRenderTexture();
    // Clears the surface, shows it and starts the named cut-scene.
    void ShowAndStart(const std::string& name);

private:
    // Back to play after the end or a skip.
    void Finish(const char* action);
    void Detach();

    bool attached_ = false;
    engine::Event<engine::VideoPlayer*> noPlayer_; // what VideoEnded gives without a player
};

// A place whose reaching starts a cut-scene: the trigger object's tag names it.
class CutSceneTrigger : public AreaReachedTrigger {
public:
    engine::Ref<CutSceneModuleHandler> cutSceneModuleHandler;

    void ExecuteTrigger() override;
};
