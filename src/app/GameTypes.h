#pragma once
// Every component type the game's scenes and templates name, registered once before the
// first scene loads.

namespace app {

void RegisterGameTypes();

} // namespace app
