/*
 * Steps the registered media components in a fixed order, in one pass for playback and one for the
 * camera rig.
 */
#include "engine/media/MediaSystem.h"

#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "engine/media/CameraBrain.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/TargetGroup.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/VirtualCamera.h"

namespace engine {

MediaSystem& MediaSystem::Get() { return Engine::Get().System<MediaSystem>(); }

void MediaSystem::OnUpdate(float dt) {
    const float realDt = Time::unscaledDeltaTime();
    // Audio and particles only move their own clocks; a video's end runs outside code.
    ForEachLive<AudioSource>([dt](AudioSource& a) { a.Advance(dt); });
    // Live returns a separate list, so handlers run by a video may enable or disable players
    // without upsetting this loop.
    for (VideoPlayer* v : Live<VideoPlayer>()) v->Advance(realDt);
    ForEachLive<ParticleSystem>([dt](ParticleSystem& p) { p.Advance(dt); });
}

// Groups move before the cameras that may look at them, and brains go last to read this frame's
// poses.
void MediaSystem::OnLateUpdate(float dt) {
    for (TargetGroup* g : Live<TargetGroup>()) g->DoUpdate();
    for (VirtualCameraBase* c : Live<VirtualCameraBase>()) c->UpdateCamera(dt);
    for (CameraBrain* b : Live<CameraBrain>()) b->UpdateBrain();
}

} // namespace engine
