/*
 * Lets match code announce events without knowing who listens, through static lists shared by the
 * whole program. A caller uses a raise function or invokes a list directly, as the game manager
 * does with OnGamePause. The data passes straight through as arguments, and payloads taken by
 * reference belong to the caller, so a handler that needs one later must copy it.
 */
#pragma once
// The kit's static event hub: one multicast list per game event. Components add their
// handlers when enabled and remove them when disabled; raising runs every handler in
// order, synchronously; raising an event nobody hears does nothing. The lists live for
// the whole run. A handler of a destroyed component is skipped.
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/media/Audio.h"
#include "framework/events/Multicast.h"
#include "framework/match/DamageData.h"
#include "framework/match/MatchRecords.h"
#include "framework/match/ShakerPresent.h"

using DamageData = Velqo::Framework::Combat::DamageData;

// Payload owned by the weapons.
struct GunPickUpData;

class kv_EventHandler {
public:
    template <class... Args>
    using Event = Velqo::Framework::Events::Multicast<Args...>;

    static inline Event<> OnAttackAnimationStateExit;
    static inline Event<float> OnFall;
    // This list has no raise function in the class, so the caller invokes it directly and must
    // keep the order of the four strings and two numbers itself.
    static inline Event<const std::string&, const std::string&, const std::string&, const std::string&, int, int> onKillFeed;
    static inline Event<int> onPickUpItem;
    static inline Event<const glm::vec3&, int> onAirKit;
    static inline Event<int, int, int> OnKitAmmo;
    // The record is passed by reference and is only sure to live during the call.
    static inline Event<const KillInfo&> onLocalKill;
    static inline Event<> OnRoundEnd;
    static inline Event<> OnSmallImpact;
    // The hit area is absent when raised through LocalGetDamageEvent.
    static inline Event<const DamageData&, std::optional<int>> OnDamage;
    // The game manager connects the active game mode to this list, so raising it also runs the
    // mode's OnLocalPlayerDeath.
    static inline Event<> onLocalPlayerDeath;
    // The game manager raises this once the new player object, its actor record and its position
    // are set, so handlers can read them.
    static inline Event<> onLocalPlayerSpawn;
    static inline Event<const ShakerPresent&, const std::string&, float> onLocalPlayerShake;
    static inline Event<int> onCheckPointCleared;
    // A separate list from OnCampClear: CampClearedEvent reaches only the handlers added here.
    static inline Event<int> onCampCleared;
    static inline Event<> onEnemyBossKilled;
    static inline Event<int> OnBotKilled;
    static inline Event<int> OnCampClear;
    static inline Event<> TriggerBossEntry;
    static inline Event<> OnAllEnemyKilled;
    // Five flags of the same type, so the compiler cannot catch a swap. The raise functions pass
    // them as chrab, anti, bloom, ssao and motion blur.
    static inline Event<bool, bool, bool, bool, bool> OnEffectChange;
    // The payload is only declared in this header, which is enough for a reference; a handler that
    // reads its fields needs the full definition.
    static inline Event<const GunPickUpData&> OnPickUpGun;
    static inline Event<int> OnChangeWeapon;
    static inline Event<> OnWeaponDurabilityUpdated;
    // The breaking weapon's sound clip.
    static inline Event<const engine::AudioClip&> OnCurrentWeaponDurabilityFinished;
    // Carries the actor's name, its record and whether it is spawning. The game manager listens
    // here to keep its list of other actors, and accepts a null record.
    static inline Event<const std::string&, ORVOPlayerPtr, bool> RemoteActorsChange;
    static inline Event<> onMatchStart;
    static inline Event<> eventCutSceneStarted;
    static inline Event<> eventCutSceneEnded;
    static inline Event<> eventCutSceneSkipped;
    static inline Event<> ShowNextTutorial;
    static inline Event<> OnTutorialTaskComplete;
    static inline Event<> OnTutorialComplete;
    // True when the game pauses, false when it resumes.
    static inline Event<bool> OnGamePause;
    static inline Event<> BrawlerGameover;

    // raise operations
    static void CallOnMatchStart() { onMatchStart.Invoke(); }
    static void AttackAnimationStateExit() { OnAttackAnimationStateExit.Invoke(); }
    static void ChangeWeaponEvent(int GunID) { OnChangeWeapon.Invoke(GunID); }
    static void weaponDurabilityEvent() { OnWeaponDurabilityUpdated.Invoke(); }
    static void EventFall(float m_amount) { OnFall.Invoke(m_amount); }
    static void PickUpEvent(int t_amount) { onPickUpItem.Invoke(t_amount); }
    static void KitAirEvent(const glm::vec3& t_position, int type) { onAirKit.Invoke(t_position, type); }
    static void CheckPointClearedEvent(int id) { onCheckPointCleared.Invoke(id); }
    static void CampClearedEvent(int id) { onCampCleared.Invoke(id); }
    static void EnemyBossKilledEvent() { onEnemyBossKilled.Invoke(); }
    // Three numbers of one type: handlers receive bullets, clips and projectiles in this order.
    static void OnAmmo(int bullets, int clips, int projectiles) { OnKitAmmo.Invoke(bullets, clips, projectiles); }
    static void FireLocalKillEvent(const KillInfo& killInfo) { onLocalKill.Invoke(killInfo); }
    static void OnRoundEndEvent() { OnRoundEnd.Invoke(); }
    static void OnSmallImpactEvent() { OnSmallImpact.Invoke(); }
    static void LocalGetDamageEvent(const DamageData& e) { OnDamage.Invoke(e, std::nullopt); }
    static void PlayerLocalDeathEvent() { onLocalPlayerDeath.Invoke(); }
    static void PlayerLocalSpawnEvent() { onLocalPlayerSpawn.Invoke(); }
    static void DoPlayerCameraShake(const ShakerPresent& present, const std::string& key, float influence) {
        onLocalPlayerShake.Invoke(present, key, influence);
    }
    // Two names for the same raise of OnEffectChange.
    static void PlayerLocalSpawnEvent(bool chrab, bool anti, bool bloom, bool ssao, bool motionBlur) {
        // This overload does not reach onLocalPlayerSpawn; the one without arguments does. The
        // argument count alone decides which event is raised.
        OnEffectChange.Invoke(chrab, anti, bloom, ssao, motionBlur);
    }
    static void SetEffectChange(bool chrab, bool anti, bool bloom, bool ssao, bool motionb) {
        OnEffectChange.Invoke(chrab, anti, bloom, ssao, motionb);
    }
    static void PickUpGunEvent(const GunPickUpData& e) { OnPickUpGun.Invoke(e); }
    static void OnRemoteActorChange(const std::string& actorName, ORVOPlayerPtr playerData, bool spawning) {
        // The pointer was taken by value and is not used again here, so it is moved on rather than
        // copied.
        RemoteActorsChange.Invoke(actorName, std::move(playerData), spawning);
    }
};
