/*
 * Movement stored by Feed is smoothed and clamped in OnUpdate and written to the animator; the
 * squared speed then goes on to ProgressStepCycle, which decides when PlayFootStepAudio sounds a
 * step. The smoothed values are also the next frame's starting point, so a clamp or reset carries
 * over into later frames. Weapon changes, reloads, rests and hits bypass that path: they arrive as
 * events or direct calls and set parameters or play states at once. Without an animator the values
 * are still computed, but nothing is shown and the step cycle stands still.
 */
#include "player/kv_PlayerAnimations.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkView.h"
#include "player/kv_ShooterParts.h"

// The table is indexed by the enum's value, so its order must follow AnimStateEnum exactly. A
// value outside the table gives "None" instead of reading past the end.
const char* AnimStateName(AnimStateEnum state) {
    static constexpr const char* names[] = {
        "Tap_Attack",     "TapHold_Attack1",        "TapHold_Attack2",        "Skill1_Attack1",        "Skill1_Attack2",
        "Skill1_Attack3", "Skill2_Attack1",         "Skill2_Attack2",         "Skill2_Attack3",        "Skill2_Attack4",
        "Tap_Attack_Weapon", "TapHold_Attack1_Weapon", "TapHold_Attack2_Weapon", "Skill1_Attack1_Weapon",
        "Skill1_Attack2_Weapon", "Skill1_Attack3_Weapon", "Skill2_Attack1_Weapon", "Skill2_Attack2_Weapon",
        "Skill2_Attack3_Weapon", "Skill2_Attack4_Weapon", "None"};
    const int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "None";
}

kv_PlayerAnimations::kv_PlayerAnimations() {
    // SetNetworkWeapon schedules this by name through Invoke, so the string must match the one
    // used there.
    RegisterMethod("ResetHandsIK", [this] { ResetHandsIK(); });
}

void kv_PlayerAnimations::Awake() {
    kv_UpdatableBehaviour::Awake();
    PlayerRoot = engine::Ref<engine::Transform>(transform()->root());
    const kv_GameData* data = kv_GameData::Instance();
    useFootSteps = data && data->CalculateNetworkFootSteps;
    fpc = engine::Ref<kv_FirstPersonController>(gameObject()->GetComponentInParent<kv_FirstPersonController>());
    if (useFootSteps) {
        m_StepInterval = 1.9f;
        m_RunStepInterval = 8.f;
        StepSource = engine::Ref<engine::AudioSource>(gameObject()->AddComponent<engine::AudioSource>());
        StepSource->spatialBlend = 1.f; // fully three-dimensional; the stand-in has no distance roll-off
        StepSource->volume = FootStepVolume;
        StepSource->playOnAwake = false;
    }
}

bool kv_PlayerAnimations::IsLocalCharacter() const {
    // The network view is looked up on the root, not on this body object. A character without one
    // counts as local.
    const auto* view = transform()->root()->gameObject()->GetComponent<platform::NetworkView>();
    return !view || view->IsMine();
}

void kv_PlayerAnimations::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    kv_AnimatorReloadEvent::OnTPReload.Add({this, &kv_PlayerAnimations::OnTPReload});
    // The answer is kept so that OnDisable removes just what was added here, even if ownership has
    // changed in between.
    subscribedToWeapons_ = IsLocalCharacter();
    if (subscribedToWeapons_) kv_EventHandler::OnChangeWeapon.Add({this, &kv_PlayerAnimations::OnChangeWeapon});
    RestingEvents::OnRestingStarted.Add({this, &kv_PlayerAnimations::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Add({this, &kv_PlayerAnimations::OnRestingCompleted});
}

void kv_PlayerAnimations::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    kv_AnimatorReloadEvent::OnTPReload.Remove({this, &kv_PlayerAnimations::OnTPReload});
    if (subscribedToWeapons_) kv_EventHandler::OnChangeWeapon.Remove({this, &kv_PlayerAnimations::OnChangeWeapon});
    subscribedToWeapons_ = false;
    RestingEvents::OnRestingStarted.Remove({this, &kv_PlayerAnimations::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_PlayerAnimations::OnRestingCompleted});
}

void kv_PlayerAnimations::Feed(const kv_FirstPersonController& controller, PlayerFPState fpState) {
    BodyState = controller.currentState;
    grounded = controller.isGrounded();
    velocity = controller.Velocity;
    FPState = fpState;
}

// ---------------------------------------------------------------- frame

void kv_PlayerAnimations::OnUpdate() {
    if (!m_Update) return;
    const float dt = engine::Time::deltaTime();
    // The share of the remaining gap closed this frame: at 2.5 and a 0.02 s frame it is 0.05. The
    // clamp in `lerp` makes a frame longer than 0.4 s land on the target instead of overshooting
    // it.
    const float k = lerpValueSpeed * dt;
    auto lerp = [k](float a, float b) { return a + (b - a) * std::clamp(k, 0.f, 1.f); };

    localVelocity = PlayerRoot ? PlayerRoot->InverseTransformDirection(velocity) : velocity;
    localVelocity.y = 0.f;
    vertical = lerp(vertical, localVelocity.z);
    horizontal = lerp(horizontal, localVelocity.x);
    // Running keeps the forward value in 0.5 to 1 and the other states keep it at 0.5 or below. A
    // smoothed 0.3 therefore jumps to 0.5 on the first running frame, and sideways motion is
    // dropped.
    if (BodyState == PlayerState::Running) {
        vertical = std::clamp(vertical, 0.5f, 1.f);
        horizontal = 0.f;
    } else {
        vertical = std::clamp(vertical, -1.f, 0.5f);
    }
    TurnLerp = lerp(TurnLerp, engine::Input::GetAxis("Mouse X"));
    movementSpeed = glm::dot(velocity, velocity);
    const glm::vec2 axes(engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical"));
    moveSpeed = glm::dot(axes, axes);

    engine::Animator* animator = m_animator.get();
    if (!animator) return;
    horizontal = std::clamp(horizontal, -1.f, 1.f);
    vertical = std::clamp(vertical, -1.f, 1.f);
    // Slide moves are started once per change of state. The null check above returns before
    // lastBodyState is updated, so a change that happens without an animator is still handled when
    // one is set.
    if (BodyState != lastBodyState) {
        if (lastBodyState == PlayerState::Sliding) animator->CrossFadeInFixedTime("Move", 0.2f, 0);
        if (BodyState == PlayerState::Sliding) animator->Play("Slide", 0, 0.f);
        lastBodyState = BodyState;
    }
    // This comes after the smoothing so that it overrides it: a character that cannot be
    // controlled shows no movement, and blending starts again from zero when control returns.
    if (fpc && !fpc->isControllable) {
        vertical = horizontal = movementSpeed = TurnLerp = moveSpeed = 0.f;
        grounded = true;
    }
    animator->SetInteger(bodyStateKey_, static_cast<int>(BodyState));
    animator->SetFloat(verticalKey_, vertical);
    animator->SetFloat(horizontalKey_, horizontal);
    animator->SetFloat(speedKey_, movementSpeed);
    animator->SetFloat(turnKey_, TurnLerp);
    animator->SetBool(isGroundKey_, grounded);
    animator->SetFloat(moveSpeedKey_, moveSpeed);
    // FireAiming is sent as 1; the other states are sent as their own enum value.
    animator->SetInteger(upperStateKey_, FPState == PlayerFPState::FireAiming ? 1 : static_cast<int>(FPState));
    if (useFootSteps) ProgressStepCycle(movementSpeed);
}

// ---------------------------------------------------------------- footsteps

void kv_PlayerAnimations::ProgressStepCycle(float speed) {
    // Below one unit per second the cycle rests. Walking at 2 adds 2 + 4 * 0.33 = 3.32 per second,
    // so an interval of 1.9 gives a step about every 0.57 s; `speed` is already squared.
    if (glm::dot(velocity, velocity) > 1.f) {
        const float f = BodyState == PlayerState::Walking ? 0.33f : 0.38f;
        m_StepCycle += (glm::length(velocity) + speed * f) * engine::Time::deltaTime();
    }
    if (m_StepCycle <= m_NextStep) return;
    // The next mark is counted from the present cycle, not from the old mark, so a long frame
    // causes one step and not a burst.
    m_NextStep = m_StepCycle + (BodyState == PlayerState::Running ? m_RunStepInterval : m_StepInterval);
    PlayFootStepAudio();
}

void kv_PlayerAnimations::PlayFootStepAudio() {
    if (BodyState == PlayerState::Sliding) return;
    // A climber has no ground contact yet still makes steps, taken from the metal list without a
    // ray.
    const bool climbing = BodyState == PlayerState::Climbing;
    if (!grounded && !climbing) return;
    if (!StepSource) return;
    // The flag is set only once a library is there, so one assigned later is still picked up.
    if (!clipsTaken_ && FootStepLibrary) {
        footstepSounds_ = FootStepLibrary->m_FootstepSounds;
        waterStepSounds_ = FootStepLibrary->WatertepSounds;
        metalStepSounds_ = FootStepLibrary->MetalStepSounds;
        clipsTaken_ = true;
    }
    std::vector<engine::AudioClip>* clips = &footstepSounds_;
    if (climbing) {
        clips = &metalStepSounds_;
    } else {
        // The nearest ground below that is not the character itself.
        const engine::Transform* root = transform()->root();
        for (const engine::RaycastHit& hit :
             engine::Physics::RaycastAll(transform()->position(), glm::vec3(0.f, -1.f, 0.f), FootRayLength)) {
            const engine::Transform* t = hit.transform();
            if (!t || t->root() == root) continue;
            footRay = hit;
            const engine::GameObject* ground = t->gameObject();
            if (ground->CompareTag("Water")) clips = &waterStepSounds_;
            else if (ground->CompareTag("Metal")) clips = &metalStepSounds_;
            break;
        }
    }
    // The pick skips clip 0, the one played last; a list that short has nothing to alternate with.
    if (clips->size() < 2) return;
    // With clips A, B, C and n = 2, C plays and the list becomes C, B, A; the next pick is then
    // between B and A.
    const int n = engine::Random::Range(1, static_cast<int>(clips->size()));
    StepSource->PlayOneShot((*clips)[n]);
    std::swap((*clips)[n], (*clips)[0]);
}

// ---------------------------------------------------------------- operations

void kv_PlayerAnimations::SetNetworkWeapon(GunType weaponType, INetworkGunView* networkGun) {
    cacheWeaponType = weaponType;
    CurrentNetworkGun = networkGun;
    if (m_animator) m_animator->SetInteger("GunType", static_cast<int>(weaponType));
    if (!networkGun || !networkGun->HasLocalWeapon()) reloadSpeed = 1.f;
    stopHandsIK = true;
    // A reset still pending from an earlier change would end the new pause too soon, so it is
    // cancelled first.
    CancelInvoke("ResetHandsIK");
    Invoke("ResetHandsIK", HandsIKPause);
}

void kv_PlayerAnimations::OnTPReload(bool entering, engine::Animator* animator, const engine::AnimatorStateInfo& state) {
    // Reloads of other characters' animators can reach this handler too, so only its own is let
    // through.
    if (!m_animator || animator != m_animator.get()) return;
    INetworkGunView* view = CurrentNetworkGun.get();
    if (!view || !view->HasLocalWeapon()) return;
    // Entering a 3 s state with a 2 s reload gives 3 / 2 - 0.1 = 1.4; leaving sets the speed back
    // to 1.
    const float reloadTime = view->LocalReloadTime();
    // A weapon without a reload time plays the state at its own speed.
    reloadSpeed = entering && reloadTime > 0.f ? state.length / reloadTime - 0.1f : 1.f;
    m_animator->SetFloat("ReloadSpeed", reloadSpeed);
}

void kv_PlayerAnimations::OnChangeWeapon(int GunID) {
    const kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* info = data ? data->GetWeapon(GunID) : nullptr;
    // Passing no gun view clears the previous one, and OnTPReload ignores reloads until a view is
    // set again. An unknown id changes nothing.
    if (info) SetNetworkWeapon(info->Type, nullptr);
}

void kv_PlayerAnimations::OnWeaponBlock(bool isBlock) {
    isWeaponsBlocked = isBlock;
    // cacheWeaponType is left alone while blocked, so unblocking brings back the weapon's own
    // value.
    if (m_animator) m_animator->SetInteger("GunType", isBlock ? -1 : static_cast<int>(cacheWeaponType));
}

void kv_PlayerAnimations::OnRestingStarted() {
    if (!m_animator) {
        engine::Debug::LogError("Animator is null");
        return;
    }
    // The trigger fires once, while the flag stays set until OnRestingCompleted clears it.
    m_animator->SetTrigger("StartRest");
    m_animator->SetBool("Resting", true);
}

void kv_PlayerAnimations::OnRestingCompleted() {
    if (!m_animator) {
        engine::Debug::LogError("Animator is null");
        return;
    }
    m_animator->SetBool("Resting", false);
}

void kv_PlayerAnimations::OnGetHit() {
    if (!m_animator) return;
    // Starting at time 0 makes a second hit restart the reaction, even when the same side is
    // drawn.
    m_animator->Play(engine::Random::Range(0, 2) == 0 ? "Right Hit" : "Left Hit", 2, 0.f);
}

void kv_PlayerAnimations::HitPlayer() {
    // Flipped before use, so hits alternate, beginning with 1; the flip happens even without an
    // animator.
    HitType = !HitType;
    if (!m_animator) return;
    m_animator->SetInteger("HitType", HitType ? 1 : 0);
    m_animator->SetTrigger("Hit");
}

void kv_PlayerAnimations::PlayFireAnimation(GunType typ) {
    if (!m_animator) return;
    // Starting from time 0 lets quick shots restart the animation. Other gun types have no state
    // here and play nothing.
    switch (typ) {
    case GunType::Machinegun: m_animator->Play("RifleFire", 1, 0.f); break;
    case GunType::Pistol: m_animator->Play("PistolFire", 1, 0.f); break;
    case GunType::Launcher: m_animator->Play("LauncherFire", 1, 0.f); break;
    default: break;
    }
}

void kv_PlayerAnimations::PlayMeeleAnimation(int combo) {
    // Combos count from 1 while the enum counts from 0: combo 1 triggers Tap_Attack and combo 11
    // Tap_Attack_Weapon.
    if (!m_animator || combo < 1 || combo > 11) return;
    m_animator->SetTrigger(AnimStateName(static_cast<AnimStateEnum>(combo - 1)));
}
