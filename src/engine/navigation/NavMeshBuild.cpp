// Building the navigation mesh: triangle soup to Recast tiles (built in parallel, added in a
// fixed order), then the Detour mesh, its query object and the crowd.
#include "engine/navigation/NavMeshWorld.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/Debug.h"
#include "engine/navigation/NavMeshInternal.h"

namespace engine {

using nav_detail::F;
using nav_detail::MaskOf;
using nav_detail::V;

namespace {

// Size of the query's node pool; a search that runs out of nodes ends with a partial result.
constexpr int kMaxQueryNodes = 4096;
// Detour's own limit for the corners of a polygon; it refuses tile data built with more.
constexpr int kNavMeshMaxVertsPerPoly = 6;

// Recast areas: 0 is "null" (solid, not walkable); engine area k is stored as k + 1. Geometry of
// the "Not Walkable" area is rasterised as kForbiddenArea, which Recast's filters treat as a
// surface (so a low one is not stepped onto as a mere curb), and is made null afterwards.
constexpr unsigned char kForbiddenArea = 62;
// The mark has to stay clear of the stored engine areas, which run from 1 to kNavMaxAreas, and of
// Recast's own default walkable value.
static_assert(kForbiddenArea > kNavMaxAreas && kForbiddenArea < RC_WALKABLE_AREA);

// The Not Walkable test comes first, so a triangle in that area becomes forbidden even when its
// walkable flag is false. Otherwise area 0 is stored as 1 and area 2 as 3, and an area out of
// range becomes null.
unsigned char RecastArea(bool walkable, int area) {
    if (area == kNavNotWalkableArea) return kForbiddenArea;
    if (!walkable || area < 0 || area >= kNavMaxAreas) return RC_NULL_AREA;
    return static_cast<unsigned char>(area + 1);
}

// Collects Recast's warnings and errors, to be logged on the calling thread afterwards.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::vector<std::string> messages;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Progress messages are dropped, so what remains is worth showing when a tile fails.
        if (category == RC_LOG_PROGRESS) return;
        messages.emplace_back(msg, static_cast<size_t>(std::max(0, len)));
    }
};

// Recast objects must go back through Recast's own free functions. Holding them in unique_ptrs
// with these deleters releases them on each early return of BuildTile.
struct HeightfieldDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// The list holds triangle numbers, not vertex indices. One triangle can be in the lists of several
// tiles.
struct TileInput {
    int tx = 0, tz = 0;
    std::vector<int> triangles;
};

// Detour allocates tile data with its own allocator, so it has to be freed with dtFree and not
// with delete.
struct DetourFree {
    void operator()(unsigned char* p) const { dtFree(p); }
};

// No data with failed still false means an empty tile, which is a normal result and not an error.
struct TileOutput {
    std::unique_ptr<unsigned char, DetourFree> data;
    int size = 0;
    int polygons = 0;
    bool failed = false;
    std::vector<std::string> messages;
};

// Everything the workers read in common. The pointers are borrowed from Build's locals and
// arguments, so the threads must be joined before Build returns.
struct SharedBuild {
    const NavMeshBuildSettings* settings = nullptr;
    const std::vector<float>* verts = nullptr;       // xyz per vertex
    const std::vector<int>* tris = nullptr;          // 3 per triangle
    const std::vector<unsigned char>* triAreas = nullptr;
    // Its bounds are left at zero; BuildTile fills them in on a copy for its own tile.
    rcConfig baseConfig{};
    float bmin[3]{}, bmax[3]{};
    float tileWorld = 0.0f;
};

// Runs on a worker thread, so it writes only to its own output and leaves logging to Build. It
// ends in one of three ways: tile data, a failure with messages, or an early return without data
// when nothing walkable remains.
void BuildTile(const SharedBuild& shared, const TileInput& in, TileOutput& out) {
    BuildContext ctx;
    rcConfig cfg = shared.baseConfig;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The area is widened by the border on each side. With 64 cells of 0.25 and a border of 5
    // cells, tile 1 covers 16 to 32 but rasterises 14.75 to 33.25, which is the 74 cells of
    // cfg.width. The tile's own numbers fix its place, so neighbours line up.
    cfg.bmin[0] = shared.bmin[0] + static_cast<float>(in.tx) * shared.tileWorld - border;
    // Each tile spans the full height of the level, so floors above one another share a tile.
    cfg.bmin[1] = shared.bmin[1];
    cfg.bmin[2] = shared.bmin[2] + static_cast<float>(in.tz) * shared.tileWorld - border;
    cfg.bmax[0] = shared.bmin[0] + static_cast<float>(in.tx + 1) * shared.tileWorld + border;
    cfg.bmax[1] = shared.bmax[1];
    cfg.bmax[2] = shared.bmin[2] + static_cast<float>(in.tz + 1) * shared.tileWorld + border;

    auto fail = [&](const char* what) {
        out.failed = true;
        out.messages.push_back(std::string("tile (") + std::to_string(in.tx) + ", " + std::to_string(in.tz) +
                               "): " + what);
        for (auto& m : ctx.messages) out.messages.push_back(m);
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        fail("could not create the height field");
        return;
    }
    const auto& verts = *shared.verts;
    const auto& tris = *shared.tris;
    const auto& areas = *shared.triAreas;
    for (int t : in.triangles) {
        // Two steps of indexing: triangle 2 reads tris[6] to tris[8], and a vertex index of 5
        // there starts at float 15.
        const float* v0 = &verts[static_cast<size_t>(tris[t * 3 + 0]) * 3];
        const float* v1 = &verts[static_cast<size_t>(tris[t * 3 + 1]) * 3];
        const float* v2 = &verts[static_cast<size_t>(tris[t * 3 + 2]) * 3];
        // Where surfaces merge with tops no further apart than walkableClimb, Recast keeps the
        // larger area number, so kForbiddenArea wins over the engine's areas.
        if (!rcRasterizeTriangle(&ctx, v0, v1, v2, areas[t], *solid, cfg.walkableClimb)) {
            fail("could not rasterize");
            return;
        }
    }
    // The order matters: this filter can make a span walkable again, so it has to run before the
    // ledge filter or it would undo that one's work. Low ceilings are handled last.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        fail("could not build the compact height field");
        return;
    }
    // Nothing below reads the height field, and several tiles may be in memory at once, so it is
    // released early.
    solid.reset();
    if (chf->spanCount == 0) return;
    // Forbidden surfaces become null after the filters have seen them but before the erosion,
    // which therefore keeps the agent's radius clear around them as it does around walls.
    for (int i = 0; i < chf->spanCount; ++i)
        if (chf->areas[i] == kForbiddenArea) chf->areas[i] = RC_NULL_AREA;
    // Shrinks the walkable area by the agent's radius, so that the agent's centre may stand
    // anywhere on the finished mesh.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        fail("could not erode");
        return;
    }
    // The region builder floods outwards from the cells farthest from any edge, so it needs these
    // distances first.
    if (!rcBuildDistanceField(&ctx, *chf)) {
        fail("could not build the distance field");
        return;
    }
    // Cells in the border get no usable region: they only inform this tile, and the neighbour
    // builds its own polygons there.
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        fail("could not build regions");
        return;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        fail("could not build contours");
        return;
    }
    // Surfaces can vanish through erosion or the minimum region size, so having no contour is not
    // a failure.
    if (cset->nconts == 0) return;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        fail("could not build the polygon mesh");
        return;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        fail("could not build the detail mesh");
        return;
    }
    // The compact height field had to live until here because the detail mesh samples its heights.
    chf.reset();
    cset.reset();
    if (pmesh->npolys == 0) return;
    // Detour stores vertex indices in 16 bits and would refuse the tile; testing here gives a
    // message that names the remedy.
    if (pmesh->nverts >= 0xffff) {
        fail("too many vertices in one tile (use a smaller tile size)");
        return;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned char a = pmesh->areas[i];
        // Valid stored areas run from 1 to kNavMaxAreas, so a value outside that is neutralised
        // instead of being turned into a wrong engine area.
        if (a == RC_NULL_AREA || a > kNavMaxAreas) {
            pmesh->areas[i] = 0;
            pmesh->flags[i] = 0;  // no filter includes it
            continue;
        }
        // Undoes the offset of RecastArea: a stored 3 becomes engine area 2 again. The flags carry
        // the same area as a mask, which is what the query filters test.
        pmesh->areas[i] = static_cast<unsigned char>(a - 1);
        pmesh->flags[i] = static_cast<unsigned short>(MaskOf(a - 1));
    }

    const NavMeshBuildSettings& s = *shared.settings;
    dtNavMeshCreateParams params;
    // Zeroing also sets the off-mesh connection count to 0, so Detour does not look for those
    // arrays.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour expects these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = in.tx;
    // Detour calls the second tile axis y, but it runs along world z.
    params.tileY = in.tz;
    params.tileLayer = 0;
    // These bounds come from the polygon mesh because Recast has already taken the border off
    // them; those in cfg still include it.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &out.size)) {
        fail("could not create the Detour tile data");
        return;
    }
    // Ownership passes to the output at once; Build later hands it on to the mesh.
    out.data.reset(data);
    out.polygons = pmesh->npolys;
}

} // namespace

namespace nav_detail {
void SetupAvoidance(dtCrowd& crowd) {
    // Presets of the Recast demo: low, medium, good, high quality.
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p;
        // Slot 0 serves as the template for each preset, even after the first pass has rewritten
        // it: the four fields below are set every time, and the others keep the crowd's defaults.
        std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

} // namespace nav_detail

// ---- source geometry ----------------------------------------------------------------------

void NavMeshSourceGeometry::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                        bool isWalkable, int area) {
    // Both counts are taken before anything is appended: base is the index of the first new
    // vertex, and triangles is how many earlier ones a late list must cover.
    const int base = static_cast<int>(vertices.size());
    const size_t triangles = static_cast<size_t>(TriangleCount());
    // The per-triangle lists stay empty ("all walkable", "all area 0") until a triangle differs.
    const bool keepWalkable = !walkable.empty() || !isWalkable;
    const bool keepAreas = !areas.empty() || area != kNavWalkableArea;
    // Fills in the triangles added so far. If four walkable ones came before the first unwalkable
    // one, the list becomes four 1s and the push below adds a 0, giving the one entry per triangle
    // that Build demands.
    if (keepWalkable && walkable.empty()) walkable.assign(triangles, 1);
    if (keepAreas && areas.empty()) areas.assign(triangles, 0);
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
    if (keepWalkable) walkable.push_back(isWalkable ? 1 : 0);
    // The list holds bytes: a negative area is stored as 0, and one above 255 as 255, which
    // RecastArea turns into null.
    if (keepAreas) areas.push_back(static_cast<std::uint8_t>(std::clamp(area, 0, 255)));
}

void NavMeshSourceGeometry::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                                    bool isWalkable, int area) {
    // The quad is split along the diagonal from a to c, so its corners must be given in order
    // around the edge.
    AddTriangle(a, b, c, isWalkable, area);
    AddTriangle(a, c, d, isWalkable, area);
}

void NavMeshSourceGeometry::AddFloor(float minX, float minZ, float maxX, float maxZ, float y, bool isWalkable,
                                     int area) {
    // Up-facing in Recast's winding (either winding would do).
    AddQuad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}, isWalkable, area);
}

void NavMeshSourceGeometry::AddBox(const glm::mat4& transform, const glm::vec3& halfExtents, bool isWalkable,
                                   int area) {
    glm::vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one side: corner 6 is binary 110, so it lies at -x, +y, +z.
        const glm::vec3 local((i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                              (i & 4) ? halfExtents.z : -halfExtents.z);
        c[i] = glm::vec3(transform * glm::vec4(local, 1.0f));
    }
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z.
    AddQuad(c[2], c[6], c[7], c[3], isWalkable, area);  // top (+y)
    AddQuad(c[0], c[1], c[5], c[4], isWalkable, area);  // bottom (-y)
    // On an upright box the normals of the four sides have no vertical part, so Build's slope test
    // leaves them as obstacles and not as ground.
    AddQuad(c[0], c[2], c[3], c[1], isWalkable, area);  // -z
    AddQuad(c[4], c[5], c[7], c[6], isWalkable, area);  // +z
    AddQuad(c[0], c[4], c[6], c[2], isWalkable, area);  // -x
    AddQuad(c[1], c[3], c[7], c[5], isWalkable, area);  // +x
}

void NavMeshSourceGeometry::AddBox(const glm::vec3& center, const glm::vec3& halfExtents, bool isWalkable, int area) {
    glm::mat4 m(1.0f);
    // glm matrices are stored by column, and the fourth column holds the translation.
    m[3] = glm::vec4(center, 1.0f);
    AddBox(m, halfExtents, isWalkable, area);
}

void NavMeshSourceGeometry::AddMesh(const std::vector<glm::vec3>& meshVertices, const std::vector<int>& meshIndices,
                                    const glm::mat4& transform, bool isWalkable, int area) {
    // Indices left over at the end are ignored: a list of 7 gives two triangles.
    for (size_t i = 0; i + 2 < meshIndices.size(); i += 3) {
        const int a = meshIndices[i], b = meshIndices[i + 1], c = meshIndices[i + 2];
        const int n = static_cast<int>(meshVertices.size());
        // A triangle with a bad index is dropped here on its own, whereas Build would reject the
        // whole geometry for it.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        AddTriangle(glm::vec3(transform * glm::vec4(meshVertices[static_cast<size_t>(a)], 1.0f)),
                    glm::vec3(transform * glm::vec4(meshVertices[static_cast<size_t>(b)], 1.0f)),
                    glm::vec3(transform * glm::vec4(meshVertices[static_cast<size_t>(c)], 1.0f)), isWalkable, area);
    }
}

// ---- mesh ---------------------------------------------------------------------------------

bool NavMeshWorld::Build(const NavMeshSourceGeometry& geometry, const NavMeshBuildSettings& settings) {
    // The old mesh goes first, so a build that fails leaves no mesh rather than an outdated one.
    Clear();
    settings_ = settings;
    const auto started = std::chrono::steady_clock::now();
    // Both helpers return false. They differ in the log level: bad input or a Detour failure is an
    // error, while a level without anything to walk on is only a warning.
    auto error = [](const std::string& message) {
        Debug::LogError("NavMesh build: " + message);
        return false;
    };
    auto nothing = [](const std::string& message) {
        Debug::LogWarning("NavMesh build: " + message);
        return false;
    };

    const NavMeshBuildSettings& s = settings_;
    // The sizes are tested as not greater than zero, which also rejects NaN; a plain test for zero
    // or less would let it through.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f ||
        s.agentMaxClimb < 0.0f || s.tileSize < 16 || s.maxAgents < 1)
        return error("invalid settings");
    const int triangleCount = geometry.TriangleCount();
    if (geometry.indices.size() % 3 != 0) return error("index count is not a multiple of 3");
    if (!geometry.walkable.empty() && static_cast<int>(geometry.walkable.size()) != triangleCount)
        return error("walkable flags do not match the triangle count");
    if (!geometry.areas.empty() && static_cast<int>(geometry.areas.size()) != triangleCount)
        return error("areas do not match the triangle count");
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    // Done before any vertex is read, since the loops below use the indices unchecked.
    for (int i : geometry.indices)
        if (i < 0 || i >= vertexCount) return error("index out of range");
    if (triangleCount == 0) return nothing("no geometry");

    // Flatten, mark areas (slope test on either face) and compute bounds.
    std::vector<float> verts(static_cast<size_t>(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i) {
        const glm::vec3& v = geometry.vertices[static_cast<size_t>(i)];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return error("vertex is not finite");
        verts[static_cast<size_t>(i) * 3 + 0] = v.x;
        verts[static_cast<size_t>(i) * 3 + 1] = v.y;
        verts[static_cast<size_t>(i) * 3 + 2] = v.z;
    }
    float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    // Starting from reversed extremes lets the first vertex set both bounds. Only vertices used by
    // a triangle count.
    float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
    const float walkableCos = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 90.0f)));
    std::vector<unsigned char> triAreas(static_cast<size_t>(triangleCount));
    bool anyWalkable = false;
    for (int t = 0; t < triangleCount; ++t) {
        const glm::vec3& a = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3])];
        const glm::vec3& b = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3 + 1])];
        const glm::vec3& c = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3 + 2])];
        for (const glm::vec3* p : {&a, &b, &c}) {
            bmin[0] = std::min(bmin[0], p->x); bmin[1] = std::min(bmin[1], p->y); bmin[2] = std::min(bmin[2], p->z);
            bmax[0] = std::max(bmax[0], p->x); bmax[1] = std::max(bmax[1], p->y); bmax[2] = std::max(bmax[2], p->z);
        }
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The absolute value makes the winding irrelevant. With a limit of 45 degrees the cosine
        // is about 0.707, so a 30 degree slope at 0.866 passes. A triangle without area has no
        // usable normal and does not count as flat.
        const bool flat = len > 1e-12f && std::fabs(n.y) / len > walkableCos;
        const bool walkable = geometry.walkable.empty() || geometry.walkable[static_cast<size_t>(t)] != 0;
        const int area = geometry.areas.empty() ? kNavWalkableArea : geometry.areas[static_cast<size_t>(t)];
        const unsigned char recastArea = RecastArea(walkable, area);
        // Forbidden triangles keep their mark at any slope; the others become null when too steep.
        triAreas[static_cast<size_t>(t)] = flat || recastArea == kForbiddenArea ? recastArea : RC_NULL_AREA;
        anyWalkable = anyWalkable || (triAreas[static_cast<size_t>(t)] != RC_NULL_AREA &&
                                      triAreas[static_cast<size_t>(t)] != kForbiddenArea);
    }
    if (!anyWalkable) return nothing("no walkable triangle");
    // A single flat floor has no height of its own, so the bounds are widened: with a floor at 0,
    // cells of 0.2 and an agent of 2, they run from -0.2 to 2.2.
    bmin[1] -= s.cellHeight;
    bmax[1] += s.agentHeight + s.cellHeight;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes to the cautious side: height and radius up, climb down. With cells 0.2 high, a
    // height of 1.9 needs 10 cells, and a climb of 0.5 allows 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    // The small deduction stops rounding noise from adding a cell: a quotient of 3.00001 stays at
    // 3 instead of becoming 4.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Areas are divided by the area of a cell: 2 square units with cells of 0.25 make 32 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = kNavMeshMaxVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // The border covers the erosion radius plus a few cells, so a tile sees enough beyond its edge
    // for its surface to meet that of its neighbour.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // The distance is given in cells; below 0.9 it becomes 0, which turns the sampling of inner
    // height points off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    // Divides rounding up, with at least one tile: 130 cells at 64 per tile need 3.
    const int tilesX = std::max(1, (gw + s.tileSize - 1) / s.tileSize);
    const int tilesZ = std::max(1, (gh + s.tileSize - 1) / s.tileSize);
    const float tileWorld = static_cast<float>(s.tileSize) * cfg.cs;
    stats_.tilesX = tilesX;
    stats_.tilesZ = tilesZ;

    // A 32-bit Detour polygon reference is shared between tile number, polygon number and a salt.
    // Tile and polygon get 22 bits together, so 12 tiles take 4 bits and leave 18, or 262144
    // polygons per tile.
    int tileBits = 0;
    while ((1 << tileBits) < tilesX * tilesZ) ++tileBits;
    // At 14 bits, 8 remain for polygons, so a tile can still hold 256 of them.
    if (tileBits > 14) return error("the level needs too many tiles (use a larger tile size or cell size)");
    const int polyBits = 22 - tileBits;

    dtNavMeshParams navParams;
    std::memset(&navParams, 0, sizeof(navParams));
    // The mesh origin must be the same corner from which BuildTile measures its tiles, or the tile
    // numbers would point to the wrong places.
    rcVcopy(navParams.orig, bmin);
    navParams.tileWidth = tileWorld;
    navParams.tileHeight = tileWorld;
    navParams.maxTiles = tilesX * tilesZ;
    navParams.maxPolys = 1 << polyBits;

    // Bucket the triangles into the tiles their bounds (plus the border) touch.
    std::vector<TileInput> tiles(static_cast<size_t>(tilesX * tilesZ));
    // Tiles are stored row by row, at z * tilesX + x; the bucketing below relies on this layout.
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) {
            tiles[static_cast<size_t>(z * tilesX + x)].tx = x;
            tiles[static_cast<size_t>(z * tilesX + x)].tz = z;
        }
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    for (int t = 0; t < triangleCount; ++t) {
        float tmin[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float tmax[2] = {-tmin[0], -tmin[1]};
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3 + k]) * 3];
            tmin[0] = std::min(tmin[0], v[0]); tmax[0] = std::max(tmax[0], v[0]);
            tmin[1] = std::min(tmin[1], v[2]); tmax[1] = std::max(tmax[1], v[2]);
        }
        auto cell = [&](float w, float origin, int count) {
            // floor rounds downwards for negative values too, and the clamp keeps the border from
            // reaching past the outer tiles.
            return std::clamp(static_cast<int>(std::floor((w - origin) / tileWorld)), 0, count - 1);
        };
        // The border has to match the one in BuildTile. With tiles of 16 and a border of 1.25, a
        // triangle from x = 15 to 15.5 reaches 16.75 and so goes into tile 1 as well as tile 0.
        const int x0 = cell(tmin[0] - border, bmin[0], tilesX), x1 = cell(tmax[0] + border, bmin[0], tilesX);
        const int z0 = cell(tmin[1] - border, bmin[2], tilesZ), z1 = cell(tmax[1] + border, bmin[2], tilesZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) tiles[static_cast<size_t>(z * tilesX + x)].triangles.push_back(t);
    }

    SharedBuild shared;
    shared.settings = &s;
    shared.verts = &verts;
    shared.tris = &geometry.indices;
    shared.triAreas = &triAreas;
    shared.baseConfig = cfg;
    rcVcopy(shared.bmin, bmin);
    rcVcopy(shared.bmax, bmax);
    shared.tileWorld = tileWorld;

    // Tiles are independent: build them in parallel, add them in a fixed order.
    std::vector<TileOutput> outputs(tiles.size());
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic counter gives each index to exactly one worker, so the outputs need no lock;
        // the vector is not resized meanwhile. Tiles without triangles keep their empty output.
        for (size_t i = next++; i < tiles.size(); i = next++)
            if (!tiles[i].triangles.empty()) BuildTile(shared, tiles[i], outputs[i]);
    };
    // hardware_concurrency may report 0, so at least one thread is assumed, and the automatic
    // choice stops at 8.
    const unsigned hw = s.buildThreads > 0 ? static_cast<unsigned>(s.buildThreads)
                                           : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const size_t threads = std::min<size_t>(hw, tiles.size());
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        for (size_t i = 0; i < threads; ++i) pool.emplace_back(worker);
        // All workers must be done before the outputs are read and before the locals they refer to
        // go away.
        for (auto& t : pool) t.join();
    }

    navMesh_.reset(dtAllocNavMesh());
    if (!navMesh_ || dtStatusFailed(navMesh_->init(&navParams))) {
        Clear();
        return error("could not initialise the Detour mesh");
    }
    // Going through the outputs by index makes the order of tiles and log messages independent of
    // which thread finished first. A failed tile is counted and leaves a gap, but the build goes
    // on.
    for (auto& o : outputs) {
        for (auto& m : o.messages) Debug::LogWarning("NavMesh build: " + m);
        if (o.failed) ++stats_.failedTiles;
        if (!o.data) continue;
        if (dtStatusFailed(navMesh_->addTile(o.data.get(), o.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++stats_.failedTiles;
            continue;
        }
        // Released only after addTile has succeeded: from then on both owners would free the data,
        // while after a failure the unique_ptr still has to.
        o.data.release();  // the mesh frees it
        ++stats_.tiles;
        stats_.polygons += o.polygons;
    }
    // Reached when all tiles came out empty and also when all of them failed.
    if (stats_.tiles == 0) {
        Clear();
        return nothing("no walkable surface results");
    }

    // The query and the crowd keep a plain pointer to the mesh, so they are made after it and must
    // not outlive it.
    query_.reset(dtAllocNavMeshQuery());
    if (!query_ || dtStatusFailed(query_->init(navMesh_.get(), kMaxQueryNodes))) {
        Clear();
        return error("could not initialise the query");
    }
    crowd_.reset(dtAllocCrowd());
    // The crowd is sized for agents of twice the build radius, and at least 1: a radius of 0.8
    // gives 1.6, one of 0.3 gives 1.
    if (!crowd_ || !crowd_->init(s.maxAgents, std::max(1.0f, s.agentRadius * 2.0f), navMesh_.get())) {
        Clear();
        return error("could not initialise the crowd");
    }
    // Needs the initialised crowd, because it copies the defaults from there.
    nav_detail::SetupAvoidance(*crowd_);
    // Entry 0 of the mask list and filter slot 0 of the crowd are set to the same mask together
    // and have to agree.
    filterMasks_.assign(1, kNavAllAreas);
    MakeFilter(kNavAllAreas, *crowd_->getEditableFilter(0));

    stats_.buildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

// Returns three points per triangle in world space, or nothing when there is no mesh.
std::vector<glm::vec3> NavMeshWorld::DebugTriangles() const {
    std::vector<glm::vec3> out;
    if (!navMesh_) return out;
    const dtNavMesh& nav = *navMesh_;
    for (int i = 0; i < nav.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav.getTile(i);
        // Tile slots that are not in use have no header.
        if (!tile || !tile->header) continue;
        for (int j = 0; j < tile->header->polyCount; ++j) {
            const dtPoly& poly = tile->polys[j];
            // Polygons without flags are those BuildTile neutralised, so they are not drawn as
            // walkable.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || poly.flags == 0) continue;
            const dtPolyDetail& pd = tile->detailMeshes[j];
            for (int k = 0; k < pd.triCount; ++k) {
                // A detail triangle takes four bytes: three corner numbers and one of edge flags,
                // which is not used here.
                const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(k)) * 4];
                for (int m = 0; m < 3; ++m) {
                    // Low numbers mean the polygon's own corners, higher ones the extra detail
                    // vertices: in a polygon with 4 corners, number 5 is detail vertex vertBase +
                    // 1.
                    const float* v = t[m] < poly.vertCount
                                         ? &tile->verts[poly.verts[t[m]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + t[m] - poly.vertCount) * 3];
                    out.push_back(V(v));
                }
            }
        }
    }
    return out;
}

} // namespace engine
