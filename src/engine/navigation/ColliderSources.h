#pragma once
// Static physics colliders (boxes, meshes; spheres and capsules as their boxes) as walkable
// geometry of the navigation mesh; see ColliderSources.cpp for what is left out.
#include "engine/navigation/NavMeshWorld.h"

namespace engine {

// Adds the static colliders of the loaded scenes to a build.
void CollectStaticColliders(NavMeshSourceGeometry& geometry);
// Makes CollectStaticColliders a geometry collector of every build (once per process).
void RegisterColliderSources();

} // namespace engine
