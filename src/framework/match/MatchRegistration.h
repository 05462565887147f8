#pragma once
// Scene-file registration of the match layer's component types (with the settings asset's
// records and the networking client's view). Call before loading a level.
void RegisterMatchTypes();
