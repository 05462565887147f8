/*
 * Keeps one navigation mesh in step with the loaded scenes and moves the registered agents over
 * it. Changes to sources, collectors or scenes set a dirty flag, and the next call of world()
 * rebuilds, so several changes in a row cost one build. Build() gathers source boxes and collector
 * geometry, replaces the mesh and places the agents again. Each update lets the agents push their
 * state, advances the world once, then has them pull their poses.
 */
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/Scene.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"

namespace engine {

namespace {

NavigationSystem* g_current = nullptr;

struct CollectorList {
    std::vector<std::pair<int, NavMeshGeometryCollector>> entries;
    int nextToken = 1;
};

// A function-local static is made on first use, so collectors can be added before any system
// exists, even from static initialisers.
CollectorList& Collectors() {
    static CollectorList list;
    return list;
}

} // namespace

NavigationSystem::NavigationSystem() { g_current = this; }

// Clears the pointer only while it is still this system's; a newer system made before this one
// goes stays current.
NavigationSystem::~NavigationSystem() {
    if (g_current == this) g_current = nullptr;
}

NavigationSystem* NavigationSystem::Current() { return g_current; }

int NavigationSystem::AddGeometryCollector(NavMeshGeometryCollector collector) {
    CollectorList& list = Collectors();
    const int token = list.nextToken++;
    list.entries.emplace_back(token, std::move(collector));
    if (g_current) g_current->MarkDirty();
    return token;
}

void NavigationSystem::RemoveGeometryCollector(int token) {
    auto& entries = Collectors().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [token](const auto& e) { return e.first == token; }),
                  entries.end());
    if (g_current) g_current->MarkDirty();
}

// While a build is running, a nested call gets the world as it stands instead of starting a second
// build inside the first.
NavMeshWorld& NavigationSystem::world() {
    if (dirty_ && !building_) Build();
    return world_;
}

void NavigationSystem::Rebuild() {
    dirty_ = true;
    world();
}

// Example: a box the build took in wakes afterwards, so enabled and seen are both true and nothing
// happens. Switching it off gives false against true: the mesh is due and the entry goes, so
// switching it on again makes it due once more.
void NavigationSystem::SourceChanged(const Component* source, bool enabled) {
    auto it = seen_.find(source);
    const bool seen = it != seen_.end() && it->second.get() == source;
    if (enabled != seen) dirty_ = true;
    if (!enabled && it != seen_.end()) seen_.erase(it);
}

bool NavigationSystem::IsUnloading(const GameObject* object) const {
    auto it = unloading_.find(object);
    return it != unloading_.end() && it->second.get() == object;
}

void NavigationSystem::See(const Component* source) {
    seen_[source] = Ref<Component>(const_cast<Component*>(source));
}

void NavigationSystem::Build() {
    building_ = true;
    // Cleared before the sources are read, so a change reported during the build survives it and
    // leads to another build.
    dirty_ = false;
    ++buildCount_;
    for (const auto& [object, handle] : unloading_)
        if (handle) builtDuringUnload_ = true;
    seen_.clear();

    // Agents keep their destinations across the rebuild.
    std::vector<std::optional<glm::vec3>> destinations(agents_.size());
    // Must run before the world is rebuilt, which removes its agents. Slot i belongs to agents_[i]
    // in the loop after the build too, so the list must not change in between.
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* agent = agents_[i].get();
        if (agent && world_.IsValid(agent->id_) && (world_.HasPath(agent->id_) || world_.PathPending(agent->id_)))
            destinations[i] = world_.Destination(agent->id_);
    }

    NavMeshBuildSettings settings;
    layerMask_ = -1;
    bool haveSurface = false;
    // The first enabled surface supplies the settings and layer mask. Later ones are still
    // recorded as seen, so switching one off makes the mesh due.
    for (NavMeshSurface* surface : FindObjectsOfType<NavMeshSurface>()) {
        if (!surface->enabled() || IsUnloading(surface->gameObject())) continue;
        See(surface);
        if (haveSurface) continue;
        haveSurface = true;
        settings = surface->Settings();
        layerMask_ = surface->layerMask;
    }
    // Room for every agent of the loaded scenes; the crowd grows when more come.
    settings.maxAgents = std::max(settings.maxAgents, static_cast<int>(agents_.size()));
    for (NavMeshModifier* modifier : FindObjectsOfType<NavMeshModifier>())
        if (modifier->enabled()) See(modifier);
    NavMeshSourceGeometry geometry;
    for (NavMeshSourceBox* box : FindObjectsOfType<NavMeshSourceBox>()) {
        if (!box->enabled()) continue;
        // Recorded before the filter: a box left out of the mesh still counts as known to this
        // build.
        See(box);
        if (!NavMesh::Includes(box->gameObject())) continue;
        const int area = NavMesh::AreaOf(box->gameObject());
        box->Collect(geometry, area != kNavNotWalkableArea, area);
    }
    const auto collectors = Collectors().entries;  // a collector may add or remove collectors
    for (const auto& [token, collect] : collectors) collect(geometry);

    // A scene without walkable geometry simply has no mesh.
    bool walkable = false;
    // With walkable {0, 1} and areas {0, 1}, triangle 0 fails the first test and triangle 1 the
    // second, so the world is cleared rather than asked for a build that would log a failure.
    for (int t = 0; t < geometry.TriangleCount() && !walkable; ++t)
        walkable = (geometry.walkable.empty() || geometry.walkable[static_cast<size_t>(t)]) &&
                   (geometry.areas.empty() || geometry.areas[static_cast<size_t>(t)] != kNavNotWalkableArea);
    if (walkable)
        world_.Build(geometry, settings);
    else
        world_.Clear();

    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* agent = agents_[i].get();
        if (!agent) continue;
        // Ids from before the build no longer name agents, so they are dropped before the agent is
        // placed.
        agent->Forget();
        if (IsUnloading(agent->gameObject())) continue;  // about to go
        agent->Place(world_);
        if (destinations[i] && world_.IsOnNavMesh(agent->id_)) world_.SetDestination(agent->id_, *destinations[i]);
    }
    building_ = false;
}

void NavigationSystem::Register(NavMeshAgent* agent) {
    for (auto& r : agents_)
        if (r.get() == agent) return;
    // Called before the agent joins the list; otherwise a due build would place it and the line
    // below would place it a second time.
    NavMeshWorld& w = world();  // a due rebuild places the agents registered so far
    agents_.emplace_back(agent);
    agent->Place(w);
}

void NavigationSystem::Unregister(NavMeshAgent* agent) {
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                                 [agent](const Ref<NavMeshAgent>& r) { return !r || r.get() == agent; }),
                  agents_.end());
    // Uses world_ directly, since world() could start a rebuild just to remove an agent.
    world_.RemoveAgent(agent->id_);
    agent->Forget();
}

void NavigationSystem::OnUpdate(float dt) {
    // Dead handles go first because the loops below dereference without a check. With no agents
    // left, a due rebuild waits for another caller.
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavMeshAgent>& r) { return !r; }),
                  agents_.end());
    if (agents_.empty()) return;
    NavMeshWorld& w = world();
    // Nothing here calls back into game code, so the list holds still.
    for (const auto& agent : agents_) agent->PushState(w);
    w.Update(dt);
    for (const auto& agent : agents_) agent->PullPose(w, dt);
}

void NavigationSystem::OnFrameStart() { unloading_.clear(); }

void NavigationSystem::OnSceneLoaded(Scene& /*scene*/) {
    unloading_.clear();
    // A build made while the last scene was going may have missed the new one's collected
    // geometry (only our own source components announce themselves).
    if (builtDuringUnload_) dirty_ = true;
    builtDuringUnload_ = false;
    world();
}

void NavigationSystem::OnSceneUnloading(Scene& scene) {
    // Entries last until the next frame start or scene load; a build that finds one of these
    // objects still alive sets builtDuringUnload_.
    for (const auto& object : scene.objects()) unloading_[object.get()] = Ref<GameObject>(object.get());
    dirty_ = true;
}

} // namespace engine
