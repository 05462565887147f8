/*
 * Awake collects the camps in id order and delays Initialize, which measures the marker's bounds
 * and picks the starting camp. After that the camp-clear event moves Target on through
 * SetMarkerTo, while game over and the player's death drop it through DisableMarker. LateUpdate
 * reads Target and the distance written from outside, then shows, places and labels the marker.
 * Init holds LateUpdate back until the bounds exist, even if a camp-clear event has set a target
 * before then.
 */
#include "campaign/ObjectiveMarker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "ai/BotSpawnManager.h"
#include "campaign/CampController.h"
#include "campaign/ScreenProjection.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/media/CameraBrain.h"
#include "framework/match/kv_EventHandler.h"
#include "player/PlayerHooks.h"


// Invoke finds the method by this string, so it must match the one Awake passes.
ObjectiveMarker::ObjectiveMarker() { RegisterMethod("Initialize", [this] { Initialize(); }); }

void ObjectiveMarker::Awake() {
    CampFireCamps.clear();
    auto camps = engine::FindObjectsOfType<CampController>();
    std::stable_sort(camps.begin(), camps.end(), [](const CampController* a, const CampController* b) { return a->campId < b->campId; });
    for (CampController* camp : camps) CampFireCamps.emplace_back(camp);
    BotSpawnManager_ = engine::FindObjectOfType<Velqo::Framework::AI::BotSpawnManager>();
    if (engine::Image* marker = Marker.get())
        if (engine::Transform* parent = marker->transform()->parent())
            MarkerObjectRect = parent->gameObject()->GetComponent<engine::RectTransform>();
    Init = false;
    Invoke("Initialize", InitializeAfter);
}

void ObjectiveMarker::OnEnable() {
    kv_EventHandler::OnCampClear.Add({this, &ObjectiveMarker::SetMarkerToNextCamp});
    kv_EventHandler::BrawlerGameover.Add({this, &ObjectiveMarker::DisableMarker});
    kv_EventHandler::onLocalPlayerDeath.Add({this, &ObjectiveMarker::DisableMarker});
}

void ObjectiveMarker::OnDisable() {
    kv_EventHandler::OnCampClear.Remove({this, &ObjectiveMarker::SetMarkerToNextCamp});
    kv_EventHandler::BrawlerGameover.Remove({this, &ObjectiveMarker::DisableMarker});
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &ObjectiveMarker::DisableMarker});
}

void ObjectiveMarker::Initialize() {
    RefreshScreen();
    int first = 1;
    if (auto* spawner = BotSpawnManager_.get()) {
        spawner->InitBotArray();
        const int camps = static_cast<int>(CampFireCamps.size());
        // Looks for the lowest camp id that still has living bots, taking ids to run from 1 to the
        // number of camps. With counts of 0 for camp 1 and 4 for camp 2 the marker starts at camp
        // 2; when no camp has bots, it starts at 1.
        for (int k = 1; k <= camps; ++k) {
            auto it = spawner->aliveBotArray.find(k);
            if (it != spawner->aliveBotArray.end() && it->second != 0) {
                first = k;
                break;
            }
        }
    }
    SetMarkerTo(first);
    Init = true;
}

void ObjectiveMarker::RefreshScreen() {
    const engine::Rect area = safeArea ? safeArea->ScreenRect() : engine::RectTransform::ScreenArea();
    const glm::vec2 size = MarkerObjectRect ? MarkerObjectRect->size()
                           : Marker && Marker->rectTransform() ? Marker->rectTransform()->size()
                                                               : glm::vec2(0.f);
    // The bounds are for the marker's centre, hence the half size. A 100-wide marker on a
    // 1920-wide screen starting at 0 keeps x between 50 and 1870.
    minX = area.min.x + size.x / 2.f;
    maxX = area.width() - minX;
    minY = area.min.y + size.y / 2.f;
    maxY = area.height() - minY;
}

void ObjectiveMarker::SetMarkerTo(int campId) {
    // An equal id also returns, so a repeated clear event changes nothing. As currentCampID starts
    // at 0, ids must be 1 or higher to be targeted.
    if (currentCampID >= campId) return; // never back
    auto it = std::find_if(CampFireCamps.begin(), CampFireCamps.end(),
                           [campId](const auto& camp) { return camp && camp->campId == campId; });
    // Clearing the last camp ends here: with three camps, clearing 3 asks for 4, which is not
    // found, and the marker hides. currentCampID keeps its value.
    if (it == CampFireCamps.end()) {
        DisableMarker();
        return;
    }
    CampController* camp = it->get();
    Target = camp->campReference ? camp->campReference.get() : camp->transform();
    currentCampID = campId;
}

void ObjectiveMarker::DisableMarker() {
    Target.reset();
    Show(false);
}

void ObjectiveMarker::Show(bool visible) {
    if (engine::Image* marker = Marker.get()) marker->SetEnabled(visible);
    if (engine::Text* label = DistanceTxt.get()) label->SetEnabled(visible);
}

void ObjectiveMarker::LateUpdate() {
    engine::Transform* target = Target.get();
    // Nothing is hidden here when the target is missing, because DisableMarker has already done
    // it.
    if (!target || !Init) return;
    if (!cameraDirector_) cameraDirector_ = FindImplementation<ICameraDirector>();
    const ICameraDirector* director = cameraDirector_.get();
    const bool inCombat = director && director->DirectorState() == CameraDirectorState::CombatCamera;
    // The distance starts at 0, so with the default range the marker stays hidden until a real
    // distance has been written.
    const bool visible = !inCombat && DistanceToTarget >= VisiblityRange;
    Show(visible);
    if (!visible) return;
    const engine::CameraBrain* camera = MainCamera();
    if (!camera) return;
    ScreenPoint p = WorldToScreenPoint(*camera, target->position());
    const engine::Rect area = safeArea ? safeArea->ScreenRect() : engine::RectTransform::ScreenArea();
    // The projection of a point behind the camera is mirrored: left of the centre means the target
    // lies to the right, so x goes to the right bound, and the other way round.
    if (p.behind) p.position.x = p.position.x < area.center().x ? maxX : minX;
    // std::clamp needs its lower bound not to exceed the upper one, which a marker larger than the
    // area would break; the max keeps the call valid.
    p.position.x = std::clamp(p.position.x, minX, std::max(minX, maxX));
    p.position.y = std::clamp(p.position.y, minY, std::max(minY, maxY));
    if (engine::RectTransform* rect = MarkerObjectRect.get()) rect->SetScreenPosition(p.position);
    if (engine::Text* label = DistanceTxt.get())
        label->text = std::to_string(static_cast<int>(std::trunc(DistanceToTarget))) + " m";
}
