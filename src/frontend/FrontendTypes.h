#pragma once
// Registers the front end's component types with the scene loader.
void RegisterFrontendTypes();
