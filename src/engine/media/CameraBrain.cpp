/*
 * Selects one virtual camera among those registered with MediaSystem, takes its pose, adds the
 * shakes and writes the sum to this object's transform. The choice and the cut log are settled
 * before the pose is touched, so both stay current even when no camera is left.
 */
#include "engine/media/CameraBrain.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/media/ImpulseSource.h"
#include "engine/media/MediaSystem.h"

namespace engine {

void CameraBrain::OnEnable() { MediaSystem::Get().Add(this); }
void CameraBrain::OnDisable() { MediaSystem::Get().Remove(this); }

void CameraBrain::UpdateBrain() {
    auto& media = MediaSystem::Get();
    VirtualCameraBase* best = nullptr;
    for (VirtualCameraBase* cam : media.Live<VirtualCameraBase>()) {
        if (!cam->isActiveAndEnabled() || cam->IsManaged()) continue;
        if (!best || cam->Priority > best->Priority ||
            (cam->Priority == best->Priority && cam->activationOrder() > best->activationOrder()))
            best = cam;
    }
    active_ = Ref<VirtualCameraBase>(best);
    const VirtualCameraBase* live = best ? best->LiveCamera() : nullptr;
    // The live camera can change while active_ stays the same, so cuts are judged on the supplier
    // of the pose.
    if (live != live_.get()) {
        live_ = Ref<VirtualCameraBase>(const_cast<VirtualCameraBase*>(live));
        cuts_.push_back(Cut{Time::time(), live ? live->gameObject()->name : ""});
    }
    // Without a camera the object keeps its last pose.
    if (!best) return;
    output_ = best->State();
    const float now = Time::time();
    // output_ was just reset from State(), so shakes do not pile up over frames.
    for (ImpulseSource* source : media.Live<ImpulseSource>()) output_.position += source->SignalAt(now);
    transform()->SetPositionAndRotation(output_.position, output_.rotation);
}

} // namespace engine
