/*
 * Binds the match layer's component types, their editable fields and one enum to the text names
 * that scene files use. RegisterMatchTypes first has the seams, engine, settings and network types
 * declared, then adds its own entries to the shared component registry. Each entry pairs a string
 * with a C++ type or member pointer, and the two are independent, so renaming a member in code
 * leaves the scene-file name as it was.
 */
#include "framework/match/MatchRegistration.h"

#include "engine/ComponentRegistry.h"
#include "engine/EngineTypes.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_ChatRoom.h"
#include "framework/match/kv_CustomDeathMatch.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_ObjectPooling.h"
#include "framework/match/kv_OfflineRoom.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/match/kv_RoomSettings.h"
#include "framework/match/kv_SpawnPoint.h"
#include "framework/match/kv_UpdateManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkView.h"

void RegisterMatchTypes() {
    MatchHooks::DeclareSeams();
    engine::RegisterEngineTypes();
    RegisterSettingsTypes();
    platform::RegisterNetworkTypes();
    // Taken by reference so that the entries land in the shared registry and not in a local copy.
    auto& r = engine::ComponentRegistry::Get();

    // The strings are lookup keys, spelling included: changing "OneMacht" here alone would stop
    // data that holds the old name from matching.
    r.RegisterEnum<RoundStyle>({{"Rounds", RoundStyle::Rounds}, {"OneMacht", RoundStyle::OneMacht}});
    r.Register<kv_UpdateManager>("kv_UpdateManager").Field("SlowUpdateTime", &kv_UpdateManager::SlowUpdateTime);
    // A plain record nested in kv_ObjectPooling, hence RegisterStruct; it is registered ahead of
    // the component it belongs to.
    r.RegisterStruct<kv_ObjectPooling::PreRegister>("PreRegister")
        .Field("Name", &kv_ObjectPooling::PreRegister::Name)
        .Field("Prefab", &kv_ObjectPooling::PreRegister::Prefab)
        .Field("Lenght", &kv_ObjectPooling::PreRegister::Lenght);
    r.Register<kv_ObjectPooling>("kv_ObjectPooling").Field("RegistreOnStart", &kv_ObjectPooling::RegistreOnStart);
    r.Register<kv_OfflineRoom>("kv_OfflineRoom")
        .Field("gameMode", &kv_OfflineRoom::gameMode)
        .Field("withBots", &kv_OfflineRoom::withBots)
        .Field("autoTeamSelection", &kv_OfflineRoom::autoTeamSelection)
        .Field("maxPlayers", &kv_OfflineRoom::maxPlayers)
        .Field("networkObjectTemplate", &kv_OfflineRoom::networkObjectTemplate);
    r.Register<kv_SpawnPoint>("kv_SpawnPoint").Field("team", &kv_SpawnPoint::team).Field("SpawnSpace", &kv_SpawnPoint::SpawnSpace);
    // Just the members chained here are bound by name. A new member that scenes should set needs
    // its own Field call, or it keeps its C++ initial value on loading.
    r.Register<kv_GameManager>("kv_GameManager")
        .Field("DrawSpawnPoints", &kv_GameManager::DrawSpawnPoints)
        .Field("WaitingPlayersAmount", &kv_GameManager::WaitingPlayersAmount)
        .Field("TutorialHandlerObject", &kv_GameManager::TutorialHandlerObject)
        .Field("MiniMapCanvas", &kv_GameManager::MiniMapCanvas);
    // Registered by type name alone, as is the next one, so neither has a field bound here.
    r.Register<kv_RoomSettings>("kv_RoomSettings");
    r.Register<kv_CustomDeathMatch>("kv_CustomDeathMatch");
    r.Register<kv_ChatRoom>("kv_ChatRoom")
        .Field("AllKey", &kv_ChatRoom::AllKey)
        .Field("TeamKey", &kv_ChatRoom::TeamKey)
        .Field("MaxMsn", &kv_ChatRoom::MaxMsn)
        .Field("InputUI", &kv_ChatRoom::InputUI)
        .Field("m_InputField", &kv_ChatRoom::m_InputField);
    r.Register<kv_RoomMenu>("kv_RoomMenu")
        .Field("ScoreboardKey", &kv_RoomMenu::ScoreboardKey)
        .Field("PauseMenuKey", &kv_RoomMenu::PauseMenuKey)
        .Field("DelayLeave", &kv_RoomMenu::DelayLeave);
    // m_countdown and countDown are two separate members whose names nearly match, so keep each
    // string with its own pointer.
    r.Register<kv_MatchTimeManager>("kv_MatchTimeManager")
        .Field("RestingTimeSpeedPerUpdate", &kv_MatchTimeManager::RestingTimeSpeedPerUpdate)
        .Field("m_countdown", &kv_MatchTimeManager::m_countdown)
        .Field("countDown", &kv_MatchTimeManager::countDown);
}
