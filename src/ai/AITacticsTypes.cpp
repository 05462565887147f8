/*
 * Describes the enemy's tactics, sense and weapon types to the component registry, so that each
 * can be found by a string name and its listed members filled in by name. One function does it all
 * as a run of chained calls on one registry. Enums and the weapon struct are described just ahead
 * of the components that declare them, and types with nothing to load are registered by name
 * alone.
 */
#include "ai/AITacticsTypes.h"

#include "ai/AIAttackHighlighter.h"
#include "ai/AI_AnimCallbacks.h"
#include "ai/AI_Melee.h"
#include "ai/AlertBus.h"
#include "ai/AiWeaponDrop.h"
#include "ai/AttackTicketSystem.h"
#include "ai/BossCutsceneBot.h"
#include "ai/BotClassificationBase.h"
#include "ai/BotComponentsInfo.h"
#include "ai/PerceptionSenses.h"
#include "ai/SkinnedMeshRenderer.h"
#include "ai/kv_AICoverPoint.h"
#include "ai/kv_AIRankAgents.h"
#include "ai/kv_AIWeapon.h"
#include "engine/ComponentRegistry.h"

// The quoted name and the member pointer beside it are independent. A C++ member can be renamed
// here without touching data as long as its string stays, while changing a string changes the name
// that data has to use.
void RegisterAITacticsTypes() {
    using Velqo::Framework::AI::AIAttackTicketSystem;
    // Taken by reference so that every registration below lands in the shared registry and not in
    // a local copy.
    auto& r = engine::ComponentRegistry::Get();
    // Only the tuning values are listed. The ticket owners, the waiting list and the slots are
    // built up while the game runs and have no place in data. The outer ring has no size of its
    // own: an ellipseXSize of 4 with an outerEllipseMultiplier of 1.5 makes it 6.
    r.Register<AIAttackTicketSystem>("AIAttackTicketSystem")
        .Field("maxAICanHaveAttackTicket", &AIAttackTicketSystem::maxAICanHaveAttackTicket)
        .Field("allowToOverrideAttackTicket", &AIAttackTicketSystem::allowToOverrideAttackTicket)
        .Field("ellipseXSize", &AIAttackTicketSystem::ellipseXSize)
        .Field("ellipseYSize", &AIAttackTicketSystem::ellipseYSize)
        .Field("outerEllipseMultiplier", &AIAttackTicketSystem::outerEllipseMultiplier)
        .Field("allowMovementBetweenEllipses", &AIAttackTicketSystem::allowMovementBetweenEllipses)
        .Field("randomOffsetDuringMovementsWhileWaiting", &AIAttackTicketSystem::randomOffsetDuringMovementsWhileWaiting)
        .Field("increaseTicketHolderDueToLowHealth", &AIAttackTicketSystem::increaseTicketHolderDueToLowHealth)
        .Field("lowHealth", &AIAttackTicketSystem::lowHealth);

    // C++ can't list enumerators by itself, so each is paired with its name by hand. One added to
    // the enum needs a line here too, or the registry has no name for it.
    r.RegisterEnum<AiListener::HearingType>({{"Firing", AiListener::HearingType::Firing},
                                             {"Movements", AiListener::HearingType::Movements},
                                             {"Death", AiListener::HearingType::Death}});
    r.RegisterEnum<AiListener::TargetPriority>({{"DamagedByEnemy", AiListener::TargetPriority::DamagedByEnemy},
                                                {"AllyDamagedByEnemy", AiListener::TargetPriority::AllyDamagedByEnemy},
                                                {"Nearest", AiListener::TargetPriority::Nearest}});
    r.Register<AiSight>("AiSight")
        .Field("sightRange", &AiSight::sightRange)
        .Field("fieldOfView", &AiSight::fieldOfView)
        .Field("scanTheRangeAfterEverySecond", &AiSight::scanTheRangeAfterEverySecond)
        .Field("layerMask", &AiSight::layerMask);
    // Shares two field names with AiSight. They belong to the type they are chained to, so the
    // scan interval and layer mask of hearing are set apart from those of sight.
    r.Register<AiListener>("AiListener")
        .Field("listener", &AiListener::listener)
        .Field("hearingRange", &AiListener::hearingRange)
        .Field("movementDetectionRange", &AiListener::movementDetectionRange)
        .Field("firingDetectionRange", &AiListener::firingDetectionRange)
        .Field("priorities", &AiListener::priorities)
        .Field("targetPriorities", &AiListener::targetPriorities)
        .Field("scanTheRangeAfterEverySecond", &AiListener::scanTheRangeAfterEverySecond)
        .Field("layerMask", &AiListener::layerMask);

    using AIWeapon = kv_AIShooterWeapon::AIWeapon;
    // A plain struct, not a component, hence RegisterStruct. WeaponObject matters to AiWeaponDrop
    // as well: a weapon without one is never dropped, and after a drop that object is switched
    // off.
    r.RegisterStruct<AIWeapon>("AIWeapon")
        .Field("Name", &AIWeapon::Name)
        .Field("GunID", &AIWeapon::GunID)
        .Field("Bullets", &AIWeapon::Bullets)
        .Field("AttackRate", &AIWeapon::AttackRate)
        .Field("Damage", &AIWeapon::Damage)
        .Field("BulletName", &AIWeapon::BulletName)
        .Field("WeaponObject", &AIWeapon::WeaponObject)
        .Field("FirePoint", &AIWeapon::FirePoint);
    r.Register<kv_AIShooterWeapon>("kv_AIShooterWeapon").Field("m_AIWeapons", &kv_AIShooterWeapon::m_AIWeapons);
    // No fields: the weapon component is looked up in Start, and the other public members record
    // what the drop did.
    r.Register<AiWeaponDrop>("AiWeaponDrop");
    r.Register<CutsceneBot>("CutsceneBot");
    r.Register<BotClassificationBase>("BotClassificationBase");
    r.Register<kv_AICaptainAgent>("kv_AICaptainAgent")
        .Field("OverrideHealth_", &kv_AICaptainAgent::OverrideHealth_)
        .Field("OverrideHearing_", &kv_AICaptainAgent::OverrideHearing_);
    r.Register<kv_AIOfficerAgent>("kv_AIOfficerAgent")
        .Field("OverrideHealth_", &kv_AIOfficerAgent::OverrideHealth_)
        .Field("OverrideHearing_", &kv_AIOfficerAgent::OverrideHearing_);
    r.Register<kv_AICoverPoint>("kv_AICoverPoint")
        .Field("campSiteId", &kv_AICoverPoint::campSiteId)
        .Field("Crouch", &kv_AICoverPoint::Crouch)
        .Field("NeighbordPoints", &kv_AICoverPoint::NeighbordPoints)
        .Field("CoverManager", &kv_AICoverPoint::CoverManager)
        .Field("TryTimes", &kv_AICoverPoint::TryTimes);
    r.Register<kv_AICovertPointManager>("kv_AICovertPointManager")
        .Field("MaxDistance", &kv_AICovertPointManager::MaxDistance)
        .Field("UsageTime", &kv_AICovertPointManager::UsageTime)
        .Field("ShowGizmos", &kv_AICovertPointManager::ShowGizmos);
    // A limb may be left unset; its scan events then do nothing. The two weapon scan callbacks
    // aren't listed because they are functions, which code has to attach.
    r.Register<AI_AnimCallbacks>("AI_AnimCallbacks")
        .Field("LeftFist", &AI_AnimCallbacks::LeftFist)
        .Field("RightFist", &AI_AnimCallbacks::RightFist)
        .Field("LeftLeg", &AI_AnimCallbacks::LeftLeg)
        .Field("RightLeg", &AI_AnimCallbacks::RightLeg);
    // damageData stays out, as its Damage is overwritten from this field on each contact that gets
    // as far as the player check.
    r.Register<AI_Melee>("AI_Melee").Field("Damage", &AI_Melee::Damage);
    r.Register<BotComponentsInfo>("BotComponentsInfo");
    r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.Register<AIAttackHighlighter>("AIAttackHighlighter")
        .Field("BodyMats", &AIAttackHighlighter::BodyMats)
        .Field("HeadMats", &AIAttackHighlighter::HeadMats)
        .Field("highlightMarker", &AIAttackHighlighter::highlightMarker)
        .Field("highlightEffectTime", &AIAttackHighlighter::highlightEffectTime);

    namespace Alert = Velqo::Framework::AI::Alert;
    // Its one member is the subscriber list, which fills as listeners are enabled.
    r.Register<Alert::AlertDispatcher>("AlertDispatcher");
    // The handler AlertReceived is set by code, so data supplies only whom to listen to.
    r.Register<Alert::AlertListener>("AlertListener").Field("AlertDispatchers", &Alert::AlertListener::AlertDispatchers);
}
