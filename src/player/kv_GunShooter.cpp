// The kit gun's shooter side: the parts the weapons manager and the match flow reach.
#include <algorithm>
#include <memory>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "framework/match/kv_EventHandler.h"
#include "player/PlayerHooks.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_TouchHelper.h"
#include "player/kv_UCrosshair.h"

namespace {
// A gun with no manager above it counts as not started, which makes OnFire do nothing.
bool GameStarted(const kv_Gun& gun) {
    const kv_GunManager* manager = gun.gameObject()->GetComponentInParent<kv_GunManager>();
    return manager && manager->isGameStarted;
}
} // namespace

kv_Gun::kv_Gun() {
    // Invoke finds these by name, so they are registered before any draw, stroke or reload can be
    // scheduled.
    RegisterMethod(KnifeResetMethod, [this] { ResetKnifeStroke(); });
    RegisterMethod(DrawDoneMethod, [this] { OnDrawDone(); });
    RegisterMethod(ReloadMethod, [this] { Reload(); });
}

// The comparison is strict: with a FireRate of 0.5 and nextFireTime at 10.0, this turns true only
// after 10.5.
bool kv_Gun::FireRatePassed() const { return engine::Time::time() - nextFireTime > Info.FireRate; }

void kv_Gun::PlayClip(const engine::AudioClip& clip) {
    if (Source && clip) Source->PlayOneShot(clip);
}

float kv_Gun::PlayAnimation(const char* state) {
    if (!m_Animator) return 0.f;
    m_Animator->Play(state, -1, 0.f);
    // A zero-length update makes the animator enter the state without advancing it. Without it the
    // info read next could still describe the previous state.
    m_Animator->Update(0.f);
    const engine::AnimatorStateInfo info = m_Animator->GetCurrentAnimatorStateInfo(0);
    // Callers use the result as a delay, so a missing animator or a state that was not entered
    // means no wait at all.
    return info.name == state ? info.length : 0.f;
}

void kv_Gun::RefreshHud() {
    if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->UpdateLoadout();
}

void kv_Gun::ResetKnifeStroke() {
    isFiring = false;
    alreadyKnife = false;
}

void kv_Gun::KnifeStroke() {
    isFiring = true;
    alreadyKnife = true;
    // Both flags stay set until ResetKnifeStroke runs after KnifeStrokeTime.
    Invoke(KnifeResetMethod, KnifeStrokeTime);
    PlayClip(FireSound);
    kv_EventHandler::onLocalPlayerShake.Invoke(shakerPresent, "Knife", 1.f);
    if (Crosshair) Crosshair->OnFire();
}

float kv_Gun::Knife_Fire(bool /*quickFire*/) {
    const float now = engine::Time::time();
    const float rate = Info.FireRate;
    float length = 0.f;
    if (rate <= 0.f) {
        // No rate to catch up with: one stroke per press.
        nextFireTime = now;
        KnifeStroke();
        return PlayAnimation(FireState);
    }
    // After a long pause the clock is moved to just before now, so that one stroke is due and not
    // a backlog. With rate 0.5, now 10.0, a frame of 0.02 and nextFireTime 3.0, it becomes 9.98;
    // the loop strokes once and leaves 10.48. A call at 10.2 then finds nothing due and returns 0.
    if (now - rate > nextFireTime) nextFireTime = now - engine::Time::deltaTime();
    for (int strokes = 0; nextFireTime < now; ++strokes) {
        const float next = nextFireTime + rate;
        // The second test catches a float sum that does not grow: near 1000 s, adding 0.00001
        // leaves the value as it was, and the loop would not end by itself. The first test bounds
        // the strokes when the rate is merely tiny.
        if (strokes == MaxStrokesPerCall || next <= nextFireTime) {
            // A rate too small to step the clock: the strokes due are played out.
            nextFireTime = now;
            break;
        }
        KnifeStroke();
        length = PlayAnimation(FireState);
        nextFireTime = next;
    }
    return length;
}

void kv_Gun::IEFastKnife(std::function<void()> callBack) { StartRoutine(FastKnifeSequence(std::move(callBack))); }

engine::Routine kv_Gun::FastKnifeSequence(std::function<void()> callBack) {
    const float length = Knife_Fire(true);
    engine::WaitForSeconds wait{length};
    co_await wait;
    // The callback comes before the object is switched off, because OnDisable stops this gun's
    // routines.
    if (callBack) callBack();
    gameObject()->SetActive(false);
}

void kv_Gun::GrenadeFire(bool quickFire) {
    // The quick throw comes from the clips, so only a throw in hand uses the loaded one.
    if (!quickFire && bulletsLeft > 0) --bulletsLeft;
    grenadeFired = true;
    nextFireTime = engine::Time::time();
    PlayClip(FireSound);
    PlayAnimation(FireState);
}

void kv_Gun::FastGrenadeFire(std::function<void()> callBack) { StartRoutine(FastGrenadeSequence(std::move(callBack))); }

engine::Routine kv_Gun::FastGrenadeSequence(std::function<void()> callBack) {
    // These two calls serve to get the lengths: clips of 0.8 s and 0.5 s give a wait of 1.3 s.
    // GrenadeFire then starts the fire state again, so that is the one seen.
    const float length = PlayAnimation(FireState) + PlayAnimation(DrawState);
    GrenadeFire(true);
    engine::WaitForSeconds wait{length};
    co_await wait;
    if (numberOfClips >= 1) {
        --numberOfClips;
        ++bulletsLeft;
        RefreshHud();
    }
    if (callBack) callBack();
    CancelInvoke();
    StopAllRoutines();
    gameObject()->SetActive(false);
}

void kv_Gun::OnPickUpAmmo(int bullets, int t_clips, int projectiles) {
    if (Info.Type == GunType::Knife) return;
    // numberOfClips counts whole clips here and is capped: 4 plus 3 with a maximum of 5 gives 5.
    // In the other branches it is an uncapped reserve of single rounds or grenades.
    if (AmmoType == AmmunitionType::Clips) {
        if (numberOfClips < maxNumberOfClips) numberOfClips = std::min(numberOfClips + t_clips, maxNumberOfClips);
    } else if (Info.Type == GunType::Grenade) {
        numberOfClips += projectiles;
        if (IWeaponHud* hud = PlayerHooks::WeaponHud())
            hud->ShowMessage("+" + std::to_string(projectiles) + " " + Info.Name);
    } else {
        // Clips are turned into bullets: 2 clips of 30 and 5 loose bullets add 65.
        const int added = bulletsPerClip * t_clips + bullets;
        numberOfClips += added;
        if (IWeaponHud* hud = PlayerHooks::WeaponHud())
            hud->ShowMessage("+" + std::to_string(added) + " " + Info.Name + " Bullets");
    }
    RefreshHud();
}

void kv_Gun::Reload() {
    // An empty reserve or a full clip ends the call before any sound or change.
    if (isReloading || numberOfClips <= 0 || bulletsLeft >= bulletsPerClip) return;
    isReloading = true;
    PlayClip(ReloadSound);
    // Whole clips count one per reload; loose bullets fill the clip from the reserve.
    if (AmmoType == AmmunitionType::Clips) {
        // Rounds still in the old clip are lost: with 12 of 30 left, the count goes to 30 for one
        // whole clip.
        --numberOfClips;
        bulletsLeft = bulletsPerClip;
    } else {
        // The smaller of the gap and the reserve is moved, so neither goes out of range: 12 of 30
        // loaded and 10 in reserve move 10, leaving 22 and 0.
        const int moved = std::min(bulletsPerClip - bulletsLeft, numberOfClips);
        numberOfClips -= moved;
        bulletsLeft += moved;
    }
    isReloading = false;
    RefreshHud();
}

void kv_Gun::OnReload() {
    if (!isReloading && CanFire) Reload();
}

void kv_Gun::OnFire() {
    if (!GameStarted(*this)) return;
    // Knives use no ammunition and skip this test. The dry sound comes before the CanFire check,
    // so an empty gun clicks even while it is being drawn.
    if (bulletsLeft <= 0 && Info.Type != GunType::Knife) {
        PlayClip(DryFireSound);
        return;
    }
    if (Info.Type == GunType::Sniper && isReloading) isReloading = false;
    if (!CanFire) return;
    switch (Info.Type) {
    case GunType::Knife: Knife_Fire(false); break;
    case GunType::Grenade:
        // Further presses are ignored while grenadeFired is set, so one throw cannot use up two
        // grenades.
        if (!grenadeFired) GrenadeFire(false);
        break;
    case GunType::Shotgun:
    case GunType::Sniper:
    case GunType::Pistol:
    case GunType::Burst:
    case GunType::Machinegun:
    case GunType::Launcher:
        // The shot routines belong to the shooter template, which no mode of this game fires.
        --bulletsLeft;
        nextFireTime = engine::Time::time();
        PlayClip(FireSound);
        if (Crosshair) Crosshair->OnFire();
        break;
    default: engine::Debug::Log("Unknown gun type"); break;
    }
}

void kv_Gun::SwitchFireSelector() {
    // A reference, so the switch changes Info.Type itself and OnFire and the crosshair choice
    // follow it. With all modes allowed the order is Machinegun, Burst, Pistol, Machinegun; with
    // no other mode allowed the type stays.
    GunType& type = Info.Type;
    switch (type) {
    case GunType::Machinegun:
        if (CanSemi) type = GunType::Burst;
        else if (CanSingle) type = GunType::Pistol;
        break;
    case GunType::Pistol:
        if (CanAuto) type = GunType::Machinegun;
        else if (CanSemi) type = GunType::Burst;
        break;
    case GunType::Burst:
        if (CanSingle) type = GunType::Pistol;
        else if (CanAuto) type = GunType::Machinegun;
        break;
    default: break;
    }
    FireTypeText = GunTypeName(type);
}

int kv_Gun::CrosshairLookOf(GunType type) {
    switch (type) {
    case GunType::Knife: return 1;
    case GunType::Grenade: return 2;
    default: return 0;
    }
}

void kv_Gun::OnDrawDone() {
    CanFire = true;
    canAim = true;
    if (inReloadMode) Invoke(ReloadMethod, ReloadDelay);
}

void kv_Gun::OnEnable() {
    kv_GunBase::OnEnable();
    if (engine::Application::isMobilePlatform()) {
        kv_TouchHelper::OnFireClick.Add({this, &kv_Gun::OnFire});
        kv_TouchHelper::OnReload.Add({this, &kv_Gun::OnReload});
    }
    // Until initialized_ is set, enabling goes no further: no draw, no kit or round events and no
    // crosshair.
    if (!initialized_) return;
    PlayClip(TakeSound);
    CanFire = false;
    RefreshHud();
    // CanFire was cleared above and returns only in OnDrawDone, so the gun cannot fire during its
    // draw clip. A draw length of 0 schedules that call without delay.
    Invoke(DrawDoneMethod, PlayAnimation(DrawState));
    kv_EventHandler::OnKitAmmo.Add({this, &kv_Gun::OnKitAmmo});
    kv_EventHandler::OnRoundEnd.Add({this, &kv_Gun::OnRoundEnd});
    if (!Crosshair) Crosshair = engine::FindObjectOfType<kv_UCrosshair>(true);
    if (Crosshair) {
        Crosshair->Change(CrosshairLookOf(Info.Type));
        Crosshair->Show(true);
    }
    FireTypeText = GunTypeName(Info.Type);
}

void kv_Gun::OnDisable() {
    kv_TouchHelper::OnFireClick.Remove({this, &kv_Gun::OnFire});
    kv_TouchHelper::OnReload.Remove({this, &kv_Gun::OnReload});
    kv_EventHandler::OnKitAmmo.Remove({this, &kv_Gun::OnKitAmmo});
    kv_EventHandler::OnRoundEnd.Remove({this, &kv_Gun::OnRoundEnd});
    // Drops a pending OnDrawDone, so a gun put away in mid-draw does not become ready while
    // hidden; the next enable starts the draw again.
    CancelInvoke();
    StopAllRoutines();
    kv_GunBase::OnDisable();
}
