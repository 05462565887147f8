#pragma once
// The navigation mesh: queries on the loaded scenes' navigation mesh, area names and costs,
// and the helpers geometry collectors use. The mesh is built from the scenes' walkable
// geometry when first needed after a load (see NavigationSystem).
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/navigation/NavMeshWorld.h"

namespace engine {

class GameObject;

class NavMesh {
public:
    static constexpr int AllAreas = kNavAllAreas;

    // The nearest point of the mesh within maxDistance of sourcePosition; false (hit.hit false)
    // when there is none.
    static bool SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    static std::optional<glm::vec3> SamplePosition(const glm::vec3& sourcePosition, float maxDistance,
                                                   int areaMask = AllAreas);
    // True when a complete or partial path was found.
    static bool CalculatePath(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, int areaMask,
                              NavMeshPath& path);
    // True when an edge of the mesh blocks the straight walk from source to target.
    static bool Raycast(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, NavMeshHit& hit,
                        int areaMask);

    // "Walkable" 0, "Not Walkable" 1, "Jump" 2; -1 for other names.
    static int GetAreaFromName(const std::string& areaName);
    static void SetAreaCost(int areaIndex, float cost);
    static float GetAreaCost(int areaIndex);

    // Whether the loaded scenes have a mesh (building it first when due).
    static bool HasMesh();
    // Rebuilds the mesh from the loaded scenes now.
    static void Rebuild();

    // For geometry collectors: whether an object's geometry enters the build (its layer is in
    // the build's layer mask and no NavMeshModifier leaves it out), and the area it gets.
    static bool Includes(const GameObject* object);
    static int AreaOf(const GameObject* object, int defaultArea = kNavWalkableArea);
};

} // namespace engine
