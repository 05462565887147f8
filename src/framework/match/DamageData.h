#pragma once
// The records damage travels in: DamageData to the health components (also the hub's
// damage event, so it lives where the match layer reaches it), BulletData for the
// kit's firearm parts.
#include <string>

#include <glm/vec3.hpp>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/match/MatchRecords.h"

namespace platform {
class NetPlayer;
}

namespace Velqo::Framework::Combat {

// There is no 2.
enum class DamageCause { Player = 0, Bot = 1, Explosion = 3, FallDamage = 4, Self = 5, Map = 6, Fire = 7 };

struct DamageData {
    int Damage = 10;
    std::string From;
    DamageCause Cause = DamageCause::Player;
    glm::vec3 Direction{0.f}; // melee hits store the hit position here
    bool isHeadShot = false;
    int GunID = 0;
    const platform::NetPlayer* Actor = nullptr; // the giver in the networking client's room
    ORVOPlayerPtr ORVOActor;
    int ActorViewID = 0;
    engine::Ref<engine::Transform> DamageCauser;
};

struct BulletData {
    std::string WeaponName;
    float Damage = 0.f;
    glm::vec3 Position{0.f};
    float ImpactForce = 0.f;
    float MaxSpread = 0.f;
    float Spread = 0.f;
    float Speed = 0.f;
    float LifeTime = 0.f; // seconds
    int WeaponID = 0;
    bool isNetwork = false;
    int ActorViewID = 0;
    ORVOPlayerPtr ORVOActor;
};

} // namespace Velqo::Framework::Combat
