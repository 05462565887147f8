/*
 * Moves a sound emitter along a river in two steps of different pace: a repeating check picks a
 * target point, and LateUpdate eases the emitter toward it. Start gathers the control points and
 * starts the check; the spawn event supplies the player. closestPointOnPath and hasTarget_ carry
 * the result from one step to the other.
 */
#include "framework/audio/RiverSFXFollow.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "platform/spline/RiverSpline.h"

// InvokeRepeating in Start refers to the check by this name, so it is registered before Start can
// run.
RiverSFXFollow::RiverSFXFollow() { RegisterMethod(CheckMethod, [this] { FindClosestPointOnPath(); }); }

void RiverSFXFollow::Start() {
    waypoints.clear();
    for (const platform::RiverSpline* spline : gameObject()->GetComponentsInChildren<platform::RiverSpline>()) {
        const std::vector<glm::vec3> points = spline->ControlPointPositions();
        waypoints.insert(waypoints.end(), points.begin(), points.end());
    }
    engine::Transform* emitter = riverSFXObject.get();
    engine::AudioSource* source = emitter ? emitter->gameObject()->GetComponentInChildren<engine::AudioSource>() : nullptr;
    if (waypoints.size() < 2) {
        // No segment to follow: the emitter would sound from wherever it was placed.
        if (source) source->Stop();
        return;
    }
    if (source) source->volume = volume;
    InvokeRepeating(CheckMethod, 0.f, CheckInterval);
}

void RiverSFXFollow::OnEnable() {
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &RiverSFXFollow::OnLocalPlayerSpawn});
}

void RiverSFXFollow::OnDisable() {
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &RiverSFXFollow::OnLocalPlayerSpawn});
}

void RiverSFXFollow::OnLocalPlayerSpawn() {
    const kv_GameManager* gm = kv_GameManager::Instance();
    engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
    playerRef = engine::Ref<engine::Transform>(player ? player->transform() : nullptr);
}

glm::vec3 RiverSFXFollow::ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    if (lengthSquared <= 1e-12f) return a;
    // For a = (0,0,0), b = (10,0,0) and p = (3,4,0), t = 30 / 100 = 0.3 and the result is (3,0,0);
    // p = (-5,0,0) gives -0.5, clamped to 0, so the result is a.
    const float t = std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.f, 1.f);
    return a + ab * t;
}

void RiverSFXFollow::FindClosestPointOnPath() {
    const engine::Transform* player = playerRef.get();
    if (!isActiveAndEnabled() || !player || waypoints.size() < 2) return;
    const glm::vec3 p = player->position();
    // Sorting a copy keeps waypoints in river order; squared distances sort the same way without a
    // root.
    std::vector<glm::vec3> nearest = waypoints;
    const auto distance = [&p](const glm::vec3& w) { return glm::dot(w - p, w - p); };
    std::stable_sort(nearest.begin(), nearest.end(),
                     [&](const glm::vec3& a, const glm::vec3& b) { return distance(a) < distance(b); });
    closestPointOnPath = ClosestPointOnSegment(p, nearest[0], nearest[1]);
    hasTarget_ = true;
}

void RiverSFXFollow::LateUpdate() {
    engine::Transform* emitter = riverSFXObject.get();
    // Until a first check has found a point, the target is still the origin, so the emitter stays
    // put.
    if (!emitter || !hasTarget_) return;
    // A 0.02 s frame covers 2% of the remaining gap; the cap keeps a frame longer than 1 s from
    // overshooting.
    const float t = std::min(1.f, engine::Time::deltaTime());
    emitter->SetPosition(glm::mix(emitter->position(), closestPointOnPath, t));
}
