#pragma once
// Cover points and their scene registry. Level designers scatter the points, each in a camp;
// the fighter brain walks between the points of its own camp as patrol waypoints, and the
// kit's cover reaction runs to the closest free one.
#include <limits>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "ai/EnemyHooks.h"
#include "engine/Component.h"
#include "engine/Object.h"

class kv_AICovertPointManager;

class kv_AICoverPoint : public engine::Component {
public:
    int campSiteId = 0;
    bool Crouch = false;
    std::vector<engine::Ref<kv_AICoverPoint>> NeighbordPoints;
    engine::Ref<kv_AICovertPointManager> CoverManager;
    int TryTimes = 0;

    // Game time the point was last handed out; never handed out reads as minus infinity,
    // so a fresh point is free from the first frame on.
    float lastUseTime() const { return lastUseTime_; }
    void setLastUseTime(float seconds) { lastUseTime_ = seconds; }

    glm::vec3 position() const;

    void Awake() override;

private:
    float lastUseTime_ = -std::numeric_limits<float>::infinity();
};

class kv_AICovertPointManager : public engine::Component, public IPatrolPointSource {
public:
    float MaxDistance = 50.f;
    float UsageTime = 10.f;
    bool ShowGizmos = true;
    static constexpr float ForcedSearchLimit = 100000.f;

    // Every registered point in registration order (points destroyed since read as null).
    static std::vector<engine::Ref<kv_AICoverPoint>>& AllCovers();
    static void Register(kv_AICoverPoint* point);

    void OnDestroy() override;

    // Patrol waypoint: a random point of the camp within `radius` of `origin` other than
    // `excludePos`; else the camp's first point; else any point; null without points.
    kv_AICoverPoint* GetCoverOnRadius(int campsiteId, const glm::vec3& origin, float radius,
                                      const glm::vec3& excludePos) const;
    // The kit's shooter queries, each passed through CheckCoverUsage.
    kv_AICoverPoint* GetCloseCover(const glm::vec3& source) const;
    kv_AICoverPoint* GetCloseCover(const glm::vec3& source, const kv_AICoverPoint* overridePoint) const;
    kv_AICoverPoint* GetCloseCoverForced(const glm::vec3& source) const;
    // A random point within `radius`, else a random point of the whole list.
    kv_AICoverPoint* GetCoverOnRadius(const glm::vec3& source, float radius) const;
    // A point handed out less than UsageTime ago gives way to a random neighbour; the
    // returned point is marked as handed out now.
    kv_AICoverPoint* CheckCoverUsage(kv_AICoverPoint* point) const;

    // IPatrolPointSource
    std::optional<glm::vec3> GetPatrolPoint(int campId, const glm::vec3& home, float radius,
                                            const glm::vec3& exclude) const override;

private:
    static std::vector<kv_AICoverPoint*> Live();
    kv_AICoverPoint* Nearest(const glm::vec3& source, float limit, const kv_AICoverPoint* skip) const;
};
