#pragma once
// Puts the platform services facade behind the menu's platform interface, and registers
// the services' scene components for the menu scene.
#include <memory>

#include "framework/lobby/LobbyPlatform.h"

namespace app {

std::shared_ptr<ILobbyPlatform> MakeLobbyPlatform();
void RegisterServiceTypes();

} // namespace app
