// The navigation mesh at run time: queries and the crowd.
#include "engine/navigation/NavMeshWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/Debug.h"
#include "engine/navigation/NavMeshInternal.h"

namespace engine {

using nav_detail::F;
using nav_detail::MaskOf;
using nav_detail::V;

static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavMeshWorld.h assumes 32-bit Detour polygon refs");

namespace {

constexpr int kMaxPathPolys = 1024;       // CalculatePath / Raycast
constexpr int kMaxAgentPathPolys = 256;   // an agent's corridor (DetourCrowd's own limit)
constexpr int kRemainingCorners = 32;     // corners looked at for remainingDistance
constexpr float kArrivalEpsilon = 0.05f;  // path end reached: the path is cleared
constexpr float kMinBrakeSpeed = 0.05f;   // auto-braking never asks for less than this before arrival
constexpr float kBrakeFraction = 0.7f;    // auto-braking decelerates at this fraction of the acceleration
constexpr float kMaxSlide = 1.0f;         // MoveAgent: farther than this is a jump, not a slide
// Agents nearer than this fraction of their radii's sum are pushed apart after the crowd update.
constexpr float kStackFraction = 0.75f;

// Beyond this distance before its stop the braking curve asks for no less than maxSpeed (with a
// margin for rounding).
float NoBrakeDistance(float maxSpeed, const NavAgentParams& p) {
    return maxSpeed * maxSpeed / (2.0f * kBrakeFraction * std::max(p.acceleration, 0.01f)) * 1.01f + 0.01f;
}

unsigned short IncludeFlags(int areaMask) {
    return static_cast<unsigned short>(static_cast<unsigned int>(areaMask) & 0xffffu);
}

// Collects the nearest polygon point by straight-line distance.
class NearestQuery : public dtPolyQuery {
public:
    NearestQuery(const dtNavMeshQuery& q, const float* center) : query_(q), center_(center) {}
    void process(const dtMeshTile* /*tile*/, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, closest, &over))) continue;
            const float d = dtVdistSqr(closest, center_);
            if (d < bestDistSqr) {
                bestDistSqr = d;
                best = refs[i];
                dtVcopy(bestPoint, closest);
            }
        }
    }
    dtPolyRef best = 0;
    float bestPoint[3]{};
    float bestDistSqr = std::numeric_limits<float>::max();

private:
    const dtNavMeshQuery& query_;
    const float* center_;
};

// What DetourCrowd's own addAgent sets up for an agent standing at p on polygon ref.
void PutOnMesh(dtCrowdAgent& ag, dtPolyRef ref, const glm::vec3& p) {
    ag.corridor.reset(ref, F(p));
    ag.boundary.reset();
    ag.partial = false;
    ag.topologyOptTime = 0.0f;
    ag.targetReplanTime = 0.0f;
    ag.nneis = 0;
    ag.ncorners = 0;
    dtVset(ag.disp, 0, 0, 0);
    dtVcopy(ag.npos, F(p));
    ag.state = DT_CROWDAGENT_STATE_WALKING;
}

// An agent's crowd state as bytes: the agent itself and its corridor's polygons.
void CaptureState(const dtCrowdAgent& ag, std::vector<unsigned char>& out) {
    const size_t polys = static_cast<size_t>(std::max(0, ag.corridor.getPathCount())) * sizeof(dtPolyRef);
    out.resize(sizeof(dtCrowdAgent) + polys);
    std::memcpy(out.data(), &ag, sizeof(dtCrowdAgent));
    if (polys) std::memcpy(out.data() + sizeof(dtCrowdAgent), ag.corridor.getPath(), polys);
}

// Whether the agent's crowd state is byte for byte the captured one, but for its two timers
// (since its last re-plan and since its corridor was last optimized), which crowd updates advance.
bool SameState(const dtCrowdAgent& ag, const std::vector<unsigned char>& state) {
    const size_t polys = static_cast<size_t>(std::max(0, ag.corridor.getPathCount())) * sizeof(dtPolyRef);
    if (state.size() != sizeof(dtCrowdAgent) + polys) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ag);
    const size_t topo = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&ag.topologyOptTime) - bytes);
    const size_t replan = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&ag.targetReplanTime) - bytes);
    const size_t afterTopo = topo + sizeof(ag.topologyOptTime);
    const size_t afterReplan = replan + sizeof(ag.targetReplanTime);
    return std::memcmp(bytes, state.data(), topo) == 0 &&
           std::memcmp(bytes + afterTopo, state.data() + afterTopo, replan - afterTopo) == 0 &&
           std::memcmp(bytes + afterReplan, state.data() + afterReplan, sizeof(dtCrowdAgent) - afterReplan) == 0 &&
           (!polys || std::memcmp(ag.corridor.getPath(), state.data() + sizeof(dtCrowdAgent), polys) == 0);
}

// An agent whose state a crowd update may leave as it found it: walking without a move target,
// or standing still on a valid path.
bool MaySettle(const dtCrowdAgent& ag) {
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) return false;
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) return true;
    return ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.vel[0] == 0.0f && ag.vel[1] == 0.0f &&
           ag.vel[2] == 0.0f;
}

// Whether the crowd's timers make its next update (by dt) act on an agent on a valid path: the
// corridor's periodic optimization, or the re-plan of a partial path near its end.
constexpr float kTopologyOptimizeInterval = 0.5f;  // DetourCrowd's, seconds
constexpr float kPartialReplanDelay = 1.0f;        // DetourCrowd's, seconds
constexpr int kReplanLookahead = 10;               // DetourCrowd's, polygons
bool TimersDue(const dtCrowdAgent& ag, float dt) {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) && ag.topologyOptTime + dt >= kTopologyOptimizeInterval)
        return true;
    return ag.targetReplanTime + dt > kPartialReplanDelay && ag.corridor.getPathCount() < kReplanLookahead &&
           ag.corridor.getLastPoly() != ag.targetRef;
}

} // namespace

// ---- world --------------------------------------------------------------------------------

NavMeshWorld::NavMeshWorld() {
    for (float& c : areaCosts_) c = 1.0f;
    areaCosts_[kNavJumpArea] = 2.0f;
}

NavMeshWorld::~NavMeshWorld() { Clear(); }

void NavMeshWorld::DetourDeleter::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
void NavMeshWorld::DetourDeleter::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
void NavMeshWorld::DetourDeleter::operator()(dtCrowd* p) const { dtFreeCrowd(p); }

void NavMeshWorld::Clear() {
    crowdChanged_ = true;
    agents_.clear();
    byId_.clear();
    live_.clear();
    filterMasks_.clear();
    crowd_.reset();  // before the mesh it works on
    query_.reset();
    navMesh_.reset();
    stats_ = {};
}

// ---- queries ------------------------------------------------------------------------------

void NavMeshWorld::MakeFilter(int areaMask, dtQueryFilter& filter) const {
    filter.setIncludeFlags(IncludeFlags(areaMask));
    filter.setExcludeFlags(0);
    for (int i = 0; i < kNavMaxAreas; ++i) filter.setAreaCost(i, areaCosts_[i]);
}

void NavMeshWorld::SetAreaCost(int area, float cost) {
    if (area < 0 || area >= kNavMaxAreas || !(cost >= 1.0f)) return;
    areaCosts_[area] = cost;
    crowdChanged_ = true;
    if (crowd_)
        for (size_t i = 0; i < filterMasks_.size(); ++i)
            MakeFilter(filterMasks_[i], *crowd_->getEditableFilter(static_cast<int>(i)));
}

float NavMeshWorld::GetAreaCost(int area) const {
    return area >= 0 && area < kNavMaxAreas ? areaCosts_[area] : 1.0f;
}

bool NavMeshWorld::Snap(const glm::vec3& p, const dtQueryFilter& filter, unsigned int& ref, glm::vec3& out) const {
    ref = 0;
    if (!query_) return false;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(F(p), F(settings_.queryHalfExtents), &filter, &ref, nearest)) ||
        ref == 0)
        return false;
    out = V(nearest);
    return true;
}

bool NavMeshWorld::SamplePosition(const glm::vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!query_ || !(maxDistance >= 0.0f) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    const float r = std::max(maxDistance, 1e-3f);
    const float half[3] = {r, r, r};
    NearestQuery nearest(*query_, F(p));
    if (dtStatusFailed(query_->queryPolygons(F(p), half, &filter, &nearest)) || nearest.best == 0) return false;
    const float distance = std::sqrt(nearest.bestDistSqr);
    if (distance > maxDistance + 1e-4f) return false;
    hit.position = V(nearest.bestPoint);
    hit.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    hit.distance = distance;
    unsigned char area = 0;
    if (dtStatusSucceed(navMesh_->getPolyArea(nearest.best, &area))) hit.mask = MaskOf(area);
    hit.hit = true;
    return true;
}

std::optional<glm::vec3> NavMeshWorld::SamplePosition(const glm::vec3& p, float maxDistance, int areaMask) const {
    NavMeshHit hit;
    if (!SamplePosition(p, hit, maxDistance, areaMask)) return std::nullopt;
    return hit.position;
}

NavMeshPath NavMeshWorld::CalculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask) const {
    NavMeshPath result;
    if (!query_) return result;
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 start, end;
    if (!Snap(from, filter, startRef, start) || !Snap(to, filter, endRef, end)) return result;
    std::vector<dtPolyRef> path(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        query_->findPath(startRef, endRef, F(start), F(end), &filter, path.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return result;
    // A partial path ends at the point of its last polygon nearest the target.
    const dtPolyRef last = path[static_cast<size_t>(count - 1)];
    const bool partial = last != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    glm::vec3 goal = end;
    float closest[3];
    if (last != endRef && dtStatusSucceed(query_->closestPointOnPoly(last, F(end), closest, nullptr)))
        goal = V(closest);
    std::vector<float> straight(kMaxPathPolys * 3);
    int corners = 0;
    if (dtStatusFailed(query_->findStraightPath(F(start), F(goal), path.data(), count, straight.data(), nullptr,
                                                nullptr, &corners, kMaxPathPolys)))
        return result;
    result.corners.reserve(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i) result.corners.push_back(V(&straight[static_cast<size_t>(i) * 3]));
    result.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return result;
}

bool NavMeshWorld::Raycast(const glm::vec3& from, const glm::vec3& to, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    if (!query_) return false;
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    dtPolyRef startRef = 0;
    glm::vec3 start;
    if (!Snap(from, filter, startRef, start)) {
        hit.position = from;
        hit.distance = 0.0f;
        hit.hit = true;  // a source off the mesh counts as blocked at once
        return true;
    }
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    std::vector<dtPolyRef> path(kMaxPathPolys);
    int count = 0;
    if (dtStatusFailed(
            query_->raycast(startRef, F(start), F(to), &filter, &t, normal, path.data(), &count, kMaxPathPolys)))
        return false;
    const bool blocked = t <= 1.0f;
    glm::vec3 point = blocked ? start + (to - start) * t : to;
    if (count > 0) {
        const dtPolyRef last = path[static_cast<size_t>(count - 1)];
        float closest[3];
        if (dtStatusSucceed(query_->closestPointOnPoly(last, F(point), closest, nullptr))) point.y = closest[1];
        unsigned char area = 0;
        if (dtStatusSucceed(navMesh_->getPolyArea(last, &area))) hit.mask = MaskOf(area);
    }
    hit.position = point;
    hit.normal = V(normal);
    hit.distance = glm::length(point - start);
    hit.hit = blocked;
    return blocked;
}

// ---- crowd --------------------------------------------------------------------------------

NavMeshWorld::Agent* NavMeshWorld::Find(NavAgentId id) {
    return id > 0 && static_cast<size_t>(id) < byId_.size() ? byId_[static_cast<size_t>(id)] : nullptr;
}

const NavMeshWorld::Agent* NavMeshWorld::Find(NavAgentId id) const {
    return id > 0 && static_cast<size_t>(id) < byId_.size() ? byId_[static_cast<size_t>(id)] : nullptr;
}

bool NavMeshWorld::IsValid(NavAgentId id) const { return Find(id) != nullptr; }

int NavMeshWorld::FilterIndexFor(int areaMask) {
    for (size_t i = 0; i < filterMasks_.size(); ++i)
        if (IncludeFlags(filterMasks_[i]) == IncludeFlags(areaMask)) return static_cast<int>(i);
    if (static_cast<int>(filterMasks_.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Debug::LogWarning("NavMesh: too many distinct agent area masks; using all areas");
        return 0;
    }
    filterMasks_.push_back(areaMask);
    const int index = static_cast<int>(filterMasks_.size() - 1);
    MakeFilter(areaMask, *crowd_->getEditableFilter(index));
    return index;
}

dtCrowdAgentParams NavMeshWorld::CrowdParams(const NavAgentParams& p, float maxSpeed, bool othersNear) {
    dtCrowdAgentParams ap;
    std::memset(&ap, 0, sizeof(ap));
    ap.radius = std::max(0.0f, p.radius);
    ap.height = std::max(0.01f, p.height);
    ap.maxAcceleration = std::max(0.0f, p.acceleration);
    ap.maxSpeed = std::max(0.0f, maxSpeed);
    ap.collisionQueryRange = std::max(ap.radius, 0.1f) * 12.0f;
    ap.pathOptimizationRange = std::max(ap.radius, 0.1f) * 30.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Avoidance only while other agents are near: it is about them (the corridor already keeps the
    // agent off the walls), and on its own it only blurs the steering and the braking.
    if (p.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance && ap.maxSpeed > 0.0f && othersNear) {
        ap.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        ap.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(p.obstacleAvoidanceType) - 1);
    }
    ap.queryFilterType = static_cast<unsigned char>(FilterIndexFor(p.areaMask));
    return ap;
}

void NavMeshWorld::ApplyParams(Agent& agent, float maxSpeed) {
    const dtCrowdAgentParams ap =
        CrowdParams(agent.params, maxSpeed, crowd_->getAgent(agent.crowdIndex)->nneis > 0);
    crowd_->updateAgentParameters(agent.crowdIndex, &ap);
}

NavAgentId NavMeshWorld::AddAgent(const glm::vec3& position, const NavAgentParams& params) {
    if (!crowd_) return kInvalidNavAgent;
    Agent agent;
    agent.params = params;
    dtQueryFilter filter;
    MakeFilter(params.areaMask, filter);
    dtPolyRef ref = 0;
    glm::vec3 snapped = position;
    const bool onMesh = Snap(position, filter, ref, snapped);
    const dtCrowdAgentParams ap = CrowdParams(params, params.speed, false);
    agent.crowdIndex = crowd_->addAgent(F(snapped), &ap);
    if (agent.crowdIndex < 0 && GrowCrowd()) agent.crowdIndex = crowd_->addAgent(F(snapped), &ap);
    if (agent.crowdIndex < 0) {
        Debug::LogError("NavMesh: the crowd is full");
        return kInvalidNavAgent;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
    if (!onMesh) {
        ag->state = DT_CROWDAGENT_STATE_INVALID;
        ag->corridor.reset(0, F(position));
        dtVcopy(ag->npos, F(position));
    }
    agent.lastGridPosition = V(ag->npos);
    const NavAgentId id = nextId_++;
    Agent* added = &agents_.emplace(id, agent).first->second;
    if (byId_.size() <= static_cast<size_t>(id)) byId_.resize(static_cast<size_t>(id) + 1, nullptr);
    byId_[static_cast<size_t>(id)] = added;
    live_.push_back(added);  // ids only grow
    return id;
}

bool NavMeshWorld::GrowCrowd() {
    const int capacity = crowd_->getAgentCount();
    std::unique_ptr<dtCrowd, DetourDeleter> bigger(dtAllocCrowd());
    if (!bigger || !bigger->init(capacity * 2, std::max(1.0f, settings_.agentRadius * 2.0f), navMesh_.get()))
        return false;
    nav_detail::SetupAvoidance(*bigger);
    for (int i = 0; i < static_cast<int>(filterMasks_.size()); ++i)
        *bigger->getEditableFilter(i) = *crowd_->getFilter(i);
    std::swap(crowd_, bigger);
    crowdChanged_ = true;  // every agent is new to this crowd
    // Each agent where it stands, as fast as it goes, on a path planned anew from there.
    for (auto& [id, agent] : agents_) {
        const dtCrowdAgent* was = bigger->getAgent(agent.crowdIndex);
        agent.crowdIndex = crowd_->addAgent(was->npos, &was->params);
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
        if (was->state == DT_CROWDAGENT_STATE_INVALID) {
            ag->state = DT_CROWDAGENT_STATE_INVALID;
            ag->corridor.reset(0, was->npos);
            dtVcopy(ag->npos, was->npos);
        }
        dtVcopy(ag->vel, was->vel);
        dtVcopy(ag->dvel, was->dvel);
        dtVcopy(ag->nvel, was->nvel);
        ag->desiredSpeed = was->desiredSpeed;
        agent.remainingKnown = false;
        if (agent.hasTarget && !agent.requestPending) PlanPath(agent);
    }
    return true;
}

void NavMeshWorld::RemoveAgent(NavAgentId id) {
    auto it = agents_.find(id);
    if (it == agents_.end()) return;
    if (crowd_) crowd_->removeAgent(it->second.crowdIndex);
    crowdChanged_ = true;
    live_.erase(std::find(live_.begin(), live_.end(), &it->second));
    agents_.erase(it);
    byId_[static_cast<size_t>(id)] = nullptr;
}

void NavMeshWorld::SetAgentParams(NavAgentId id, const NavAgentParams& params) {
    Agent* agent = Find(id);
    if (!agent) return;
    const bool maskChanged = IncludeFlags(agent->params.areaMask) != IncludeFlags(params.areaMask);
    agent->params = params;
    agent->remainingKnown = false;
    ApplyParams(*agent, params.speed);
    if (maskChanged && agent->hasTarget) agent->requestPending = true;  // re-plan with the new areas
}

const NavAgentParams& NavMeshWorld::GetAgentParams(NavAgentId id) const {
    static const NavAgentParams kDefaults{};
    const Agent* agent = Find(id);
    return agent ? agent->params : kDefaults;
}

bool NavMeshWorld::SetDestination(NavAgentId id, const glm::vec3& target) {
    Agent* agent = Find(id);
    if (!agent || !IsOnNavMesh(id)) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(agent->crowdIndex);
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!Snap(target, *filter, ref, snapped)) return false;
    // The same destination again (a caller repeating it every frame) keeps the current path.
    if (agent->hasTarget && !agent->requestPending && ref == agent->targetRef &&
        glm::length(snapped - agent->destination) < 1e-4f)
        return true;
    agent->requestPending = true;
    agent->targetRef = ref;
    agent->hasTarget = true;
    agent->destination = snapped;
    return true;
}

void NavMeshWorld::PlanPath(Agent& agent) {
    agent.requestPending = false;
    agent.remainingKnown = false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
    auto fail = [&]() {
        crowd_->resetMoveTarget(agent.crowdIndex);
        agent.hasTarget = false;
        agent.hasPath = false;
        agent.status = NavMeshPathStatus::PathInvalid;
    };
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || !navMesh_->isValidPolyRef(agent.targetRef)) return fail();
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    if (!navMesh_->isValidPolyRef(startRef)) return fail();
    dtPolyRef path[kMaxAgentPathPolys];
    int count = 0;
    const dtStatus status = query_->findPath(startRef, agent.targetRef, ag->npos, F(agent.destination), filter, path,
                                             &count, kMaxAgentPathPolys);
    if (dtStatusFailed(status) || count == 0) return fail();
    float end[3];
    dtVcopy(end, F(agent.destination));
    if (path[count - 1] != agent.targetRef &&
        dtStatusFailed(query_->closestPointOnPoly(path[count - 1], F(agent.destination), end, nullptr)))
        return fail();
    // Hand the path to the crowd as if it had planned it itself.
    crowd_->requestMoveTarget(agent.crowdIndex, agent.targetRef, F(agent.destination));
    ag->corridor.setCorridor(end, path, count);
    ag->boundary.reset();
    ag->partial = path[count - 1] != agent.targetRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplanTime = 0.0f;
    ag->ncorners = 0;
    agent.hasPath = true;
    agent.status = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

void NavMeshWorld::ResetPath(NavAgentId id) {
    Agent* agent = Find(id);
    if (!agent) return;
    crowd_->resetMoveTarget(agent->crowdIndex);
    agent->requestPending = false;
    agent->hasTarget = false;
    agent->hasPath = false;
    agent->remainingKnown = false;
}

void NavMeshWorld::SetStopped(NavAgentId id, bool stopped) {
    if (Agent* agent = Find(id)) agent->stopped = stopped;
}

bool NavMeshWorld::IsStopped(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent && agent->stopped;
}

bool NavMeshWorld::Warp(NavAgentId id, const glm::vec3& position) {
    Agent* agent = Find(id);
    if (!agent) return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex);
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!Snap(position, *crowd_->getFilter(ag->params.queryFilterType), ref, snapped)) return false;
    crowd_->resetMoveTarget(agent->crowdIndex);
    PutOnMesh(*ag, ref, snapped);
    ag->desiredSpeed = 0.0f;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    agent->remainingKnown = false;
    agent->requestPending = false;
    agent->hasTarget = false;
    agent->hasPath = false;
    return true;
}

bool NavMeshWorld::MoveAgent(NavAgentId id, const glm::vec3& position) {
    Agent* agent = Find(id);
    if (!agent) return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex);
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    agent->remainingKnown = false;
    if (ag->state == DT_CROWDAGENT_STATE_WALKING) {
        ag->corridor.movePosition(F(position), query_.get(), filter);
        if (ag->corridor.getPathCount() >= kMaxAgentPathPolys) agent->endCornerHolds = false;
        if (dtVdist(ag->corridor.getPos(), F(position)) <= kMaxSlide) {
            dtVcopy(ag->npos, ag->corridor.getPos());
            return true;
        }
    }
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    if (!Snap(position, *filter, ref, snapped)) {
        if (ag->state == DT_CROWDAGENT_STATE_WALKING) dtVcopy(ag->npos, ag->corridor.getPos());
        return false;
    }
    PutOnMesh(*ag, ref, snapped);
    if (agent->hasTarget) agent->requestPending = true;  // its path starts elsewhere now
    return true;
}

void NavMeshWorld::SetVelocity(NavAgentId id, const glm::vec3& velocity) {
    Agent* agent = Find(id);
    if (!agent) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex);
    dtVcopy(ag->vel, F(velocity));
}

glm::vec3 NavMeshWorld::Position(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? V(crowd_->getEditableAgent(agent->crowdIndex)->npos) : glm::vec3(0.0f);
}

glm::vec3 NavMeshWorld::Velocity(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? V(crowd_->getEditableAgent(agent->crowdIndex)->vel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshWorld::DesiredVelocity(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || !agent->hasTarget || agent->stopped) return glm::vec3(0.0f);
    return V(crowd_->getEditableAgent(agent->crowdIndex)->dvel);
}

glm::vec3 NavMeshWorld::Destination(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || !IsOnNavMesh(id)) return glm::vec3(std::numeric_limits<float>::infinity());
    if (agent->hasTarget) return agent->destination;
    return V(crowd_->getEditableAgent(agent->crowdIndex)->npos);
}

glm::vec3 NavMeshWorld::SteeringTarget(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent) return glm::vec3(0.0f);
    const dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex);
    if (!agent->hasPath) return V(ag->npos);
    if (ag->ncorners > 0) return V(ag->cornerVerts);
    return V(ag->corridor.getTarget());
}

bool NavMeshWorld::PathPending(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || !agent->hasTarget) return false;
    if (agent->requestPending) return true;
    // The crowd re-plans on its own now and then (a partial path, a path that became invalid).
    const unsigned char s = crowd_->getEditableAgent(agent->crowdIndex)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshWorld::HasPath(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent && agent->hasPath;
}

NavMeshPathStatus NavMeshWorld::PathStatus(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? agent->status : NavMeshPathStatus::PathInvalid;
}

bool NavMeshWorld::IsOnNavMesh(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent && crowd_->getEditableAgent(agent->crowdIndex)->state != DT_CROWDAGENT_STATE_INVALID;
}

float NavMeshWorld::ComputeRemaining(const Agent& agent, std::vector<glm::vec3>* corners) const {
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
    const glm::vec3 pos = V(ag->npos);
    if (corners) corners->clear();
    if (!agent.hasPath) return 0.0f;
    float verts[kRemainingCorners * 3];
    unsigned char flags[kRemainingCorners];
    dtPolyRef polys[kRemainingCorners];
    const int n = ag->corridor.findCorners(verts, flags, polys, kRemainingCorners, query_.get(),
                                           crowd_->getFilter(ag->params.queryFilterType));
    float total = 0.0f;
    glm::vec3 prev = pos;
    if (corners) corners->push_back(pos);
    for (int i = 0; i < n; ++i) {
        const glm::vec3 c = V(&verts[i * 3]);
        total += glm::length(c - prev);
        prev = c;
        if (corners) corners->push_back(c);
    }
    if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
        const glm::vec3 end = V(ag->corridor.getTarget());
        total += glm::length(end - prev);
        if (corners && glm::length(end - prev) > 1e-4f) corners->push_back(end);
    }
    return total;
}

float NavMeshWorld::Remaining(const Agent& agent) const {
    if (!agent.remainingKnown) {
        agent.remaining = ComputeRemaining(agent, nullptr);
        agent.remainingKnown = true;
    }
    return agent.remaining;
}

// The end point of the path depends only on the corridor's last polygon and target, which moves
// along the corridor keep, so the end corner of the crowd's last corner search (when it reached the
// end) is where the path ends; the distance along it is at least the straight one (less a margin
// for corners merged within 1/16384 m of the end and for rounding).
float NavMeshWorld::RemainingAtLeast(const Agent& agent) const {
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex);
    if (!agent.endCornerHolds || ag->state != DT_CROWDAGENT_STATE_WALKING || ag->ncorners <= 0 ||
        !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        return 0.0f;
    return dtVdist(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]) * (1.0f - 1e-4f) - 1e-3f;
}

float NavMeshWorld::RemainingDistance(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent) return 0.0f;
    if (!agent->hasPath) return PathPending(id) ? std::numeric_limits<float>::infinity() : 0.0f;
    return Remaining(*agent);
}

std::vector<glm::vec3> NavMeshWorld::PathCorners(NavAgentId id) const {
    std::vector<glm::vec3> corners;
    const Agent* agent = Find(id);
    if (agent && agent->hasPath) ComputeRemaining(*agent, &corners);
    return corners;
}

void NavMeshWorld::RefreshState(Agent& agent) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
    if (agent.requestPending) return;
    if (!agent.hasTarget) {
        agent.hasPath = false;
        return;
    }
    switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_VALID:
        agent.hasPath = true;
        agent.status = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        if (!agent.remainingKnown && RemainingAtLeast(agent) > kArrivalEpsilon) break;  // surely not there yet
        if (Remaining(agent) <= kArrivalEpsilon) {
            // Reached the end of the path: the path is done.
            crowd_->resetMoveTarget(agent.crowdIndex);
            agent.hasTarget = false;
            agent.hasPath = false;
        }
        break;
    case DT_CROWDAGENT_TARGET_FAILED:
    case DT_CROWDAGENT_TARGET_NONE:
        crowd_->resetMoveTarget(agent.crowdIndex);
        agent.hasTarget = false;
        agent.hasPath = false;
        agent.status = NavMeshPathStatus::PathInvalid;
        break;
    default:  // pending: the previous path (if any) is followed meanwhile
        break;
    }
}

// DetourCrowd's update of an agent is a function of the agent's own state, of the agents it finds
// in the crowd's proximity grid around it, of dt and of the (unchanging) mesh. An agent without a
// move target, or at rest on a valid path, that the last update (at the same dt) left byte for
// byte as it found it, and that nothing has touched since, would be left as it is again, but for
// its timers, when every agent it could find in the grid is such an agent too, none came or went,
// the crowd's filters are the same and no timer of its falls due (a due one makes the update
// optimize or re-plan its path).
// Such agents are left out of the update, which the others cannot tell: they are not within reach
// of any agent the update moves. The proximity grid's item pool holds four cells per agent, so an
// agent is never dropped from it while no agent is wider than a cell.
void NavMeshWorld::SettledAgents(float dt) {
    skipped_.clear();
    for (Agent* agent : live_) agent->skipped = false;
    if (crowdChanged_ || dt != lastDt_) return;
    const float cell = crowd_->getGrid()->getCellSize();
    float range = 0.0f;
    float radius = 0.0f;
    int settled = 0;
    for (Agent* agentPtr : live_) {
        Agent& agent = *agentPtr;
        const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex);
        if (!(2.0f * ag->params.radius <= cell)) return;
        range = std::max(range, ag->params.collisionQueryRange);
        radius = std::max(radius, ag->params.radius);
        agent.skipped = agent.lastStateValid && agent.lastUpdateChangedNothing && MaySettle(*ag) &&
                        !TimersDue(*ag, dt) && SameState(*ag, agent.lastState);
        if (agent.skipped) ++settled;
    }
    if (settled == 0) return;
    // Grid cells are whole, and an agent whose polygon became invalid is put back on the mesh
    // within the crowd's placement box (two radii of the largest agent) before the grid is filled.
    const float reach = range + radius + 2.0f * cell + 4.0f;
    auto near = [reach](const glm::vec3& a, const glm::vec3& b) {
        return !(std::fabs(a.x - b.x) > reach || std::fabs(a.z - b.z) > reach);
    };
    // An agent near one the update may move (where it is now or where the last update found it)
    // is updated too, and so on outwards.
    // The agents still skipped are kept in skipped_ (in id order), so each one the update
    // reaches is looked at only until it is reached.
    updated_.clear();
    for (Agent* agent : live_)
        (agent->skipped ? skipped_ : updated_).push_back(agent);
    for (size_t next = 0; next < updated_.size() && !skipped_.empty(); ++next) {
        const Agent& other = *updated_[next];
        const glm::vec3 otherAt = V(crowd_->getAgent(other.crowdIndex)->npos);
        size_t kept = 0;
        for (Agent* agent : skipped_) {
            const glm::vec3 at = V(crowd_->getAgent(agent->crowdIndex)->npos);
            if (near(at, otherAt) || near(at, other.lastGridPosition)) {
                agent->skipped = false;
                updated_.push_back(agent);
            } else {
                skipped_[kept++] = agent;
            }
        }
        skipped_.resize(kept);
    }
}

// DetourCrowd's collision pass parts an agent only from the few nearest agents it samples from
// its proximity grid (at most 32 items, 6 neighbours), and agents on one spot that move alike
// are all pushed the same way: agents sent to one point pile up there and never part. Agents
// nearer than kStackFraction of their radii's sum are pushed apart here by half the shortfall
// each, those on one spot in directions of their own, at most a radius per update; agents the
// crowd's own pass keeps farther apart are left as they are. It runs on the agents the update
// moved, which stand out of reach of the skipped ones.
void NavMeshWorld::PartStackedAgents() {
    float maxRadius = 0.0f;
    for (const Agent* agent : live_) {
        if (agent->skipped) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(agent->crowdIndex);
        if (ag->state == DT_CROWDAGENT_STATE_WALKING) maxRadius = std::max(maxRadius, ag->params.radius);
    }
    if (!(maxRadius > 0.0f)) return;
    // Agents by cell of a grid as wide as the widest pair's reach, so a pair lies in
    // neighbouring cells.
    const float cell = 2.0f * maxRadius * kStackFraction;
    auto cellKey = [](long long cx, long long cz) { return (cx << 32) ^ (cz & 0xffffffffLL); };
    auto cellOf = [cell](float v) { return static_cast<long long>(std::floor(v / cell)); };
    stackGrid_.clear();
    for (const Agent* agent : live_) {
        if (agent->skipped) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(agent->crowdIndex);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING || !(ag->params.radius > 0.0f)) continue;
        stackGrid_.emplace_back(cellKey(cellOf(ag->npos[0]), cellOf(ag->npos[2])), agent->crowdIndex);
    }
    if (stackGrid_.size() < 2) return;
    std::sort(stackGrid_.begin(), stackGrid_.end());
    // A fixed direction per agent, spread by the golden angle: agents on one spot move apart
    // along the difference of theirs.
    auto spread = [](int index) {
        const float angle = 2.39996323f * static_cast<float>(index);
        return glm::vec2(std::cos(angle), std::sin(angle));
    };
    stackPush_.assign(stackGrid_.size(), glm::vec2(0.0f));
    bool any = false;
    for (size_t i = 0; i < stackGrid_.size(); ++i) {
        const int self = stackGrid_[i].second;
        const dtCrowdAgent* ag = crowd_->getAgent(self);
        const long long cx = cellOf(ag->npos[0]), cz = cellOf(ag->npos[2]);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dz = -1; dz <= 1; ++dz) {
                const long long key = cellKey(cx + dx, cz + dz);
                auto it = std::lower_bound(stackGrid_.begin(), stackGrid_.end(), std::make_pair(key, -1));
                for (; it != stackGrid_.end() && it->first == key; ++it) {
                    const int them = it->second;
                    if (them == self) continue;
                    const dtCrowdAgent* other = crowd_->getAgent(them);
                    if (std::fabs(ag->npos[1] - other->npos[1]) >= (ag->params.height + other->params.height) * 0.5f)
                        continue;
                    const float minDist = (ag->params.radius + other->params.radius) * kStackFraction;
                    const glm::vec2 diff(ag->npos[0] - other->npos[0], ag->npos[2] - other->npos[2]);
                    const float dist = glm::length(diff);
                    if (!(dist < minDist)) continue;
                    glm::vec2 dir;
                    if (dist > 1e-4f) {
                        dir = diff / dist;
                    } else {
                        dir = spread(self) - spread(them);
                        const float len = glm::length(dir);
                        dir = len > 1e-6f ? dir / len : glm::vec2(self < them ? 1.0f : -1.0f, 0.0f);
                    }
                    stackPush_[i] += dir * ((minDist - dist) * 0.5f);
                    any = true;
                }
            }
        }
    }
    if (!any) return;
    for (size_t i = 0; i < stackGrid_.size(); ++i) {
        glm::vec2 d = stackPush_[i];
        const float len = glm::length(d);
        if (!(len > 0.0f)) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(stackGrid_[i].second);
        if (len > ag->params.radius) d *= ag->params.radius / len;
        // As the crowd's own move: along the mesh, then the corridor's position is the agent's.
        const float target[3] = {ag->npos[0] + d.x, ag->npos[1], ag->npos[2] + d.y};
        ag->corridor.movePosition(target, query_.get(), crowd_->getFilter(ag->params.queryFilterType));
        dtVcopy(ag->npos, ag->corridor.getPos());
        if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
            ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
            ag->partial = false;
        }
    }
}

bool NavMeshWorld::PathQueueIdle() const { return openRequests_.empty() && quietUpdates_ >= 4; }

void NavMeshWorld::Update(float dt) {
    crowdRan_ = false;
    if (!crowd_ || !(dt >= 0.0f) || !std::isfinite(dt)) return;
    // Destinations set since the last update get their paths now (also while time is frozen).
    for (Agent* agent : live_)
        if (agent->requestPending) PlanPath(*agent);
    if (dt == 0.0f) return;
    for (Agent* agentPtr : live_) {
        Agent& agent = *agentPtr;
        const NavAgentParams& p = agent.params;
        float maxSpeed = std::max(0.0f, p.speed);
        const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex);
        if (agent.stopped) {
            maxSpeed = 0.0f;
        } else if (agent.hasPath && !agent.remainingKnown &&
                   RemainingAtLeast(agent) > p.stoppingDistance + (p.autoBraking ? NoBrakeDistance(maxSpeed, p) : 0.0f)) {
            // So far from the path end that neither the stop nor the braking curve applies.
        } else if (agent.hasPath) {
            const float remaining = Remaining(agent);
            if (remaining <= p.stoppingDistance) {
                maxSpeed = 0.0f;
            } else if (p.autoBraking) {
                const float toStop = remaining - p.stoppingDistance;
                // Brake on a curve a little gentler than the acceleration allows, so that the
                // acceleration-limited velocity can follow it and the agent does not overshoot.
                float brake = std::sqrt(2.0f * kBrakeFraction * std::max(p.acceleration, 0.01f) * toStop);
                brake = std::max(brake, std::min(maxSpeed, kMinBrakeSpeed));
                maxSpeed = std::min(maxSpeed, brake);
                // DetourCrowd slows down within two radii of the path end on its own; undo that so
                // the braking curve above is the one that applies.
                const float slowDown = 2.0f * ag->params.radius;
                if (slowDown > 0.0f && ag->ncorners > 0 &&
                    (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
                    const float d = dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]);
                    if (d < slowDown) maxSpeed *= slowDown / std::max(d, slowDown / 8.0f);
                }
            }
        }
        ApplyParams(agent, maxSpeed);
    }
    SettledAgents(dt);
    for (Agent* agentPtr : live_) {
        Agent& agent = *agentPtr;
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex);
        agent.lastGridPosition = V(ag->npos);
        if (agent.skipped) {
            ag->active = false;
        } else if (MaySettle(*ag)) {
            CaptureState(*ag, agent.lastState);
            agent.lastStateValid = true;
        } else {
            agent.lastStateValid = false;
        }
    }
    // With every agent left out, the crowd update would only advance its path queue: an empty
    // queue stays empty (its round-robin start moves by whole turns), so the update is not needed.
    const bool crowdUpdates = skipped_.size() != live_.size() || !PathQueueIdle();
    if (crowdUpdates) crowd_->update(dt, nullptr);
    crowdRan_ = crowdUpdates;
    for (Agent* agent : skipped_) {
        // What the update does to such an agent.
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex);
        ag->active = true;
        ag->targetReplanTime += dt;
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && (ag->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO))
            ag->topologyOptTime += dt;
    }
    if (crowdUpdates) PartStackedAgents();
    bool requesting = false;
    for (Agent* agentPtr : live_) {
        Agent& agent = *agentPtr;
        const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex);
        if (agent.lastStateValid && !agent.skipped) {
            agent.lastUpdateChangedNothing = SameState(*ag, agent.lastState);
            CaptureState(*ag, agent.lastState);
        }
        if (ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
            requesting = true;  // a request on its way through the queue, or one it failed
            if (ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH &&
                std::find(openRequests_.begin(), openRequests_.end(), ag->targetPathqRef) == openRequests_.end())
                openRequests_.push_back(ag->targetPathqRef);
        }
        if (!agent.skipped) agent.remainingKnown = false;  // a skipped agent's path is as it was
        // A corridor the update's move filled to its capacity may have lost polygons at its end.
        agent.endCornerHolds = ag->corridor.getPathCount() < kMaxAgentPathPolys;
        RefreshState(agent);
    }
    if (crowdUpdates) {
        // A request stays in the queue while it is searched, also for an agent that let it go; a
        // finished one that no agent reads is dropped by the third update after the one that
        // finished it, so four quiet updates leave the queue empty.
        const dtPathQueue* queue = crowd_->getPathQueue();
        openRequests_.erase(std::remove_if(openRequests_.begin(), openRequests_.end(),
                                           [queue](dtPathQueueRef ref) {
                                               const dtStatus status = queue->getRequestStatus(ref);
                                               return status != 0 && !dtStatusInProgress(status);
                                           }),
                            openRequests_.end());
        quietUpdates_ = requesting || !openRequests_.empty() ? 0 : quietUpdates_ + 1;
    }
    lastDt_ = dt;
    crowdChanged_ = false;
}

} // namespace engine
