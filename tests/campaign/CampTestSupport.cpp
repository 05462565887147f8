/*
 * Builds a campaign level from camps, checkpoints and a brawler mode made in code, and records
 * what the level announces. SetUp extends the base fixture with further level types and a
 * camp-fire template; LoadWith puts the recorder and the caller's pieces into the freshly woken
 * scene, and RunUntilPlaying steps frames until the match is on. A saved record has to be in place
 * before LoadWith, because the level reads it while loading. Kill then pushes the level on through
 * the event hub, and the recorder holds what came back.
 */
#include "CampTestSupport.h"

#include "campaign/CampController.h"
#include "campaign/CampSiteActivator.h"
#include "campaign/CampaignLevelTypes.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "campaign/CheckpointEnemyManager.h"
#include "campaign/kv_BrawlerMode.h"
#include "engine/Engine.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"

namespace camptest {

// Each subscription is a pair of object and member function on a static event. OnDisable builds
// the same pairs to remove them, so a line added here needs its twin there, or the event keeps
// pointing at a recorder that is gone.
void LevelEvents::OnEnable() {
    kv_EventHandler::onCampCleared.Add({this, &LevelEvents::OnCampCleared});
    kv_EventHandler::onCheckPointCleared.Add({this, &LevelEvents::OnCheckpointCleared});
    kv_EventHandler::BrawlerGameover.Add({this, &LevelEvents::OnGameover});
    CampController::CampActivated.Add({this, &LevelEvents::OnCampFire});
    CampSiteActivator::PlayerEntersCampSite.Add({this, &LevelEvents::OnCampSite});
    kv_MatchTimeManager::onLevelComplete.Add({this, &LevelEvents::OnLevelComplete});
}

void LevelEvents::OnDisable() {
    kv_EventHandler::onCampCleared.Remove({this, &LevelEvents::OnCampCleared});
    kv_EventHandler::onCheckPointCleared.Remove({this, &LevelEvents::OnCheckpointCleared});
    kv_EventHandler::BrawlerGameover.Remove({this, &LevelEvents::OnGameover});
    CampController::CampActivated.Remove({this, &LevelEvents::OnCampFire});
    CampSiteActivator::PlayerEntersCampSite.Remove({this, &LevelEvents::OnCampSite});
    kv_MatchTimeManager::onLevelComplete.Remove({this, &LevelEvents::OnLevelComplete});
}

void CampLevel::SetUp() {
    CampaignLevel::SetUp();
    RegisterCampaignLevelTypes();
    // Needs the data root that the base SetUp has just made. AddCamp gives this template's name to
    // its camps as their prefab.
    data->Write(std::string("templates/") + CampFireTemplate + ".json",
                R"({"name": "CampFire", "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Camp"}]})");
}

void CampLevel::LoadWith(const std::function<void()>& setUp) {
    // The recorder comes first, so `events` is set by the time `setUp` runs. `setUp` is captured
    // by value because the fixture keeps `onLoaded` after this call returns; an empty function is
    // accepted.
    onLoaded = [this, setUp] {
        events = engine::Engine::Get().CreateGameObject("Events")->AddComponent<LevelEvents>();
        if (setUp) setUp();
    };
    Load();
}

void CampLevel::Save(const std::string& record) {
    Store(record);
    platform->userData[LevelName] = record;
}

void CampLevel::RunUntilPlaying() {
    // The manager is looked up again on each pass, since it may not exist in the first frames. The
    // limit of 600 frames turns a match that never starts into a failure instead of an endless
    // loop.
    for (int i = 0; i < 600; ++i) {
        kv_GameManager* gm = kv_GameManager::Instance();
        if (gm && gm->GameMatchState == MatchState::Playing) return;
        Frame();
    }
    // FAIL leaves only this function; the calling test runs on unless it checks for the failure
    // itself.
    FAIL() << "the match never started";
}

CampController* CampLevel::AddCamp(int campId, bool withScenery) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("Camp");
    auto* camp = go->AddComponent<CampController>();
    camp->campId = campId;
    camp->campPrefab = CampFireTemplate;
    if (withScenery) camp->campReference = engine::Engine::Get().CreateGameObject("Scenery")->transform();
    return camp;
}

CheckpointEnemyManager* CampLevel::AddCheckpoint(int checkpointId, std::vector<int> campIds) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("Checkpoint");
    auto* trigger = go->AddComponent<CheckpointAreaTrigger>();
    trigger->checkPointId = checkpointId;
    // The trigger and the manager share one object, so destroying it when the area is reached
    // would take the manager along before its camps are cleared.
    trigger->destroyOnComplete = false;
    auto* manager = go->AddComponent<CheckpointEnemyManager>();
    manager->checkpointCampIds = std::move(campIds);
    return manager;
}

kv_BrawlerMode* CampLevel::AddMode() { return engine::Engine::Get().CreateGameObject("Mode")->AddComponent<kv_BrawlerMode>(); }

void CampLevel::Kill(const std::string& name) {
    KillInfo info;
    // Only the event is sent: the bot's own health and death flag stay as they were, and the
    // victim is known by its name alone.
    info.Killer = "Offline Player";
    info.Killed = name;
    kv_EventHandler::FireLocalKillEvent(info);
}

} // namespace camptest
