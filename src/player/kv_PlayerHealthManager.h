#pragma once
// The local player's health: restored from the last checkpoint at spawn, spawn protection,
// melee and fall damage with their statistics in the local room player's properties,
// regeneration, the health HUD with its low-health vignette and heartbeat, resting, health
// pick-ups, the tutorial floor, and the death sequence.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/match/DamageData.h"
#include "framework/match/ShakerPresent.h"
#include "combat/FighterRoles.h"
#include "combat/kv_BodyPartManager.h"
#include "engine/media/Audio.h"
#include "engine/physics/CharacterController.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "platform/network/NetworkTypes.h"

namespace platform {
class NetPlayer;
}
struct GruntSoundLib;
class kv_FirstPersonController;
class kv_GunManager;
class kv_PlayerNetwork;

class kv_PlayerHealthManager : public kv_UpdatableBehaviour,
                               public IHealthReadout,
                               public Velqo::Framework::Combat::IPlayerDamageReceiver {
    KV_UPDATABLE(kv_PlayerHealthManager)
public:
    using DamageData = Velqo::Framework::Combat::DamageData;
    using DamageCause = Velqo::Framework::Combat::DamageCause;

    bool DamageEnabled = true;
    float health = 100.f;
    float maxHealth = 100.f;
    float StartRegenerateIn = 4.f;
    ShakerPresent damageShakerPresent; // the camera shake of a hit on the own character
    float RegenerationSpeed = 3.f;
    float DeathIconShowTime = 5.f;
    std::string DeathIconPrefab; // template of the death icon over a team mate's body; empty for none
    std::string DeathIcon;       // sprite the icon shows; empty keeps the template's
    float HealthRegenRateWhileResting = 4.f;
    float LowHealthAlertPercent = 10.f;
    float BeatRate = 50.f;
    std::vector<engine::AudioClip> HitsSound;
    std::vector<engine::AudioClip> InjuredSounds;
    std::shared_ptr<const GruntSoundLib> gruntSoundLib;
    std::string KillCamPrefab; // template of the kill camera; empty for none
    engine::Ref<Velqo::Framework::Combat::kv_BodyPartManager> BodyManager;
    bool dead = false;
    std::string lastDamageGiverActor;
    int ScorePerKill = 0;
    int ScorePerHeatShot = 0;
    engine::Ref<kv_PlayerNetwork> PlayerSync;
    engine::Ref<kv_GunManager> GunManager;
    engine::Ref<kv_FirstPersonController> playerController;
    engine::Ref<engine::CharacterController> capsule;
    bool HealthRegeneration = true;
    float TimeToRegenerate = 4.f;
    bool isSuscribed = false;
    int protecTime = 5;
    int m_RepetingDamage = 1;
    std::optional<DamageData> RepetingDamageInfo;
    float damageAlphaValue = 0.f;
    Team thisPlayerTeam = Team::None;
    bool isResting = false;
    float nextHealthSend = 0.f;
    engine::Ref<engine::GameObject> KillCamera;

    static constexpr const char* SyncDamageRpc = "SyncDamage";
    static constexpr const char* PickUpHealthRpc = "PickUpHealth";
    static constexpr const char* SyncHealthRpc = "RpcSyncHealth";
    static constexpr const char* ProtectCountMethod = "OnProtectCount";
    static constexpr const char* RepeatingDamageMethod = "MakeDamageRepeting";
    static constexpr const char* RemoveCharacterMethod = "RemoveCharacter";
    static constexpr const char* HealthRecoveredText = "HEALTH  RECOVERED";
    static constexpr float RemoveBodyDelay = 0.15f;
    static constexpr float RegenerationDelayRate = 1.15f; // the wait after a hit runs this much faster
    static constexpr float OverlayEaseRate = 6.f;
    static constexpr int FallDamageGunId = 103;
    static constexpr int SuicideDamage = 500;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // damage
    void GetDamage(const DamageData& e, std::optional<int> hitArea);
    void GetFallDamage(int damage);
    void SyncDamage(int damage, const std::string& killer, DamageCause cause, const glm::vec3& m_direction, bool isHeatShot,
                    int weaponID, const platform::NetPlayer* m_sender, engine::Transform* DamageGiver);
    void Die(const std::string& killer, bool isHeadshot, DamageCause cause, int gunID, const glm::vec3& hitPos,
             const platform::NetPlayer* sender);
    bool IsPlayerDead() const { return dead; }
    // Melee game: moves the kill camera to where the main camera was, still watching the body.
    void SetDeathCamForBrawlerMode(const glm::vec3& mainCameraPosition);
    void DoRepetingDamage(int damage, float each, std::optional<DamageData> info);
    void CancelRepetingDamage();
    void Suicide();

    // health
    void OnPickUp(int amount);
    void PickUpHealth(float t_amount);
    void RpcSyncHealth(float _h, bool fromOwnView);
    void OnRemotePlayerConnected(platform::NetPlayer* newPlayer);
    void UpdateUI();
    float HealthPercentage() const { return maxHealth > 0.f ? health / maxHealth * 100.f : 0.f; }

    // readouts for the match and the combat framework
    float CurrentHealth() const override { return health; }
    bool ReceiverIsDead() const override { return dead; }
    void GetDamage(const DamageData& damageData, AttackName reaction) override;

private:
    void OnProtectCount();
    void OnRoundEnded() { DamageEnabled = false; }
    void OnRestingStarted() { isResting = true; }
    void OnRestingCompleted();
    void MakeDamageRepeting();
    void RemoveCharacter();
    void LookAtBody(engine::Transform* camera) const;
    void ShowDeathIcon();
    void UpdateDamageTaken(int damage);
    void AddToDamageTaken(int damage);
    void Regenerate();
    void PlayAtCharacter(const engine::AudioClip& clip);
    void SendToAll(const char* method, platform::RpcTarget target, engine::MethodArgs args);
    static bool MatchWaiting();

    float overlayAlpha_ = 0.f;
    bool heartbeat_ = false;
    int repeatingDamage_ = 0;
};
