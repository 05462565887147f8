/*
 * Gathers the camp's bots from the roster, counts the local kills among them and lights a
 * camp-fire once the count reaches the number gathered. Start launches a routine that polls until
 * the match is playing and then fills `enemies` once; kill matching, the cleared test and the
 * aggression rise all work from that list. A camp that finds no bots lights its fire at once
 * instead. Scenery is switched separately, by the distance between camp ids.
 */
#include "campaign/CampController.h"

#include <cstdlib>

#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_FighterBrainBT.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/Camp.h"
#include "campaign/CampSiteActivator.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"

namespace {
// Without a progress controller the answer is 0, so an empty camp with a positive id still reports
// itself cleared.
int LastCampWithinLastCheckpoint() {
    const BrawlerGameProgressController* progress = BrawlerGameProgressController::Instance();
    return progress ? progress->GetLastCampIdWithinLastCheckPoint() : 0;
}
} // namespace

// OnLocalKill schedules the fire through Invoke with this same string, so the two names must
// match.
void CampController::Awake() { RegisterMethod("InstantiateCamp", [this] { InstantiateCamp(); }); }

void CampController::OnEnable() {
    kv_EventHandler::onLocalKill.Add({this, &CampController::OnLocalKill});
    CampSiteActivator::PlayerEntersCampSite.Add({this, &CampController::ToggleCampFireBasedOnId});
}

void CampController::OnDisable() {
    kv_EventHandler::onLocalKill.Remove({this, &CampController::OnLocalKill});
    CampSiteActivator::PlayerEntersCampSite.Remove({this, &CampController::ToggleCampFireBasedOnId});
}

void CampController::Start() {
    if (engine::Transform* reference = campReference.get()) transform()->SetPosition(reference->position());
    gameObject()->name = "CampController - " + std::to_string(campId);
    StartRoutine(IdentifyEnemiesWhenPlaying());
}

engine::Routine CampController::IdentifyEnemiesWhenPlaying() {
    // The roster is complete only once the match plays (the spawner registers at start).
    engine::WaitForSeconds first{FirstLookAfter};
    co_await first;
    for (;;) {
        kv_GameManager* gm = kv_GameManager::Instance();
        if (gm && gm->GameMatchState == MatchState::Playing) break;
        engine::WaitForSeconds again{LookAgainEvery};
        co_await again;
    }
    IdentifyEnemies();
}

void CampController::IdentifyEnemies() {
    if (kv_AIMananger* roster = kv_AIMananger::Instance())
        for (kv_AIShooterAgent* agent : roster->GetAIsBelongsToCamp(campId)) enemies.emplace_back(agent->gameObject());
    engine::Debug::Log("> Camp-" + std::to_string(campId) + " identified the respective bots-" +
                       std::to_string(enemies.size()));

    const int resumedAfter = LastCampWithinLastCheckpoint();
    // In a level with camp sites the scenery starts out around the resumed camp; without one it
    // stays as the scene has it.
    if (engine::FindObjectOfType<CampSiteActivator>()) ToggleCampFireBasedOnId(resumedAfter);

    if (!enemies.empty()) return;
    // Cleared before the saved checkpoint: its enemies were removed at start. Its fire is
    // lit without a camp-cleared, so saved checkpoints are not raised again. A camp past
    // the saved checkpoint (its enemies fell before that save, or it never had any) must
    // still report, or the checkpoint it belongs to can never be cleared.
    InstantiateCamp();
    // The id difference is 0, so this switches the camp's own scenery on even if the call above
    // hid it: resuming after camp 5 hides camp 1, and this shows it again.
    ToggleCampFireBasedOnId(campId);
    // Resumed after camp 2, an empty camp 2 stays silent while an empty camp 3 reports.
    if (campId > resumedAfter) kv_EventHandler::CampClearedEvent(campId);
}

bool CampController::BelongsToCamp(const std::string& killed) const {
    // A bot's object may already bear the die suffix when the kill arrives, so the plain name is
    // tried first and the suffixed one second.
    for (const auto& enemy : enemies)
        if (enemy && enemy->name == killed) return true;
    const std::string dead = killed + kv_AIShooterAgent::DieSuffix;
    for (const auto& enemy : enemies)
        if (enemy && enemy->name == dead) return true;
    return false;
}

void CampController::OnLocalKill(const KillInfo& info) {
    if (!BelongsToCamp(info.Killed)) return;
    ++noOfEnemyGotKilledFromTheUnit;
    // The list keeps its length when a bot's object is gone, so the target stays fixed: with three
    // bots the third kill clears the camp. Camp-cleared goes out at once, the fire follows
    // CampFireDelay later.
    if (noOfEnemyGotKilledFromTheUnit == static_cast<int>(enemies.size())) {
        Invoke("InstantiateCamp", CampFireDelay);
        kv_EventHandler::CampClearedEvent(campId);
    }
    RaiseAggression();
}

void CampController::RaiseAggression() {
    const kv_GameData* data = kv_GameData::Instance();
    if (!data || !data->AllowAIAdaptiveAggressionFactorOnAIGetsKilled) return;
    // The factor is added on each kill, so two kills raise a remaining bot's Aggressiveness by
    // twice the factor.
    for (const auto& enemy : enemies)
        if (enemy)
            if (auto* brain = enemy->GetComponent<kv_FighterBrainBT>()) brain->Aggressiveness += data->AIAdaptiveAggressionFactor;
}

void CampController::InstantiateCamp() {
    if (!hasCampFire) return;
    engine::Debug::Log("> Instantiate Camp - " + std::to_string(campId));
    engine::GameObject* fire = engine::Instantiate(campPrefab, transform());
    if (!fire) {
        engine::Debug::LogError("The camp-fire template \"" + campPrefab + "\" of camp " + std::to_string(campId) +
                                " could not be made");
        return;
    }
    fire->transform()->localPosition = glm::vec3(0.f);
    fire->name = "Camp - " + std::to_string(campId);
    Camp* camp = fire->GetComponent<Camp>();
    if (!camp) camp = fire->AddComponent<Camp>();
    camp->campController = this;
    if (auto* sphere = fire->GetComponent<engine::SphereCollider>()) {
        sphere->isTrigger = true;
        sphere->radius = static_cast<float>(fireCampRadius);
    }
    // Reached only when a fire was really made; a camp without one leaves the progress record's
    // current camp unchanged.
    CampActivated.Invoke(campId);
}

void CampController::ToggleCampFireBasedOnId(int id) {
    // For id 3 the camps 2, 3 and 4 are shown and the others hidden.
    if (engine::Transform* reference = campReference.get()) reference->gameObject()->SetActive(std::abs(campId - id) <= 1);
}
