// The floor of WorldFloorBench written directly on the libraries: the same level and N
// capsule characters as Bullet collision objects, each moved by one sweep that skips
// itself, and a DetourCrowd in which every character is an agent. The walkers do what the
// engine floor's do: each walks a complete path planned when it picks a destination and
// picks the next once the distance left along its path is under a metre. One iteration is
// one frame: one crowd update and one move per character. The engine's floor is held to this.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/navigation/NavMeshWorld.h"

namespace {

constexpr float kHalfSize = 100.f; // as WorldFloorBench
constexpr float kStep = 0.02f;     // the engine's fixed step
constexpr float kRadius = 0.5f;    // the engine's default controller and agent
constexpr float kHeight = 2.f;
constexpr float kSpeed = 3.5f;
constexpr float kAcceleration = 8.f;
constexpr int kMaxPathPolys = 256; // DetourCrowd's own corridor limit
constexpr int kCorners = 32;

struct DetourFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Skips the mover itself; everything else solid stops it.
struct SweepSkippingSelf : btCollisionWorld::ClosestConvexResultCallback {
    explicit SweepSkippingSelf(const btCollisionObject* self)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

class RawFloor {
public:
    explicit RawFloor(int characters) : rng_(7) {
        // The level: ground and a grid of pillars, for Bullet and for the mesh build.
        engine::NavMeshSourceGeometry geometry;
        AddBox({0.f, -0.5f, 0.f}, {kHalfSize, 0.5f, kHalfSize}, geometry);
        for (int x = -4; x <= 4; ++x)
            for (int z = -4; z <= 4; ++z) AddBox({x * 20.f + 10.f, 1.5f, z * 20.f + 10.f}, {1.5f, 1.5f, 1.5f}, geometry);
        mesh_.Build(geometry);
        query_.reset(dtAllocNavMeshQuery());
        query_->init(mesh_.detourMesh(), 2048);
        crowd_.reset(dtAllocCrowd());
        crowd_->init(characters, kRadius * 2.f, mesh_.detourMesh());
        // The engine's high-quality avoidance preset.
        dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 7;
        avoid.adaptiveRings = 3;
        avoid.adaptiveDepth = 3;
        crowd_->setObstacleAvoidanceParams(3, &avoid);

        capsule_ = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2.f * kRadius);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(characters))));
        for (int i = 0; i < characters; ++i) {
            const btVector3 at((i % side) * 2.f - side + 1.f, 1.08f, (i / side) * 2.f - side + 1.f);
            auto body = std::make_unique<btCollisionObject>();
            body->setCollisionShape(capsule_.get());
            body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            world_.addCollisionObject(body.get());
            characters_.push_back(std::move(body));

            dtCrowdAgentParams ap{};
            ap.radius = kRadius;
            ap.height = kHeight;
            ap.maxAcceleration = kAcceleration;
            ap.maxSpeed = kSpeed;
            ap.collisionQueryRange = kRadius * 12.f;
            ap.pathOptimizationRange = kRadius * 30.f;
            ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE;
            ap.obstacleAvoidanceType = 3;
            const float feet[3] = {at.x(), 0.f, at.z()};
            agents_.push_back(crowd_->addAgent(feet, &ap));
            Retarget(agents_.back());
        }
        // Let the first paths plan before measuring, as the engine's floor does.
        for (int i = 0; i < 5; ++i) Frame();
    }

    void Frame() {
        crowd_->update(kStep, nullptr);
        for (size_t i = 0; i < characters_.size(); ++i) {
            dtCrowdAgent* ag = crowd_->getEditableAgent(agents_[i]); // the corridor's corner search is not const
            btCollisionObject& body = *characters_[i];
            const btVector3 from = body.getWorldTransform().getOrigin();
            const btVector3 to = from + btVector3(ag->dvel[0], ag->dvel[1], ag->dvel[2]) * kStep;
            if ((to - from).length2() > 1e-12f) {
                SweepSkippingSelf hit(&body);
                world_.convexSweepTest(capsule_.get(), btTransform(btQuaternion::getIdentity(), from),
                                       btTransform(btQuaternion::getIdentity(), to), hit);
                body.getWorldTransform().setOrigin(from.lerp(to, hit.hasHit() ? hit.m_closestHitFraction : 1.f));
                world_.updateSingleAabb(&body);
            }
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && DistanceLeft(*ag) < 1.f) Retarget(agents_[i]);
        }
    }

    std::vector<btVector3> Positions() const {
        std::vector<btVector3> at;
        for (const auto& body : characters_) at.push_back(body->getWorldTransform().getOrigin());
        return at;
    }

private:
    void AddBox(const btVector3& center, const btVector3& half, engine::NavMeshSourceGeometry& geometry) {
        auto shape = std::make_unique<btBoxShape>(half);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
        world_.addCollisionObject(object.get());
        shapes_.push_back(std::move(shape));
        statics_.push_back(std::move(object));
        geometry.AddBox(glm::vec3(center.x(), center.y(), center.z()), glm::vec3(half.x(), half.y(), half.z()));
    }

    // A new destination, with the whole path to it planned at once: left to the crowd's own
    // queue, most of a large crowd would stand waiting for a path through the measured frames.
    void Retarget(int agent) {
        std::uniform_real_distribution<float> spot(-kHalfSize + 5.f, kHalfSize - 5.f);
        const float target[3] = {spot(rng_), 0.f, spot(rng_)};
        const float extents[3] = {2.f, 3.f, 2.f};
        const dtQueryFilter* filter = crowd_->getFilter(0);
        dtPolyRef ref = 0;
        float nearest[3];
        query_->findNearestPoly(target, extents, filter, &ref, nearest);
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent);
        if (!ref || !ag->corridor.getFirstPoly()) return;
        dtPolyRef path[kMaxPathPolys];
        int count = 0;
        if (dtStatusFailed(query_->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, nearest, filter, path, &count,
                                            kMaxPathPolys)) ||
            count == 0)
            return;
        float end[3];
        dtVcopy(end, nearest);
        if (path[count - 1] != ref) query_->closestPointOnPoly(path[count - 1], nearest, end, nullptr);
        crowd_->requestMoveTarget(agent, ref, nearest);
        ag->corridor.setCorridor(end, path, count);
        ag->boundary.reset();
        ag->partial = path[count - 1] != ref;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->targetReplanTime = 0.f;
        ag->ncorners = 0;
    }

    // The distance left along the agent's path: through its corners (up to 32) to the end.
    float DistanceLeft(dtCrowdAgent& ag) const {
        float verts[kCorners * 3];
        unsigned char flags[kCorners];
        dtPolyRef polys[kCorners];
        const int n = ag.corridor.findCorners(verts, flags, polys, kCorners, query_.get(), crowd_->getFilter(0));
        float total = 0.f;
        const float* prev = ag.npos;
        for (int i = 0; i < n; ++i) {
            total += dtVdist(prev, &verts[i * 3]);
            prev = &verts[i * 3];
        }
        if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) total += dtVdist(prev, ag.corridor.getTarget());
        return total;
    }

    std::mt19937 rng_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::unique_ptr<btCapsuleShape> capsule_;
    std::vector<std::unique_ptr<btCollisionObject>> characters_;
    engine::NavMeshWorld mesh_;
    std::unique_ptr<dtNavMeshQuery, DetourFree> query_;
    std::unique_ptr<dtCrowd, DetourFree> crowd_;
    std::vector<int> agents_;
};

void BM_RawPhysicsAndCrowdFrame(benchmark::State& state) {
    RawFloor floor(static_cast<int>(state.range(0)));
    const std::vector<btVector3> start = floor.Positions();
    for (auto _ : state) floor.Frame();
    // As the engine floor's counter: mean metres walked per walker per frame.
    const std::vector<btVector3> end = floor.Positions();
    double walked = 0.0;
    for (size_t i = 0; i < start.size(); ++i) walked += (end[i] - start[i]).length();
    state.counters["walkers"] = static_cast<double>(state.range(0));
    state.counters["m_per_frame"] = walked / static_cast<double>(start.size()) / static_cast<double>(state.iterations());
}
// The engine floor's N, so each line reads against BM_WorldPhysicsAndCrowdFrame/N.
// A fixed number of frames for each N, the same in both floors: how much a frame costs depends on
// where the walkers have got to, so a count chosen by timing would compare different stretches.
BENCHMARK(BM_RawPhysicsAndCrowdFrame)->Arg(10)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPhysicsAndCrowdFrame)->Arg(100)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPhysicsAndCrowdFrame)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
