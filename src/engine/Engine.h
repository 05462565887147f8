#pragma once
// The engine stand-in's frame loop and object world. One instance per process;
// tests call Engine::Reset() to start from an empty world.
//
// One frame (Step): (1) frame-start systems (pending scene load); (2) physics steps
// while the accumulator holds a full fixedDeltaTime: FixedUpdate, systems' physics
// step (world, then trigger/collision callbacks), fixed-update routines; (3) Start for
// new components, Update, systems' update (navigation, media); (4) due invocations;
// (5) routines; (6) systems' animation pass; (7) LateUpdate; (8) end-of-frame
// routines; (9) destruction.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/ComponentIndex.h"
#include "engine/GameObject.h"
#include "engine/KeptCalls.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

// A subsystem of the engine (physics, animation, navigation, media, scene loading)
// hooked into the frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}
    virtual void OnPhysicsStep(float /*dt*/) {}
    virtual void OnUpdate(float /*dt*/) {}
    virtual void OnAnimate(float /*dt*/) {}
    virtual void OnLateUpdate(float /*dt*/) {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    // Lower runs first within a pass.
    virtual int Order() const { return 0; }
};

class Engine {
public:
    static Engine& Get();
    // Destroys every scene, object, routine, invocation and system; resets the clock.
    static void Reset();

    void Step(float realDt);
    // Steps until `seconds` of real time have passed, in steps of `dt`.
    void Run(float seconds, float dt = 1.f / 60.f);

    TimeState& time() { return time_; }

    // objects
    GameObject* CreateGameObject(const std::string& name = "GameObject", Scene* scene = nullptr);
    void Destroy(Object* object, float delay = 0.f);
    // Runs OnDisable/OnDestroy and frees at once (scene unload, tests).
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // scenes
    Scene* ActiveScene() const { return active_; }
    Scene* PersistentScene();
    Scene* CreateScene(const std::string& name, int buildIndex);
    void SetActiveScene(Scene* scene);
    // Unloads every scene but the persistent one.
    void UnloadNonPersistentScenes();
    void UnloadScene(Scene* scene);
    std::vector<Scene*> LoadedScenes() const;
    void NotifySceneLoaded(Scene& scene);

    // While building (scene load, template instantiation) Awake/OnEnable are deferred
    // and then run in creation order. Nested builds run them at the outermost end.
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return buildDepth_ > 0; }

    // Served from the index of live components: no walk of the world. Components of objects
    // pending destruction are skipped; inactive objects only when asked.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitFindable<T>(includeInactive, [&](T* t) {
            out.push_back(t);
            return false;
        });
        return out;
    }
    // The first match in scene order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        VisitFindable<T>(includeInactive, [&](T* t) { return (found = t) != nullptr; });
        return found;
    }
    std::vector<GameObject*> AllGameObjects(bool includeInactive = false) const;
    // The first of AllGameObjects that `match` accepts, without gathering them; null when none.
    template <class F>
    GameObject* FirstGameObject(bool includeInactive, F&& match) const {
        for (auto& s : scenes_)
            for (auto& go : s->objects_)
                if (!go->IsPendingDestroy() && (includeInactive || go->activeInHierarchy()) && match(go.get()))
                    return go.get();
        return nullptr;
    }
    // Whether AllGameObjects would hold any.
    bool AnyGameObject(bool includeInactive = false) const {
        return FirstGameObject(includeInactive, [](GameObject*) { return true; }) != nullptr;
    }

    // systems, made on first use and kept until Reset
    template <class T>
    T& System() {
        // Asked for on frame paths: a slot per type, no map search.
        const size_t slot = SystemSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T&>(*bySlot_[slot]);
        auto sys = std::make_unique<T>();
        T& ref = *sys;
        systems_[std::type_index(typeid(T))] = std::move(sys);
        if (bySlot_.size() <= slot) bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = &ref;
        RebuildSystemOrder();
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        const size_t slot = SystemSlot<T>();
        return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
    }

    // Changes whenever something that decides a frame call may have changed: an object's
    // components, hierarchy, active state or pending destruction, a component's enabled flag
    // or its Start. Lists of what to call can be kept behind it.
    static std::uint64_t CallStateVersion() { return GameObject::StructureVersion() + Component::callStateChanges; }

    // application
    bool quitRequested = false;
    int exitCode = 0;
    void Quit(int code = 0) {
        quitRequested = true;
        exitCode = code;
    }
    void SendApplicationPause(bool paused);

    // internal: used by Component/GameObject
    void OnComponentAdded(Component* c);
    void OnComponentAttached(Component* c);
    void OnActiveChanged(GameObject* go, bool active);
    void OnEnabledChanged(Component* c);
    void AddInvoke(Component* c, const std::string& name, float delay, float rate);
    void CancelInvokes(Component* c, const std::string* name);
    bool IsInvoking(const Component* c, const std::string* name) const;
    RoutineHandle StartRoutine(Component* owner, Routine routine, const std::string& name);
    void StopRoutine(Component* owner, const RoutineHandle* handle, const std::string* name);
    bool StartChildRoutine(void* parentAddress, Routine::Handle child, std::shared_ptr<bool>& childDone);
    void MoveToScene(GameObject* go, Scene* scene);

private:
    Engine();
    ~Engine();
    struct Invocation;

    static bool IsFindable(const Component* c, bool includeInactive);
    // Visits the findable components of type T in scene order until `fn` answers true.
    template <class T, class F>
    void VisitFindable(bool includeInactive, F&& fn) const {
        ComponentIndex::TypeList& list =
            index_.List(FindSlot<T>(), std::type_index(typeid(T)), &ComponentIndex::CastTo<T>);
        for (const ComponentIndex::Entry& e : list.entries) {
            Component* c = e.component.get();
            if (!c)
                list.sawDead = true;
            else if (IsFindable(c, includeInactive) && fn(static_cast<T*>(e.cast)))
                return;
        }
    }
    // Every attached component of every scene, in scene order (fills a new index list).
    void WalkAllComponents(const std::function<void(Component*)>& fn) const;
    void AwakeObject(GameObject* go);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void RunStarts();
    void RunInvocations();
    void RunRoutines(int pass); // 0 frame pass, 1 fixed update, 2 end of frame
    bool ResumeRoutine(RoutineEntry& e);
    bool MayBeReady(const RoutineEntry& e, int pass) const;
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void DestroyGameObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void MarkPending(GameObject* go);
    void RebuildSystemOrder();
    void CompactLive();
    void AddLive(Component* c);
    // The components of one frame pass in awake order, and the ones among them the pass calls,
    // kept while nothing that decides a call changed (see CallStateVersion).
    struct FramePass {
        std::vector<Ref<Component>> entries;
        KeptCalls<Component> calls;
    };
    static bool IsCalled(const Component* c) {
        return c->started_ && c->enabled_ && c->gameObject_ && c->gameObject_->activeInHierarchy();
    }
    template <void (Component::*Call)()>
    static void RunFramePass(FramePass& pass);

    TimeState time_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    int buildDepth_ = 0;
    std::vector<Ref<GameObject>> builtObjects_;
    std::uint64_t buildRound_ = 1; // objects listed in builtObjects_ carry it as buildMark_

    std::vector<Ref<Component>> live_;       // awoken components in awake order
    // The awoken components whose type overrides FixedUpdate, Update or LateUpdate, each in
    // awake order: live_ filtered by frameCalls, grown and compacted along with it.
    FramePass fixedLive_, updateLive_, lateLive_;
    bool liveHasDead_ = false; // an object or component died since CompactLive last ran
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::pair<double, Ref<Object>>> delayedDestroys_;

    std::vector<std::unique_ptr<Invocation>> invocations_;
    long invokeSeq_ = 0;
    std::vector<std::shared_ptr<RoutineEntry>> routines_;
    std::map<void*, std::weak_ptr<RoutineEntry>> routineByFrame_;
    int nextRoutineId_ = 1;
    // Live routines, not running, that wait for a physics step or the end of the frame:
    // without any, those passes have nothing to resume.
    int passWaiters_ = 0;
    // The structure version at which every live routine's owner was last seen alive and
    // active: while it holds, a pass has no routine to end for an inactive owner either.
    std::uint64_t routinesCleanAt_ = 0;

    mutable ComponentIndex index_;

    std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> bySlot_; // systems_ by SystemSlot
    static size_t NextSystemSlot();
    // A number per type that lookups by type ask for, so the index finds its list without hashing.
    static size_t NextFindSlot();
    template <class T>
    static size_t FindSlot() {
        static const size_t slot = NextFindSlot();
        return slot;
    }
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    std::vector<EngineSystem*> systemOrder_;
};

// Creates an object in the active scene.
GameObject* CreateGameObject(const std::string& name = "GameObject");
void Destroy(Object* object, float delay = 0.f);
void DontDestroyOnLoad(GameObject* object);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectOfType<T>(includeInactive);
}

} // namespace engine
