#pragma once
// The kit's travelling bullet (pooled) and its thrown projectile (grenade, molotov, smoke).
// No weapon of this game fires them; they keep the kit's rules for the pieces that do.
#include <string>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "framework/match/DamageData.h"
#include "framework/match/MatchTypes.h"

class kv_Bullet : public engine::Component {
public:
    static constexpr const char* DisableMethod = "Disable";
    // Seconds a bullet lives, whatever its data's LifeTime says.
    static constexpr float LifeSeconds = 5.f;

    int hitCount = 0;
    std::string GunName;
    glm::vec3 velocity{0.f}, newPos{0.f}, oldPos{0.f};
    bool hasHit = false;
    glm::vec3 direction{0.f};
    int HittableLayers = engine::Physics::DefaultRaycastLayers;
    engine::Ref<engine::GameObject> Trail;
    std::string AIFrom; // the shooting bot's name; empty for the player
    int ActorViewID = 0;
    Team AITeam = Team::All;
    glm::vec3 dir{0.f};
    engine::RaycastHit hit;
    float travelDistance = 0.f;
    Velqo::Framework::Combat::BulletData bulletData;

    kv_Bullet();
    void SetUp(const Velqo::Framework::Combat::BulletData& info);
    void AISetUp(const std::string& AIname, int viewID, Team aiTeam);
    void Update() override;

private:
    void OnHit(const engine::RaycastHit& rayHit, const glm::vec3& rayDirection);
    void Effect(const std::string& poolName, const engine::RaycastHit& rayHit);
};

enum class ProjectileType { Grenade = 0, Molotov = 1, Smoke = 2 };

// What a projectile's burst needs to know; the burst template carries it.
class kv_ProjectileBurst : public engine::Component {
public:
    bool isNetwork = false;
    int WeaponID = 0;
    float damage = 0.f;
    int ViewID = 0;
    Team team = Team::All;
    std::string Owner; // the bot's name, or the local player's nickname
    bool damageArea = false; // a molotov's fire
};

class kv_Projectile : public engine::Component {
public:
    static constexpr const char* CounterMethod = "Counter";
    static constexpr float SpinPush = 12.f;

    ProjectileType m_Type = ProjectileType::Grenade;
    bool OnHit = false;
    int TimeToExploit = 10;
    int ID = 0;
    std::string mName;
    bool isNetwork = false;
    float speed = 75.f;
    glm::vec3 velocity{0.f}, direction{0.f};
    float impactForce = 0.f;
    bool AIFrom = false;
    int AIViewID = 0;
    Team AITeam = Team::All;
    std::string BotName;
    std::string explosion; // template of the burst
    float damage = 0.f;

    kv_Projectile();
    void SetUp(const Velqo::Framework::Combat::BulletData& s);
    void AISetUp(int viewID, Team team, const std::string& botName);
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& c) override;

private:
    void Counter();
    kv_ProjectileBurst* Burst(const glm::vec3& at, const glm::quat& rotation);
    bool exploded_ = false;
};
