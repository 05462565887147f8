/*
 * Hides the splash on Start only when an installed platform adapter reports existing, initialised
 * services.
 */
#include "framework/boot/LoadingScreenScript.h"

#include "framework/lobby/LobbyPlatform.h"

void LoadingScreenScript::Start() {
    auto& platform = ILobbyPlatform::Current();
    if (platform && platform->Exists() && platform->IsInitialized() && splashBg) splashBg->SetActive(false);
}
