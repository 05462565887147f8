#pragma once
// The navigation core of the engine stand-in: a Detour navigation mesh built with Recast
// from triangle soup, queries on it (nearest point, paths, ray casts) and a DetourCrowd of
// agents with obstacle avoidance. It knows nothing of scenes, objects or components; the
// NavMeshAgent component and the NavMesh facade sit on top of it.
//
// Coordinates are passed through unchanged (Y up). Everything is single-threaded at query
// and update time and deterministic for a given sequence of calls.
//
// Areas: a triangle carries an area index 0..15 (0 = "Walkable",
// 1 = "Not Walkable", 2 = "Jump"); area 1 is never walkable. An area mask has bit (1 << area)
// set for each area it accepts; kAllAreas accepts every area.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;
struct dtCrowdAgentParams;

namespace engine {

constexpr int kNavAllAreas = -1;
constexpr int kNavWalkableArea = 0;
constexpr int kNavNotWalkableArea = 1;
constexpr int kNavJumpArea = 2;
constexpr int kNavMaxAreas = 16;

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;     // the mesh is eroded by this much from walls and edges
    float agentHeight = 2.0f;     // clearance needed under overhangs
    float agentMaxClimb = 0.4f;   // step height
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.5f / 3.0f;  // voxel size in XZ (metres); the default, a third of the radius
    float cellHeight = 0.1f;      // voxel size in Y (metres)
    int tileSize = 128;           // tile side in cells (the mesh is tiled; 128 cells = 21.3 m)
    float minRegionArea = 2.0f;   // m²; smaller isolated islands are dropped
    float mergeRegionArea = 16.0f;  // m²; smaller regions are merged into neighbours
    float edgeMaxLength = 12.0f;  // metres
    float edgeMaxError = 1.3f;    // cells
    float detailSampleDistance = 6.0f;  // cells
    float detailSampleMaxError = 1.0f;  // cell heights
    int maxAgents = 256;          // crowd capacity to start with; the crowd grows when full
    int buildThreads = 0;         // tiles built in parallel (0 = one per core, up to 8); same result
    // Box half extents used to put a point on the mesh for agents and paths (placing an agent,
    // SetDestination, Warp, CalculatePath end points).
    glm::vec3 queryHalfExtents{2.0f, 3.0f, 2.0f};
};

// Triangle soup. Triangles whose `walkable` entry is 0 are solid obstacles, walked on only where
// Recast steps over them as a curb (within the climb height of a walkable surface below).
// Triangles of the area kNavNotWalkableArea are never walked on, low or not. Empty
// `walkable`/`areas` mean "all walkable" and "all area 0". Either winding is accepted.
struct NavMeshSourceGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;             // three per triangle
    std::vector<std::uint8_t> walkable;   // one per triangle (or empty)
    std::vector<std::uint8_t> areas;      // one per triangle (or empty)

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool isWalkable = true,
                     int area = kNavWalkableArea);
    // A quad a-b-c-d (in order around its edge).
    void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                 bool isWalkable = true, int area = kNavWalkableArea);
    // A horizontal rectangle [minXZ, maxXZ] at height y.
    void AddFloor(float minX, float minZ, float maxX, float maxZ, float y, bool isWalkable = true,
                  int area = kNavWalkableArea);
    // A box: the unit cube [-1, 1]^3 scaled by halfExtents, then transformed by `transform`
    // (object to world). Its top face is walkable when isWalkable (and the slope allows).
    void AddBox(const glm::mat4& transform, const glm::vec3& halfExtents, bool isWalkable = true,
                int area = kNavWalkableArea);
    void AddBox(const glm::vec3& center, const glm::vec3& halfExtents, bool isWalkable = true,
                int area = kNavWalkableArea);
    // An indexed mesh, transformed by `transform`.
    void AddMesh(const std::vector<glm::vec3>& meshVertices, const std::vector<int>& meshIndices,
                 const glm::mat4& transform, bool isWalkable = true, int area = kNavWalkableArea);
};

struct NavMeshHit {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    float distance = std::numeric_limits<float>::infinity();
    int mask = 0;  // 1 << area of the polygon hit
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<glm::vec3> corners;
};

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

// Per-agent parameters (the engine's defaults). Angular speed is applied by the component.
struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int areaMask = kNavAllAreas;

    bool operator==(const NavAgentParams&) const = default;
};

using NavAgentId = int;
constexpr NavAgentId kInvalidNavAgent = 0;

struct NavMeshBuildStats {
    int tilesX = 0;
    int tilesZ = 0;
    int tiles = 0;      // tiles that hold polygons
    int polygons = 0;
    int failedTiles = 0;
    double buildMilliseconds = 0.0;
};

class NavMeshWorld {
public:
    NavMeshWorld();
    ~NavMeshWorld();
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    // Builds the mesh, replacing any previous one; every agent is removed. Returns false (and
    // logs) when the input is malformed or nothing walkable results; the world is then empty.
    bool Build(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& settings = {});
    void Clear();
    bool HasMesh() const { return navMesh_ != nullptr; }
    // The Detour mesh itself, for code that drives Detour directly (benchmarks); null without a mesh.
    dtNavMesh* detourMesh() const { return navMesh_.get(); }
    const NavMeshBuildSettings& settings() const { return settings_; }
    const NavMeshBuildStats& stats() const { return stats_; }
    // Triangles of the built mesh's polygons (for debugging and tests): 3 vertices each.
    std::vector<glm::vec3> DebugTriangles() const;

    // ---- queries ---------------------------------------------------------------------------
    // The nearest point of the mesh within maxDistance (a sphere) of p, else nothing.
    std::optional<glm::vec3> SamplePosition(const glm::vec3& p, float maxDistance,
                                            int areaMask = kNavAllAreas) const;
    bool SamplePosition(const glm::vec3& p, NavMeshHit& hit, float maxDistance, int areaMask = kNavAllAreas) const;
    // Path corners from `from` to `to` (both put on the mesh within queryHalfExtents). Complete,
    // partial (ends at the reachable point nearest `to`) or invalid (no corners).
    NavMeshPath CalculatePath(const glm::vec3& from, const glm::vec3& to, int areaMask = kNavAllAreas) const;
    // Walks the mesh surface from `from` towards `to`; true when an edge blocks the way (hit holds
    // the blocking point), false when `to` is reached (hit holds `to` on the mesh).
    bool Raycast(const glm::vec3& from, const glm::vec3& to, NavMeshHit& hit, int areaMask = kNavAllAreas) const;
    // Area costs, global to the world (default 1).
    void SetAreaCost(int area, float cost);
    float GetAreaCost(int area) const;

    // ---- crowd -----------------------------------------------------------------------------
    // Adds an agent at the point of the mesh nearest `position`. When no mesh is near, the agent
    // still exists but is not on the mesh (IsOnNavMesh false) until warped or moved onto it.
    // Returns kInvalidNavAgent when there is no mesh (a full crowd grows to make room).
    NavAgentId AddAgent(const glm::vec3& position, const NavAgentParams& params = {});
    void RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int AgentCount() const { return static_cast<int>(agents_.size()); }

    void SetAgentParams(NavAgentId id, const NavAgentParams& params);
    const NavAgentParams& GetAgentParams(NavAgentId id) const;

    // Requests a path to the point of the mesh nearest `target`; false when the agent is not on
    // the mesh or no mesh is near the target. The path is computed at the next Update (the path
    // is pending until then); the same destination again keeps the current path.
    bool SetDestination(NavAgentId id, const glm::vec3& target);
    void ResetPath(NavAgentId id);
    // A stopped agent keeps its path but brakes to a standstill.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;
    // Moves the agent to the mesh point nearest `position`, dropping its path and velocity.
    bool Warp(NavAgentId id, const glm::vec3& position);
    // Overrides the current velocity (the crowd steers on from there).
    void SetVelocity(NavAgentId id, const glm::vec3& velocity);
    // Moves the agent towards `position` along the mesh surface, keeping its path (what happens
    // when something else moves the agent's object). The mesh's edges stop it; a jump of more
    // than a metre places it anew at the mesh point nearest `position` and re-plans its path.
    bool MoveAgent(NavAgentId id, const glm::vec3& position);

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    glm::vec3 DesiredVelocity(NavAgentId id) const;
    // The destination on the mesh while there is a path or a pending one, else the
    // agent's position; infinity when the agent is not on the mesh.
    glm::vec3 Destination(NavAgentId id) const;
    // The next corner of the path the agent steers to (its position without a path).
    glm::vec3 SteeringTarget(NavAgentId id) const;
    // Distance along the path to its end; 0 without a path, infinity while a first path is
    // pending (a new destination's path pending keeps the current path's distance).
    float RemainingDistance(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    NavMeshPathStatus PathStatus(NavAgentId id) const;
    bool IsOnNavMesh(NavAgentId id) const;
    // The corners of the agent's current path, from its position to the path end.
    std::vector<glm::vec3> PathCorners(NavAgentId id) const;

    // Plans the pending paths, then advances the crowd by dt seconds. dt = 0 moves nothing.
    void Update(float dt);
    // Agents the last Update left out of the crowd's update because it would have left them as
    // they were (idle agents far from any that moves); for tests.
    int SettledInLastUpdate() const { return static_cast<int>(skipped_.size()); }
    // Whether the last Update ran the crowd's own update (every agent settled and no path
    // request in the crowd's queue leave it out); for tests.
    bool CrowdRanInLastUpdate() const { return crowdRan_; }

private:
    struct Agent {
        int crowdIndex = -1;
        NavAgentParams params;
        bool stopped = false;
        bool hasTarget = false;   // a destination was set and not reset
        bool requestPending = false;  // its path is planned at the next Update
        unsigned int targetRef = 0;
        bool hasPath = false;
        NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
        glm::vec3 destination{0.0f};
        // Distance left along the path, kept until the agent or its corridor changes.
        mutable float remaining = 0.0f;
        mutable bool remainingKnown = false;
        // The crowd agent's bytes as the last crowd update left them, and whether that update
        // changed nothing in it (see SettledAgents).
        std::vector<unsigned char> lastState;
        bool lastStateValid = false;
        bool lastUpdateChangedNothing = false;
        glm::vec3 lastGridPosition{0.0f};  // where the last crowd update found it
        // The end corner of the crowd's last corner search is still where the corridor ends (no
        // move since has cut the corridor's end to make room at its start).
        bool endCornerHolds = false;
        bool skipped = false;               // left out of the crowd update under way
    };

    Agent* Find(NavAgentId id);
    const Agent* Find(NavAgentId id) const;
    int FilterIndexFor(int areaMask);
    dtCrowdAgentParams CrowdParams(const NavAgentParams& params, float maxSpeed, bool othersNear);
    void ApplyParams(Agent& agent, float maxSpeed);
    void RefreshState(Agent& agent);
    void PlanPath(Agent& agent);
    bool Snap(const glm::vec3& p, const dtQueryFilter& filter, unsigned int& ref, glm::vec3& out) const;
    float ComputeRemaining(const Agent& agent, std::vector<glm::vec3>* corners) const;
    float Remaining(const Agent& agent) const;  // ComputeRemaining, once per change
    float RemainingAtLeast(const Agent& agent) const;  // a lower bound of Remaining, without a search
    // Agents the crowd update would provably leave as they are: marks them skipped.
    void SettledAgents(float dt);
    // Pushes apart agents the crowd update left (nearly) on one spot.
    void PartStackedAgents();
    // Whether the crowd's path queue is surely empty.
    bool PathQueueIdle() const;
    // Makes room for more agents: a crowd twice the size with every agent carried over.
    bool GrowCrowd();
    void MakeFilter(int areaMask, dtQueryFilter& filter) const;

    struct DetourDeleter {
        void operator()(dtNavMesh* p) const;
        void operator()(dtNavMeshQuery* p) const;
        void operator()(dtCrowd* p) const;
    };

    NavMeshBuildSettings settings_;
    NavMeshBuildStats stats_;
    std::unique_ptr<dtNavMesh, DetourDeleter> navMesh_;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query_;
    std::unique_ptr<dtCrowd, DetourDeleter> crowd_;
    float areaCosts_[kNavMaxAreas];
    std::vector<int> filterMasks_;  // area mask of each crowd filter in use
    std::map<NavAgentId, Agent> agents_;  // in id order, as updates visit them
    std::vector<Agent*> byId_;             // the same agents by id (map entries stay put)
    std::vector<Agent*> live_;             // the same agents in id order, for the frame's passes
    NavAgentId nextId_ = 1;
    float lastDt_ = -1.0f;            // dt of the last crowd update
    bool crowdChanged_ = false;       // an agent removed, the crowd remade or its filters changed
    std::vector<Agent*> skipped_;     // scratch of Update
    std::vector<Agent*> updated_;     // scratch of SettledAgents
    std::vector<std::pair<long long, int>> stackGrid_;  // scratch of PartStackedAgents: cell, agent
    std::vector<glm::vec2> stackPush_;                  // scratch of PartStackedAgents
    // The crowd's path queue: requests seen waiting for their search that may still be in it, and
    // crowd updates in a row after which no agent was requesting and no such request was open.
    std::vector<unsigned int> openRequests_;
    int quietUpdates_ = 0;
    bool crowdRan_ = false;
};

} // namespace engine
