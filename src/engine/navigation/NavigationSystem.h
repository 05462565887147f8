#pragma once
// The engine's navigation: one mesh for the loaded scenes, built from their walkable geometry
// when first needed after a load (agents enabled while the scene wakes need it at once), and
// the agents on it, moved once per frame after the components' Update, on scaled time.
#include <functional>
#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {

class NavMeshAgent;

// Adds walkable geometry of the loaded scenes to a build (static physics colliders, say).
// A collector reads the scenes' objects as they stand (active ones, filtered with
// NavMesh::Includes, areas from NavMesh::AreaOf), never state set up in OnEnable: the mesh may
// be built while a scene is still being woken.
using NavMeshGeometryCollector = std::function<void(NavMeshSourceGeometry&)>;

class NavigationSystem final : public EngineSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    // The live system, or null; never makes one (safe from destructors).
    static NavigationSystem* Current();
    // Collectors are process-wide (they outlive Engine::Reset). Returns a token for removal.
    static int AddGeometryCollector(NavMeshGeometryCollector collector);
    static void RemoveGeometryCollector(int token);

    // The mesh of the loaded scenes, (re)built first when their geometry changed.
    NavMeshWorld& world();
    // The geometry changed: rebuild when next needed.
    void MarkDirty() { dirty_ = true; }
    // A component that feeds the build was switched on or off. Only a change to what the last
    // build saw makes the mesh due again (a scene's sources waking after the build that already
    // took them in change nothing).
    void SourceChanged(const Component* source, bool enabled);
    // Rebuilds now; agents are placed again and keep their destinations.
    void Rebuild();
    // Layer mask of the build under way (or of the last one).
    int buildLayerMask() const { return layerMask_; }
    // Builds so far (tests).
    int buildCount() const { return buildCount_; }
    // Whether an object belongs to a scene being unloaded (left out of builds).
    bool IsUnloading(const GameObject* object) const;

    // NavMeshAgent's enable/disable.
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);

    void OnFrameStart() override;
    void OnUpdate(float dt) override;
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

private:
    void Build();
    void See(const Component* source);

    NavMeshWorld world_;
    bool dirty_ = true;
    bool building_ = false;
    // Objects of scenes being unloaded (a handle per object: a new object at a freed address is
    // not mistaken for one), and whether a build ran before they were all gone.
    std::map<const GameObject*, Ref<GameObject>> unloading_;
    bool builtDuringUnload_ = false;
    int layerMask_ = -1;
    int buildCount_ = 0;
    std::vector<Ref<NavMeshAgent>> agents_;  // in enable order
    // Source components the last build saw enabled (the handle tells a new object at the same
    // address apart).
    std::map<const Component*, Ref<Component>> seen_;
};

} // namespace engine
