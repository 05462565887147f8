/*
 * Describes the small utility components to the engine's component registry, pairing each type
 * name with the members that can be set by field name. The strings are the lookup names, so
 * renaming a C++ member leaves them unchanged, while editing a string changes what the data must
 * say.
 */
#include "framework/utils/UtilityTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/utils/DecalDestroyer.h"
#include "framework/utils/DestroyAfter.h"
#include "framework/utils/DontDestroyOnUnload.h"
#include "framework/utils/Rotate.h"
#include "framework/utils/RotateGO.h"
#include "framework/utils/UtilityGizmo.h"

namespace Velqo::Utils {

void RegisterUtilityTypes() {
    auto& registry = engine::ComponentRegistry::Get();
    registry.Register<DestroyAfter>("DestroyAfter").Field("destroyAfter", &DestroyAfter::destroyAfter);
    registry.Register<DecalDestroyer>("DecalDestroyer")
        .Field("Pooled", &DecalDestroyer::Pooled)
        .Field("lifeTime", &DecalDestroyer::lifeTime);
    // Registered without fields: the component has no settings, and its type name is enough.
    registry.Register<DontDestroyOnUnload>("DontDestroyOnUnload");
    registry.Register<Rotate>("Rotate").Field("angle", &Rotate::angle);
    registry.Register<RotateGO>("RotateGO").Field("rotationSpeed", &RotateGO::rotationSpeed);
    // Gives the enum's values their text names, ahead of the component below whose gizmoType field
    // has this type.
    registry.RegisterEnum<GizmoType>({{"None", GizmoType::None},
                                      {"Sphere", GizmoType::Sphere},
                                      {"Cube", GizmoType::Cube},
                                      {"WireSphere", GizmoType::WireSphere},
                                      {"WireCube", GizmoType::WireCube}});
    registry.Register<UtilityGizmo>("UtilityGizmo")
        .Field("gizmoType", &UtilityGizmo::gizmoType)
        .Field("dimension", &UtilityGizmo::dimension)
        .Field("gizmoColor", &UtilityGizmo::gizmoColor);
}

} // namespace Velqo::Utils
