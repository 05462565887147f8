/*
 * Gives game code static access to the navigation world owned by the NavigationSystem, and tells
 * geometry collectors which objects enter a build and with which area. Queries pass straight
 * through to that world. The two collector helpers use NavigationSystem::Current() or no system at
 * all, so they also work when none exists.
 */
#include "engine/navigation/NavMesh.h"

#include "engine/Engine.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

namespace {

NavMeshWorld& World() { return Engine::Get().System<NavigationSystem>().world(); }

} // namespace

bool NavMesh::SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    return World().SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

std::optional<glm::vec3> NavMesh::SamplePosition(const glm::vec3& sourcePosition, float maxDistance, int areaMask) {
    return World().SamplePosition(sourcePosition, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    // The caller's path is overwritten even when the search fails, so an earlier path does not
    // survive the call.
    path = World().CalculatePath(sourcePosition, targetPosition, areaMask);
    return path.status != NavMeshPathStatus::PathInvalid;
}

bool NavMesh::Raycast(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, NavMeshHit& hit,
                      int areaMask) {
    return World().Raycast(sourcePosition, targetPosition, hit, areaMask);
}

int NavMesh::GetAreaFromName(const std::string& areaName) {
    if (areaName == "Walkable") return kNavWalkableArea;
    if (areaName == "Not Walkable") return kNavNotWalkableArea;
    if (areaName == "Jump") return kNavJumpArea;
    return -1;
}

void NavMesh::SetAreaCost(int areaIndex, float cost) { World().SetAreaCost(areaIndex, cost); }

float NavMesh::GetAreaCost(int areaIndex) { return World().GetAreaCost(areaIndex); }

bool NavMesh::HasMesh() { return World().HasMesh(); }

void NavMesh::Rebuild() { Engine::Get().System<NavigationSystem>().Rebuild(); }

bool NavMesh::Includes(const GameObject* object) {
    if (!object) return false;
    const NavigationSystem* system = NavigationSystem::Current();
    if (system && system->IsUnloading(object)) return false;
    // Without a system the mask is -1, all bits set, so every layer from 0 to 31 passes.
    const int mask = system ? system->buildLayerMask() : -1;
    // The range is tested before the shift, which is undefined for a negative or too large count.
    // With a mask of 5 (bits 0 and 2), layer 2 passes and layer 1 does not.
    if (object->layer < 0 || object->layer > 31 || !(static_cast<unsigned>(mask) & (1u << object->layer)))
        return false;
    // Only the one modifier returned here counts: if it is disabled, it is ignored and no other is
    // looked for.
    const NavMeshModifier* modifier = object->GetComponentInParent<NavMeshModifier>();
    return !(modifier && modifier->enabled() && modifier->ignoreFromBuild);
}

int NavMesh::AreaOf(const GameObject* object, int defaultArea) {
    if (!object) return defaultArea;
    const NavMeshModifier* modifier = object->GetComponentInParent<NavMeshModifier>();
    return modifier && modifier->enabled() && modifier->overrideArea ? modifier->area : defaultArea;
}

} // namespace engine
