/*
 * Keeps one shared list of cover points and answers position queries over it. Points add
 * themselves in Awake, and the queries work on a fresh list of the live ones, so a destroyed point
 * is skipped without being taken out. The radius queries pick at random and leave use times alone.
 * The close-cover queries take the nearest point and pass it through CheckCoverUsage, which stamps
 * the result so that a later caller within UsageTime is sent to a neighbour.
 */
#include "ai/kv_AICoverPoint.h"

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "framework/utils/Utilities.h"

using Velqo::Utils::Utilities;

glm::vec3 kv_AICoverPoint::position() const { return transform()->position(); }

void kv_AICoverPoint::Awake() {
    if (!CoverManager) CoverManager = engine::FindObjectOfType<kv_AICovertPointManager>(true);
    kv_AICovertPointManager::Register(this);
}

std::vector<engine::Ref<kv_AICoverPoint>>& kv_AICovertPointManager::AllCovers() {
    static engine::SessionValue<std::vector<engine::Ref<kv_AICoverPoint>>> covers{{}};
    return covers.get();
}

void kv_AICovertPointManager::Register(kv_AICoverPoint* point) {
    if (point) AllCovers().emplace_back(point);
}

void kv_AICovertPointManager::OnDestroy() { AllCovers().clear(); }

std::vector<kv_AICoverPoint*> kv_AICovertPointManager::Live() {
    std::vector<kv_AICoverPoint*> out;
    for (const auto& point : AllCovers())
        if (point) out.push_back(point.get());
    return out;
}

kv_AICoverPoint* kv_AICovertPointManager::GetCoverOnRadius(int campsiteId, const glm::vec3& origin, float radius,
                                                          const glm::vec3& excludePos) const {
    const std::vector<kv_AICoverPoint*> all = Live();
    std::vector<kv_AICoverPoint*> candidates;
    kv_AICoverPoint* firstOfCamp = nullptr;
    for (kv_AICoverPoint* point : all) {
        if (point->campSiteId != campsiteId) continue;
        if (!firstOfCamp) firstOfCamp = point;
        const glm::vec3 at = point->position();
        // The exclusion is an exact comparison, so it works when the caller hands back a position
        // read from a point, not one measured from a walking agent.
        if (glm::distance(at, origin) <= radius && at != excludePos) candidates.push_back(point);
    }
    if (!candidates.empty()) return Utilities::PickRandom(candidates);
    // This fallback ignores both the radius and the excluded position: a camp with a single point
    // gets that point again.
    if (firstOfCamp) return firstOfCamp;
    return Utilities::PickRandom(all);
}

std::optional<glm::vec3> kv_AICovertPointManager::GetPatrolPoint(int campId, const glm::vec3& home, float radius,
                                                                 const glm::vec3& exclude) const {
    if (const kv_AICoverPoint* point = GetCoverOnRadius(campId, home, radius, exclude)) return point->position();
    return std::nullopt;
}

kv_AICoverPoint* kv_AICovertPointManager::Nearest(const glm::vec3& source, float limit,
                                                  const kv_AICoverPoint* skip) const {
    kv_AICoverPoint* best = nullptr;
    // Starting at the limit makes it exclusive, and the strict comparison below leaves a tie to
    // the point registered first.
    float bestDistance = limit;
    for (kv_AICoverPoint* point : Live()) {
        if (point == skip) continue;
        const float d = glm::distance(point->position(), source);
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
        }
    }
    return best;
}

kv_AICoverPoint* kv_AICovertPointManager::GetCloseCover(const glm::vec3& source) const {
    return CheckCoverUsage(Nearest(source, MaxDistance, nullptr));
}

kv_AICoverPoint* kv_AICovertPointManager::GetCloseCover(const glm::vec3& source,
                                                        const kv_AICoverPoint* overridePoint) const {
    return CheckCoverUsage(Nearest(source, MaxDistance, overridePoint));
}

kv_AICoverPoint* kv_AICovertPointManager::GetCloseCoverForced(const glm::vec3& source) const {
    return CheckCoverUsage(Nearest(source, ForcedSearchLimit, nullptr));
}

kv_AICoverPoint* kv_AICovertPointManager::GetCoverOnRadius(const glm::vec3& source, float radius) const {
    const std::vector<kv_AICoverPoint*> all = Live();
    std::vector<kv_AICoverPoint*> inReach;
    for (kv_AICoverPoint* point : all)
        if (glm::distance(point->position(), source) <= radius) inReach.push_back(point);
    return Utilities::PickRandom(inReach.empty() ? all : inReach);
}

kv_AICoverPoint* kv_AICovertPointManager::CheckCoverUsage(kv_AICoverPoint* point) const {
    if (!point) return nullptr;
    const float now = engine::Time::time();
    // With UsageTime 10, a point stamped at 100 gives way at 104 (4 < 10) and is free at 110.
    // Without live neighbours the busy point is handed out anyway.
    if (now - point->lastUseTime() < UsageTime) {
        std::vector<kv_AICoverPoint*> neighbours;
        for (const auto& n : point->NeighbordPoints)
            if (n) neighbours.push_back(n.get());
        // The neighbour's own use time is not looked at. The stamp below goes to the neighbour, so
        // the busy point keeps its old time and frees up on schedule.
        if (!neighbours.empty()) point = Utilities::PickRandom(neighbours);
    }
    point->setLastUseTime(now);
    return point;
}
