#pragma once
// Registers the combat components, the stance, dice and force records and their
// enumerations with the ComponentRegistry, and the animator-state listener
// "CombatAnimState". Call once at start-up and in test fixtures; calling again is harmless.
//
// Stance holder asset: {"stances": ["Player_Tap", "React_Head", ...]} (stance asset names).
// Stance asset: {"type": "CombatAttackStance" | "CombatReactStance", <the stance's fields>};
// "damageDice" names a dice asset, "animationClip" a clip asset (animation/clips/<name>).
namespace Velqo::Framework::Combat {

void RegisterCombatTypes();

} // namespace Velqo::Framework::Combat
