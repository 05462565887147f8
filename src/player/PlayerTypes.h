#pragma once
// Registers the player's component types and records with the scene loader.
void RegisterPlayerTypes();
