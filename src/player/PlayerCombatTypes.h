#pragma once
// Registers the player's combat types (melee controller, combat icon swapper,
// auto-targeting) with the scene loader.
void RegisterPlayerCombatTypes();
