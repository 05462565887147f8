/*
 * Ties the names used in scene data to the player's combat enums and component fields, through the
 * engine's component registry. RegisterPlayerCombatTypes first runs RegisterPlayerTypes, then adds
 * the enum names, then the components whose fields use them. Scene data is matched by the quoted
 * strings, so changing one cuts off data that still uses the old spelling.
 */
#include "player/PlayerCombatTypes.h"

#include "engine/ComponentRegistry.h"
#include "player/AutoTargetingCS.h"
#include "player/PlayerMeleeComboAnimation.h"
#include "player/PlayerTypes.h"
#include "player/TouchButtons.h"

void RegisterPlayerCombatTypes() {
    RegisterPlayerTypes();
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterEnum<AutoTargetingCS::TargetPriority>({{"EnemyAttack", AutoTargetingCS::TargetPriority::EnemyAttack},
                                                    {"EnemyAttackAlly", AutoTargetingCS::TargetPriority::EnemyAttackAlly},
                                                    {"NearestEnemy", AutoTargetingCS::TargetPriority::NearestEnemy}});
    r.RegisterEnum<UpdateCombatIcon::CombatButton>({{"Attack", UpdateCombatIcon::CombatButton::Attack}});

    // The scene key is "animator" although the member is animatorRef, so the member can be renamed
    // without touching scene data.
    r.Register<PlayerMeleeComboAnimation>("PlayerMeleeComboAnimation")
        .Field("animator", &PlayerMeleeComboAnimation::animatorRef);
    // _touchAndHoldButton points at a kv_TouchAndHoldButton, a type that
    // RegisterPlayerControlTypes registers.
    r.Register<UpdateCombatIcon>("UpdateCombatIcon")
        .Field("combatButton", &UpdateCombatIcon::combatButton)
        .Field("_touchAndHoldButton", &UpdateCombatIcon::_touchAndHoldButton);
    r.Register<AutoTargetingCS>("AutoTargetingCS")
        .Field("acquisitionRange", &AutoTargetingCS::acquisitionRange)
        .Field("attackRange", &AutoTargetingCS::attackRange)
        .Field("dragToCloseRange", &AutoTargetingCS::dragToCloseRange)
        .Field("scanTheRangeEverySecond", &AutoTargetingCS::scanTheRangeEverySecond)
        .Field("lookAtSpeed", &AutoTargetingCS::lookAtSpeed)
        .Field("targetPriorities", &AutoTargetingCS::targetPriorities)
        .Field("targetLayerMask", &AutoTargetingCS::targetLayerMask)
        .Field("movementsEnabled", &AutoTargetingCS::movementsEnabled)
        .Field("dragToCloseInGap", &AutoTargetingCS::dragToCloseInGap)
        .Field("changeTargetPriorityWise", &AutoTargetingCS::changeTargetPriorityWise);
}
