/*
 * Plays one video at a time on a shared surface and tells analytics and the event hub how each one
 * starts and ends. A level cut-scene enters through ShowAndStart, from a trigger or the delayed
 * final one, while the intro has its own path that leaves time and sound alone. Both paths end in
 * Finish, reached when the player signals its end or the user skips. Start must have run before a
 * level cut-scene plays, since it hooks up the end signal and records the volume that Finish
 * restores.
 */
#include "campaign/CutSceneModuleHandler.h"

#include "campaign/CampaignPlatform.h"
#include "engine/Debug.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_EventHandler.h"

namespace {

// Without an installed adapter or its facade the event is dropped and playback goes on.
void LogCutScene(const std::string& name, const std::string& action) {
    if (auto platform = ICampaignPlatform::Facade()) platform->LogCutSceneBIEvent(name, action);
}

} // namespace

std::optional<engine::VideoClip> CutScenePathSO::GetCutSceneClip(const std::string& name) const {
    for (const PlatformCutScene& record : platformCutScenes)
        if (record.CutSceneName == name) return record.platformCutSceneClip.AndroidClip;
    return std::nullopt;
}

bool& CutSceneModuleHandler::isIntroClipPlayed() {
    // Static, so the flag is shared between handlers and outlives the scene that set it.
    static engine::SessionValue<bool> played{false};
    return played.get();
}

CutSceneModuleHandler::CutSceneModuleHandler() {
    RegisterMethod("SkipCutScene", [this] { SkipCutScene(); });
    RegisterMethod("PlayIntroClip", [this] { PlayIntroClip(); });
    RegisterMethod(EndCutSceneMethod, [this] { InvokeEndCutScene(); });
    RegisterMethod("ClearOutRenderTexture", [this] { ClearOutRenderTexture(); });
    RegisterMethod("StartCutScene",
                   [this](const engine::MethodArgs& a) { StartCutScene(engine::MethodArg<std::string>(a, 0)); });
}

void CutSceneModuleHandler::Awake() {
    if (!CutSceneUI || !CutScenePlayer) engine::Debug::LogError("Cut Scene Module Handler: Missing Assignment");
}

void CutSceneModuleHandler::Start() {
    if (engine::VideoPlayer* player = CutScenePlayer.get()) {
        player->Prepare();
        player->loopPointReached.AddListener(this, &CutSceneModuleHandler::CutSceneCompleted);
    }
    // Read before StartCutScene can mute the listener; taken later, it could be 0 and Finish would
    // restore silence.
    AudioVolume = engine::AudioListener::volume();
    kv_EventHandler::OnAllEnemyKilled.Add({this, &CutSceneModuleHandler::PlayEndCutScene});
    attached_ = true;
}

void CutSceneModuleHandler::Detach() {
    // OnDisable and OnDestroy both come here, and the flag makes the second call, or one before
    // Start, do nothing.
    if (!attached_) return;
    attached_ = false;
    if (engine::VideoPlayer* player = CutScenePlayer.get())
        player->loopPointReached.RemoveListener(this, &CutSceneModuleHandler::CutSceneCompleted);
    kv_EventHandler::OnAllEnemyKilled.Remove({this, &CutSceneModuleHandler::PlayEndCutScene});
}

void CutSceneModuleHandler::OnDisable() { Detach(); }
void CutSceneModuleHandler::OnDestroy() { Detach(); }

engine::Event<engine::VideoPlayer*>& CutSceneModuleHandler::VideoEnded() {
    // Without a player, callers get an event that is not raised here, so they can subscribe
    // without a null test.
    return CutScenePlayer ? CutScenePlayer->loopPointReached : noPlayer_;
}

void CutSceneModuleHandler::ClearOutRenderTexture() {
    // The active target is global state, so it is put back afterwards; otherwise later drawing
    // would go into the video's texture.
    engine::RenderTexture* previous = engine::RenderTexture::active();
    engine::RenderTexture::active() = &TextureTargetRef;
    engine::RenderTexture::ClearActive(true, true, engine::Color::clear());
    engine::RenderTexture::active() = previous;
}

// ---------------------------------------------------------------- starting

void CutSceneModuleHandler::PlayIntroClip() {
    ClearOutRenderTexture();
    if (isIntroClipPlayed()) return;
    engine::VideoPlayer* player = CutScenePlayer.get();
    if (player) player->clip = tempIntroClip;
    if (CutSceneUI) CutSceneUI->SetActive(true);
    if (!player || !tempIntroClip) return;
    // The start is logged as c_cutscene_intro, but currentCutScene becomes Intro, so Finish logs
    // the end under that second name.
    LogCutScene(IntroStartName, "start");
    currentCutScene = IntroName;
    player->Play();
    isIntroClipPlayed() = true;
    cutScenePlaying = true;
    // The menu's time and sound go on as they are under the intro.
    kv_EventHandler::eventCutSceneStarted.Invoke();
}

void CutSceneModuleHandler::StartCutScene(const std::string& name) {
    if (name.empty()) return;
    engine::VideoPlayer* player = CutScenePlayer.get();
    const std::optional<engine::VideoClip> clip = pathSO ? pathSO->GetCutSceneClip(name) : std::nullopt;
    // Tests the player, the record and the clip itself, since a record can exist with its clip
    // unset. Returning before time stops matters: with no video running, no end signal would set
    // it going again.
    if (!player || !clip || !*clip) return;
    player->clip = *clip;
    LogCutScene(name, "start");
    currentCutScene = name;
    player->Play();
    cutScenePlaying = true;
    // The game stands still and silent; the video keeps its own sound and runs on real time.
    engine::AudioListener::volume() = 0.f;
    engine::Time::SetTimeScale(0.f);
    kv_EventHandler::eventCutSceneStarted.Invoke();
}

void CutSceneModuleHandler::ShowAndStart(const std::string& name) {
    ClearOutRenderTexture();
    if (CutSceneUI) CutSceneUI->SetActive(true);
    StartCutScene(name);
}

// Delayed by one second and called by name; the constructor registers the method under the same
// constant.
void CutSceneModuleHandler::PlayEndCutScene() { Invoke(EndCutSceneMethod, FinalCutSceneDelay); }

void CutSceneModuleHandler::InvokeEndCutScene() { ShowAndStart(FinalName); }

// ---------------------------------------------------------------- ending

void CutSceneModuleHandler::Finish(const char* action) {
    // Shared by completion and skip. The callers raise their event after this returns, so
    // listeners already see cutScenePlaying false and game time running at 1, whatever scale was
    // set before.
    LogCutScene(currentCutScene, action);
    if (engine::VideoPlayer* player = CutScenePlayer.get()) player->Stop();
    if (CutSceneUI) CutSceneUI->SetActive(false);
    cutScenePlaying = false;
    engine::AudioListener::volume() = AudioVolume;
    engine::Time::SetTimeScale(1.f);
}

void CutSceneModuleHandler::CutSceneCompleted(engine::VideoPlayer*) {
    Finish("complete");
    kv_EventHandler::eventCutSceneEnded.Invoke();
}

void CutSceneModuleHandler::SkipCutScene() {
    // A skip with nothing playing would set a paused game going and start what follows twice.
    if (!cutScenePlaying) return;
    Finish("skip");
    kv_EventHandler::eventCutSceneSkipped.Invoke();
}

// ---------------------------------------------------------------- trigger

void CutSceneTrigger::ExecuteTrigger() {
    // The area's own handling comes first. The tag must equal a CutSceneName in the handler's
    // table exactly.
    AreaReachedTrigger::ExecuteTrigger();
    if (CutSceneModuleHandler* handler = cutSceneModuleHandler.get()) handler->ShowAndStart(gameObject()->tag);
}
