#pragma once
// Registers NavMeshAgent, NavMeshSurface, NavMeshModifier and NavMeshSourceBox (and the
// ObstacleAvoidanceType names) with the ComponentRegistry, and static colliders as a source of
// walkable geometry (ColliderSources.h). Harmless to call again.
namespace engine {

void RegisterNavigationTypes();

} // namespace engine
