/*
 * Turns navigation components into input for a mesh build: plain settings and world-space boxes.
 * Enabling or disabling any of them reports to the current NavigationSystem.
 */
#include "engine/navigation/NavMeshSources.h"

#include <algorithm>

#include "engine/Transform.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

namespace {

// Without a current system the change is dropped, not queued.
void GeometryChanged(const Component* source, bool enabled) {
    if (NavigationSystem* system = NavigationSystem::Current()) system->SourceChanged(source, enabled);
}

} // namespace

NavMeshBuildSettings NavMeshSurface::Settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentClimb;
    s.agentMaxSlope = agentSlope;
    // A voxelSize of zero or less derives the cell from the radius: 0.5 gives about 0.167. The
    // 0.01 floor keeps a zero radius from yielding empty cells.
    s.cellSize = voxelSize > 0.0f ? voxelSize : std::max(agentRadius / 3.0f, 0.01f);
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    return s;
}

void NavMeshSurface::OnEnable() { GeometryChanged(this, true); }
void NavMeshSurface::OnDisable() { GeometryChanged(this, false); }
void NavMeshModifier::OnEnable() { GeometryChanged(this, true); }
void NavMeshModifier::OnDisable() { GeometryChanged(this, false); }
void NavMeshSourceBox::OnEnable() { GeometryChanged(this, true); }
void NavMeshSourceBox::OnDisable() { GeometryChanged(this, false); }

glm::mat4 LocalToWorldMatrix(const Transform& t) {
    // Subtracting the mapped origin leaves each mapped unit axis as a matrix column, so an x scale
    // of 2 gives (2, 0, 0).
    const glm::vec3 origin = t.TransformPoint(glm::vec3(0.0f));
    return glm::mat4(glm::vec4(t.TransformPoint(glm::vec3(1, 0, 0)) - origin, 0.0f),
                     glm::vec4(t.TransformPoint(glm::vec3(0, 1, 0)) - origin, 0.0f),
                     glm::vec4(t.TransformPoint(glm::vec3(0, 0, 1)) - origin, 0.0f), glm::vec4(origin, 1.0f));
}

void AddLocalBox(NavMeshSourceGeometry& geometry, const Transform& transform, const glm::vec3& center,
                 const glm::vec3& size, bool walkable, int area) {
    glm::mat4 local(1.0f);
    // The offset applies before the object's transform, so the centre scales and rotates with it.
    local[3] = glm::vec4(center, 1.0f);
    // Passes half extents: a size of 1 becomes 0.5.
    geometry.AddBox(LocalToWorldMatrix(transform) * local, size * 0.5f, walkable, area);
}

void NavMeshSourceBox::Collect(NavMeshSourceGeometry& geometry, bool walkable, int area) const {
    AddLocalBox(geometry, *transform(), center, size, walkable, area);
}

} // namespace engine
