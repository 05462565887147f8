/*
 * Registers six interfaces with the seam framework, each under its own name, with the level as its
 * place and a phrase describing what stands behind it.
 */
#include "ai/EnemySeams.h"

#include "ai/BossEntryHooks.h"
#include "ai/EnemyHooks.h"
#include "framework/match/Seams.h"

void DeclareEnemySeams() {
    using Seams::Where;
    // The quoted name repeats the template type, so a rename must change both.
    Seams::DeclareInterface<IEnemyProgress>("IEnemyProgress", {Where::Level}, "the campaign progress controller");
    Seams::DeclareInterface<ICampSite>("ICampSite", {Where::Level}, "the camp sites");
    Seams::DeclareInterface<IPlayerRestingState>("IPlayerRestingState", {Where::Level}, "the camp-fire resting system");
    Seams::DeclareInterface<IPatrolPointSource>("IPatrolPointSource", {Where::Level}, "the cover-point manager");
    Seams::DeclareInterface<IEnemyKillFeed>("IEnemyKillFeed", {Where::Level}, "the HUD's kill feed");
    Seams::DeclareInterface<IMajorEntryPoint>("IMajorEntryPoint", {Where::Level}, "the real-time cut-scene handler");
}
