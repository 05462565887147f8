/*
 * Makes the AI components known to the engine's registry under text names, together with the
 * fields that data may set on them. The match, seam and combat groups are registered first, then
 * the enum, the components and the grunt library, and the tactics types last. Calling
 * RegisterAITypes therefore covers those groups as well.
 */
#include "ai/AIRegistration.h"

#include "ai/AITacticsTypes.h"
#include "ai/BotSpawnManager.h"
#include "ai/EnemySeams.h"
#include "ai/kv_AIAnimation.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "combat/CombatTypes.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "framework/match/MatchRegistration.h"
#include "player/GruntSoundLib.h"

void RegisterAITypes() {
    RegisterMatchTypes();
    DeclareEnemySeams();
    Velqo::Framework::Combat::RegisterCombatTypes();
    using Velqo::Framework::AI::BotSpawnManager;
    using Velqo::Framework::AI::BrawlerAIType;
    auto& r = engine::ComponentRegistry::Get();
    // Lets data name a rank, such as "Captain", instead of giving its number. A new enum value
    // needs an entry here before it can be used by name.
    r.RegisterEnum<BrawlerAIType>({{"Scouts", BrawlerAIType::Scouts},
                                   {"Soldier", BrawlerAIType::Soldier},
                                   {"Captain", BrawlerAIType::Captain},
                                   {"Lieutenant", BrawlerAIType::Lieutenant},
                                   {"Major", BrawlerAIType::Major}});
    // The strings are the keys that data uses, spelled like the members. Renaming a member is
    // harmless while its string stays, but changing a string cuts off data written with the old
    // one. AITeam goes through a setter instead of a member pointer.
    r.Register<kv_AIShooterAgent>("kv_AIShooterAgent")
        .Field("campId", &kv_AIShooterAgent::campId)
        .Field("brawlerAIType", &kv_AIShooterAgent::brawlerAIType)
        .Field("walkSpeed", &kv_AIShooterAgent::walkSpeed)
        .Field("RunSpeed", &kv_AIShooterAgent::RunSpeed)
        .Field("crounchSpeed", &kv_AIShooterAgent::crounchSpeed)
        .Field("RotationLerp", &kv_AIShooterAgent::RotationLerp)
        .Field("FollowRange", &kv_AIShooterAgent::FollowRange)
        .Field("LookRange", &kv_AIShooterAgent::LookRange)
        .Field("PatrolRadius", &kv_AIShooterAgent::PatrolRadius)
        .Field("LosseRange", &kv_AIShooterAgent::LosseRange)
        .Field("AlertRange", &kv_AIShooterAgent::AlertRange)
        .Field("IsStaticBot", &kv_AIShooterAgent::IsStaticBot)
        .Field("handFightAttackDistance", &kv_AIShooterAgent::handFightAttackDistance)
        .Field("MaxGapBeforeRunToWalk", &kv_AIShooterAgent::MaxGapBeforeRunToWalk)
        .Property<Team>("AITeam", [](kv_AIShooterAgent& a, Team team) { a.AITeam = team; })
        .Field("IsBlockEnabled", &kv_AIShooterAgent::IsBlockEnabled)
        .Field("AimTarget", &kv_AIShooterAgent::AimTarget);
    // The grunt library is the player's asset type; registered here too for levels without the player's types.
    r.RegisterStruct<GruntSoundLib>("GruntSoundLib")
        .Field("TakeDamageGrunts", &GruntSoundLib::TakeDamageGrunts)
        .Field("PlayerDeathGrunts", &GruntSoundLib::PlayerDeathGrunts);
    // Four members are bound directly. The grunt library needs a setter, because the data holds an
    // asset name while the member holds the loaded asset.
    r.Register<kv_AIShooterHealth>("kv_AIShooterHealth")
        .Field("Health", &kv_AIShooterHealth::Health)
        .Field("CriticalHealth", &kv_AIShooterHealth::CriticalHealth)
        .Field("DamagePopUp", &kv_AIShooterHealth::DamagePopUp)
        .Field("DamageTarget", &kv_AIShooterHealth::DamageTarget)
        .Property<std::string>("gruntSoundLib", [](kv_AIShooterHealth& h, const std::string& name) {
            // Loading happens when the property is applied, and the member takes whatever Load
            // returns for that name.
            h.gruntSoundLib = engine::Resources::Load<GruntSoundLib>(name);
        });
    r.Register<kv_AIAnimation>("kv_AIAnimation")
        .Field("mRigidBody", &kv_AIAnimation::mRigidBody)
        .Field("HitBoxes", &kv_AIAnimation::HitBoxes)
        .Field("m_animator", &kv_AIAnimation::m_animator);
    // Only these four values of the brain can be set from data; any other member keeps what the
    // class gives it until code changes it.
    r.Register<kv_FighterBrainBT>("kv_FighterBrainBT")
        .Field("IsPatrollingDisabled", &kv_FighterBrainBT::IsPatrollingDisabled)
        .Field("findNextPatrolRadius", &kv_FighterBrainBT::findNextPatrolRadius)
        .Field("CoolDownTime", &kv_FighterBrainBT::CoolDownTime)
        .Field("Aggressiveness", &kv_FighterBrainBT::Aggressiveness);
    // Registered without fields, so it can be created by name but this entry offers nothing to
    // set.
    r.Register<kv_AIMananger>("kv_AIMananger");
    r.Register<BotSpawnManager>("BotSpawnManager").Field("botHolderName", &BotSpawnManager::botHolderName);
    RegisterAITacticsTypes();
}
