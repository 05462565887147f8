#pragma once
// Registers the player's control types (touch widgets, touch hub and combat HUD, camera
// director, animation driver) with the scene loader.
void RegisterPlayerControlTypes();
