#pragma once
// Registers the enemy's tactics and feedback types (tickets, senses, weapon, weapon drop,
// boss entry, small parts) with the scene loader.
void RegisterAITacticsTypes();
