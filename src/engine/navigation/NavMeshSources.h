#pragma once
// What a scene says about its navigation mesh: the build settings (NavMeshSurface), boxes of
// walkable geometry (NavMeshSourceBox), and per-object changes to how geometry enters the build
// (NavMeshModifier). The mesh is built once per scene load; switching one of them on or off
// later (a template placed at run time, say) rebuilds it when it is next needed.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {

class Transform;

// Object space to world space (position, rotation and scale of the whole parent chain).
glm::mat4 LocalToWorldMatrix(const Transform& transform);
// Adds a box given in an object's space (centre and size, as a box collider) to a build.
void AddLocalBox(NavMeshSourceGeometry& geometry, const Transform& transform, const glm::vec3& center,
                 const glm::vec3& size, bool walkable, int area);

// Build settings of the loaded scenes (the first enabled one counts; without one, defaults).
class NavMeshSurface final : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;   // degrees
    float voxelSize = 0.0f;     // metres; 0 = a third of the radius
    int tileSize = 128;         // voxels
    float minRegionArea = 2.0f; // m²
    int layerMask = -1;         // layers whose geometry is collected

    NavMeshBuildSettings Settings() const;

    void OnEnable() override;
    void OnDisable() override;
};

// Leaves an object and its children out of the build, or gives their geometry another area
// (1 = "Not Walkable": solid, never walked on). The nearest modifier up the parent chain counts.
class NavMeshModifier final : public Component {
public:
    bool ignoreFromBuild = false;
    bool overrideArea = false;
    int area = kNavWalkableArea;

    void OnEnable() override;
    void OnDisable() override;
};

// A box in the object's local space (as a box collider: centre and size); its top is walked on
// where it is flat enough, its sides block.
class NavMeshSourceBox final : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    // Adds the box, in world space, to a build.
    void Collect(NavMeshSourceGeometry& geometry, bool walkable, int area) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
