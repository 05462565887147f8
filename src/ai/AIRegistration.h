#pragma once
// Registers the enemy component types (and those they build on) with the scene loader.
void RegisterAITypes();
