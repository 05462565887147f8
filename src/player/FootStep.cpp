#include "player/FootStep.h"

#include "combat/FighterRoles.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "framework/match/InterfaceRef.h"
#include "player/PlayerHooks.h"

FootStep::FootStep() {
    RegisterMethod(FootSteppedEvent, [this] { OnFootStepped(); });
    // Step sounds are the animation driver's; the clips' event stays answered.
    RegisterMethod(PlayAudioEvent, [](const engine::MethodArgs&) {});
}

void FootStep::Awake() {
    // An enemy's body sits under its agent.
    isbot = gameObject()->GetComponentInParent<Velqo::Framework::Combat::ICombatAgent>() != nullptr;
    if (isbot) return;
    cc = transform()->root()->gameObject()->GetComponentInChildren<engine::CharacterController>(true);
    if (!cc) engine::Debug::Log("controller Not found");
}

void FootStep::OnFootStepped() {
    if (isbot) return;
    if (auto* director = FindImplementation<ICameraDirector>()) director->Shake(CameraShakeKind::SprintingFootStep);
}
