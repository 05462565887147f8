/*
 * Runs the registration function of each game module in one fixed sequence, beginning with the
 * engine's own types. Nothing is returned or checked here, so the effect lies wholly in what those
 * functions register. GameSession's constructor makes the call after the platform adapters are in
 * place, and registers the account types separately right after it.
 */
#include "app/GameTypes.h"

#include "ai/AIRegistration.h"
#include "ai/AITacticsTypes.h"
#include "app/LobbyPlatformAdapter.h"
#include "campaign/CampaignLevelTypes.h"
#include "campaign/CampaignRegistration.h"
#include "combat/CombatTypes.h"
#include "engine/EngineTypes.h"
#include "framework/audio/AudioTypes.h"
#include "framework/boot/BootTypes.h"
#include "framework/lobby/LobbyTypes.h"
#include "framework/match/MatchRegistration.h"
#include "framework/settings/kv_GameData.h"
#include "framework/triggers/TriggerTypes.h"
#include "framework/utils/UtilityTypes.h"
#include "frontend/FrontendTypes.h"
#include "frontend/devtools/DevToolTypes.h"
#include "frontend/honor/HonorTypes.h"
#include "frontend/hud/HudTypes.h"
#include "frontend/settings/SettingsScreenTypes.h"
#include "frontend/menu/MenuTypes.h"
#include "player/PlayerCombatTypes.h"
#include "player/PlayerControlTypes.h"
#include "player/PlayerTypes.h"

namespace app {

// Keeps no flag of its own, so running once is up to the caller. A new module's types need a call
// added here before scenes can name them.
void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    Velqo::Utils::RegisterUtilityTypes();
    RegisterSettingsTypes();
    RegisterMatchTypes();
    RegisterBootTypes();
    RegisterAudioTypes();
    RegisterLobbyTypes();
    RegisterServiceTypes();
    Velqo::Framework::RegisterTriggerTypes();
    Velqo::Framework::Combat::RegisterCombatTypes();
    RegisterPlayerTypes();
    RegisterPlayerCombatTypes();
    RegisterPlayerControlTypes();
    RegisterAITypes();
    RegisterAITacticsTypes();
    RegisterCampaignTypes();
    RegisterCampaignLevelTypes();
    RegisterFrontendTypes();
    RegisterHudTypes();
    RegisterHonorTypes();
    RegisterSettingsScreenTypes();
    RegisterDevToolTypes();
    RegisterMenuTypes();
}

} // namespace app
