#pragma once
// The local player's health: spawn protection, damage and its statistics in the local
// room player's properties, the tutorial floor and death.
#include <string>

#include "framework/match/DamageData.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_PlayerHealthManager : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_PlayerHealthManager)
public:
    using DamageData = Velqo::Framework::Combat::DamageData;
    using DamageCause = Velqo::Framework::Combat::DamageCause;

    bool DamageEnabled = true;
    float health = 100.f;
    float maxHealth = 100.f;
    float StartRegenerateIn = 4.f;
    bool dead = false;
    std::string lastDamageGiverActor;
    float TimeToRegenerate = 4.f;
    int protecTime = 5;
    Team thisPlayerTeam = Team::None;

    static constexpr const char* SyncDamageRpc = "SyncDamage";
    static constexpr const char* ProtectCountMethod = "OnProtectCount";
    static constexpr float RemoveBodyDelay = 0.15f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void GetDamage(const DamageData& e, std::optional<int> hitArea);
    void SyncDamage(int damage, const std::string& killer, DamageCause cause, const glm::vec3& m_direction, bool isHeatShot,
                    int weaponID);
    void Die(const std::string& killer, bool isHeadshot, DamageCause cause, int gunID, const glm::vec3& hitPos);
    bool IsPlayerDead() const { return dead; }

private:
    void OnProtectCount();
    void OnRoundEnded() { DamageEnabled = false; }
    void UpdateDamageTaken(int damage);
    static bool MatchWaiting();
};
