/*
 * Moves pooled bullets by casting a ray along each frame's step, and lets thrown projectiles fly
 * as rigid bodies until a timer or a contact sets off their burst. A shooter calls SetUp first
 * and, for a bot, AISetUp after it. A bullet's hit is sorted by the tag of the collider into
 * damage, blood or a surface effect. Copies marked isNetwork show effects but deal no damage
 * themselves.
 */
#include "player/kv_Bullet.h"

#include <glm/geometric.hpp>

#include "combat/AttackableObject.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_ObjectPooling.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_PlayerHealthManager.h"

using Velqo::Framework::Combat::BulletData;
using Velqo::Framework::Combat::DamageCause;
using Velqo::Framework::Combat::DamageData;

namespace {
// The pooled effect of a surface tag.
const char* SurfaceEffect(const std::string& tag) {
    if (tag == "Water") return "decalwt";
    if (tag == "Wood") return "decalw";
    if (tag == "Concrete") return "decalc";
    if (tag == "Metal") return "decalm";
    if (tag == "Dirt") return "decals";
    return "decal";
}
} // namespace

kv_Bullet::kv_Bullet() {
    // The name is what SetUp's delayed call looks for; the object is switched off, not destroyed,
    // so that the pool can reuse it.
    RegisterMethod(DisableMethod, [this] { gameObject()->SetActive(false); });
}

// A pooled bullet still carries its last shooter, so the bot fields go back to the local player
// here. AISetUp must therefore come after this call, or its values are lost.
void kv_Bullet::SetUp(const BulletData& info) {
    bulletData = info;
    hasHit = false;
    AIFrom.clear();
    ActorViewID = kv_GameManager::LocalPlayerViewID;
    AITeam = Team::All;
    const float r1 = engine::Random::Range(-info.MaxSpread, info.MaxSpread);
    const float r2 = engine::Random::Range(-info.MaxSpread, info.MaxSpread);
    // Each sideways part lies within MaxSpread * Spread. With 2 and 0.5 that is at most 1 either
    // way, and Update adds it to the velocity, so a faster bullet scatters through a smaller
    // angle.
    direction = transform()->TransformDirection(glm::vec3(r1 * info.Spread, r2 * info.Spread, 1.f));
    velocity = transform()->forward() * info.Speed;
    newPos = oldPos = transform()->position();
    const kv_GameData* data = kv_GameData::Instance();
    if (Trail && !(data && data->BulletTracer)) {
        Destroy(Trail.get());
        Trail.reset();
    }
    // A disable left over from the last flight would cut this one short: a bullet reused 3 seconds
    // after its previous set-up would vanish 2 seconds later.
    CancelInvoke(DisableMethod);
    Invoke(DisableMethod, LifeSeconds);
}

void kv_Bullet::AISetUp(const std::string& AIname, int viewID, Team aiTeam) {
    AIFrom = AIname;
    ActorViewID = viewID;
    AITeam = aiTeam;
}

void kv_Bullet::Update() {
    if (hasHit) return;
    // The ray covers the whole step, so a fast bullet cannot skip a thin wall: at 600 units a
    // second and 60 frames a second it moves 10 units per frame.
    newPos += (velocity + direction) * engine::Time::deltaTime();
    const glm::vec3 from = transform()->position();
    const glm::vec3 ray = newPos - from;
    const float length = glm::length(ray);
    // A step of no length, as with a zero frame time, has no direction and would divide by zero.
    if (length > 0.f) {
        engine::RaycastHit rayHit;
        if (engine::Physics::Raycast(from, ray / length, rayHit, length, HittableLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
            // The step is cut at the hit point, so the distance and position set below end on the
            // surface.
            newPos = rayHit.point;
            hit = rayHit;
            OnHit(rayHit, ray / length);
            hasHit = true;
            gameObject()->SetActive(false);
        }
    }
    travelDistance += glm::distance(from, newPos);
    oldPos = from;
    transform()->SetPosition(newPos);
}

void kv_Bullet::Effect(const std::string& poolName, const engine::RaycastHit& rayHit) {
    if (kv_ObjectPooling* pool = kv_ObjectPooling::Instance())
        pool->Instantiate(poolName, rayHit.point, engine::LookRotation(rayHit.normal));
}

void kv_Bullet::OnHit(const engine::RaycastHit& rayHit, const glm::vec3& rayDirection) {
    ++hitCount;
    // The factor is 1 at a physics step of 0.02 and 2 at 0.01, so the force times the step, and
    // with it the push, stays the same at either rate.
    if (!bulletData.isNetwork)
        if (engine::Rigidbody* body = rayHit.rigidbody())
            body->AddForceAtPosition(rayDirection * bulletData.ImpactForce * 0.02f / engine::Time::fixedDeltaTime(),
                                     rayHit.point);
    engine::GameObject* other = rayHit.collider->gameObject();
    const std::string& tag = other->tag;
    engine::GameObject* root = rayHit.collider->transform()->root()->gameObject();
    DamageData damage;
    // The cast drops the fraction: 25.9 becomes 25.
    damage.Damage = static_cast<int>(bulletData.Damage);
    damage.Direction = bulletData.Position;
    damage.GunID = bulletData.WeaponID;
    damage.ORVOActor = bulletData.ORVOActor;
    damage.ActorViewID = ActorViewID;
    if (tag == "Player") {
        auto* health = root->GetComponent<kv_PlayerHealthManager>();
        // Colliders tagged Player take damage from bots alone; the local player's own bullets
        // carry no bot name and stop here.
        if (bulletData.isNetwork || AIFrom.empty() || !health) return;
        // Outside the one-team mode a bot's bullet spares its own team.
        if (kv_RoomBehaviour::CurrentGameMode() != GameMode::FFA && AITeam == health->thisPlayerTeam) return;
        damage.From = AIFrom;
        damage.Cause = DamageCause::Bot;
        health->GetDamage(damage, std::nullopt);
    } else if (tag == "BodyPart") {
        Effect("blood", rayHit);
        // Blood appears on network copies too, but the damage is applied once, by the copy that is
        // not networked.
        if (auto* health = root->GetComponent<kv_PlayerHealthManager>(); health && !bulletData.isNetwork) {
            damage.From = bulletData.WeaponName;
            damage.Cause = DamageCause::Player;
            health->GetDamage(damage, std::nullopt);
        }
    } else if (tag == "AI") {
        Effect("blood", rayHit);
        // The shooter's name is read from this actor below, so the hit ends here without one.
        if (!bulletData.ORVOActor) {
            engine::Debug::LogError("ORVO actor has not been assigned");
            return;
        }
        if (auto* target = root->GetComponent<Velqo::Framework::Combat::AttackableObject>(); target && !bulletData.isNetwork) {
            damage.From = bulletData.ORVOActor->Name;
            damage.Cause = AIFrom.empty() ? DamageCause::Player : DamageCause::Bot;
            target->ApplyDamage(damage, kv_RoomBehaviour::myTeam(), ::AttackName::None, false, rayHit.collider.get());
        }
    } else if (tag != "Projectile") {
        // Bullets leave no mark on a projectile; tags that SurfaceEffect does not know get the
        // plain decal.
        Effect(SurfaceEffect(tag), rayHit);
    }
}

// ---------------------------------------------------------------- projectile

kv_Projectile::kv_Projectile() {
    RegisterMethod(CounterMethod, [this] { Counter(); });
}

void kv_Projectile::SetUp(const BulletData& s) {
    damage = s.Damage;
    impactForce = s.ImpactForce;
    speed = s.Speed;
    ID = s.WeaponID;
    mName = s.WeaponName;
    isNetwork = s.isNetwork;
    direction = transform()->forward();
    velocity = direction * speed;
    // The unit direction is added to the velocity, so a speed of 75 launches at 76.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(velocity + direction);
    // Contact projectiles get no timer and wait for OnCollisionEnter. The others tick once a
    // second: the default count of 10 reaches zero on the tenth tick.
    if (!OnHit) InvokeRepeating(CounterMethod, 1.f, 1.f);
}

void kv_Projectile::AISetUp(int viewID, Team team, const std::string& botName) {
    AIFrom = true;
    AIViewID = viewID;
    AITeam = team;
    BotName = botName;
}

// Returns null when the template is unnamed or cannot be created. Both callers test for that and
// destroy the projectile either way. A template without the burst component is given one.
kv_ProjectileBurst* kv_Projectile::Burst(const glm::vec3& at, const glm::quat& rotation) {
    engine::GameObject* go = explosion.empty() ? nullptr : engine::Instantiate(explosion, at, rotation);
    if (!go) {
        engine::Debug::LogError("kv_Projectile: no burst template '" + explosion + "'");
        return nullptr;
    }
    auto* burst = go->GetComponent<kv_ProjectileBurst>();
    if (!burst) burst = go->AddComponent<kv_ProjectileBurst>();
    burst->isNetwork = isNetwork;
    burst->WeaponID = ID;
    burst->damage = damage;
    return burst;
}

void kv_Projectile::Counter() {
    if (exploded_) return;
    if (--TimeToExploit > 0) return;
    exploded_ = true;
    CancelInvoke(CounterMethod);
    if (kv_ProjectileBurst* burst = Burst(transform()->position(), transform()->rotation())) {
        // A bot's burst carries the identity from AISetUp; otherwise the local player is credited.
        burst->ViewID = AIFrom ? AIViewID : kv_GameManager::LocalPlayerViewID;
        burst->team = AIFrom ? AITeam : kv_RoomBehaviour::myTeam();
        burst->Owner = AIFrom ? BotName : kv_RoomBehaviour::LocalName();
    }
    Destroy(gameObject());
}

void kv_Projectile::FixedUpdate() {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->AddTorque(glm::vec3(0.f, SpinPush, 0.f));
}

void kv_Projectile::OnCollisionEnter(const engine::Collision& c) {
    // The first valid contact wins: exploded_ keeps a second collision in the same step from
    // making another burst. Other projectiles do not set it off.
    if (!OnHit || exploded_ || !c.gameObject || c.gameObject->tag == "Projectile") return;
    exploded_ = true;
    // A collision reported without contacts bursts at the projectile's own position, facing up.
    const glm::vec3 at = c.contactCount() > 0 ? c.GetContact(0).point : transform()->position();
    const glm::vec3 normal = c.contactCount() > 0 ? c.GetContact(0).normal : glm::vec3(0, 1, 0);
    if (kv_ProjectileBurst* burst = Burst(at, engine::LookRotation(normal))) {
        if (m_Type == ProjectileType::Molotov) {
            burst->damageArea = true;
            burst->Owner = AIFrom ? BotName : kv_RoomBehaviour::LocalName();
        }
    }
    if (c.rigidbody) c.rigidbody->AddForce(transform()->forward() * impactForce, engine::ForceMode::Impulse);
    Destroy(gameObject());
}
