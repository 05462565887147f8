/*
 * Describes the navigation components to the engine's component registry: each gets a type name
 * and a table pairing field names with members, and the avoidance enum gets a name for each value.
 * It only registers; no mesh is built and no agent placed here.
 */
#include "engine/navigation/NavigationTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/navigation/ColliderSources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"

namespace engine {

void RegisterNavigationTypes() {
    RegisterColliderSources();
    auto& registry = ComponentRegistry::Get();
    // Registered ahead of NavMeshAgent, which has an obstacleAvoidanceType field. A new enumerator
    // needs an entry here to have a name.
    registry.RegisterEnum<ObstacleAvoidanceType>({
        {"NoObstacleAvoidance", ObstacleAvoidanceType::NoObstacleAvoidance},
        {"LowQualityObstacleAvoidance", ObstacleAvoidanceType::LowQualityObstacleAvoidance},
        {"MedQualityObstacleAvoidance", ObstacleAvoidanceType::MedQualityObstacleAvoidance},
        {"GoodQualityObstacleAvoidance", ObstacleAvoidanceType::GoodQualityObstacleAvoidance},
        {"HighQualityObstacleAvoidance", ObstacleAvoidanceType::HighQualityObstacleAvoidance},
    });
    // The strings are independent of the C++ names: renaming a member means changing only the
    // pointer, while changing a string changes the name the registry knows. A member not listed
    // stays unknown to it.
    registry.Register<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("avoidancePriority", &NavMeshAgent::avoidancePriority)
        .Field("areaMask", &NavMeshAgent::areaMask);
    // A build reads these from the first enabled surface only, so values on a second one have no
    // effect.
    registry.Register<NavMeshSurface>("NavMeshSurface")
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("voxelSize", &NavMeshSurface::voxelSize)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask);
    registry.Register<NavMeshModifier>("NavMeshModifier")
        .Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild)
        .Field("overrideArea", &NavMeshModifier::overrideArea)
        .Field("area", &NavMeshModifier::area);
    // The area is not a field of the box; the build asks NavMesh::AreaOf for that of its object.
    registry.Register<NavMeshSourceBox>("NavMeshSourceBox")
        .Field("center", &NavMeshSourceBox::center)
        .Field("size", &NavMeshSourceBox::size);
}

} // namespace engine
