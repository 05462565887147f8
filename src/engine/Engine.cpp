/*
 * One engine instance owns the scenes, and through them the objects and their components, plus the
 * systems, timed invocations and coroutines. Step drives a frame in a fixed order: clocks, queued
 * log lines, physics steps, Start and Update, invocations, routines, animation, LateUpdate,
 * end-of-frame routines, destruction. Callbacks may create, disable or destroy nearly anything, so
 * loops work on copies, weak references or indexes, and flags are set before the callback they
 * guard. Destroy marks an object at once but removes it at the end of the frame. Lists are mostly
 * cleaned up in one place, after the loops over them have ended.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>

#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/Debug.h"
#include "engine/SessionState.h"

namespace engine {

// One pending call by name. Cancelling just sets the flag; RunInvocations does the removal, so
// pointers to entries stay valid during its pass.
struct Engine::Invocation {
    Ref<Component> target;
    std::string name;
    double due = 0;
    float rate = -1.f; // < 0: once
    long seq = 0;
    // Holds the call back until a later frame than the one that added it, even with no delay.
    long createdFrame = 0;
    bool cancelled = false;
};

// Bookkeeping for one started coroutine, shared by the engine's list and its owner's. An empty
// handle means the coroutine frame is destroyed and the entry just waits to be removed.
struct RoutineEntry {
    Routine::Handle handle;
    // What the routine waits for, as its frame last left it: the routine pass reads this
    // beside the handle, not in the frame, to pass over routines whose wait is not over.
    WaitKind waitKind = WaitKind::None;
    long waitFrame = 0;
    double waitUntil = 0;
    Ref<Component> owner;
    std::shared_ptr<bool> done;
    int id = 0;
    std::string name;
    // True while the coroutine is executing. Its frame must not be destroyed then, so StopRoutine
    // sets stopRequested and ResumeRoutine destroys it after the next suspension.
    bool running = false;
    bool stopRequested = false;
};

namespace {
Engine* g_engine = nullptr;

// Waits that only the physics-step or end-of-frame routine pass resumes.
bool WaitsForOtherPass(const RoutineEntry& e) {
    // passWaiters_ counts the entries for which this holds. Code that resumes or destroys such an
    // entry must lower the count, or RunRoutines could no longer skip its passes correctly.
    return e.waitKind == WaitKind::FixedUpdate || e.waitKind == WaitKind::EndOfFrame;
}
} // namespace

Engine& Engine::Get() {
    if (!g_engine) g_engine = new Engine();
    return *g_engine;
}

void Engine::Reset() {
    if (g_engine) {
        // Unload while the old engine is current so components' OnDestroy can still reach it.
        Engine* old = g_engine;
        for (auto& s : std::vector<Scene*>(old->LoadedScenes())) old->UnloadScene(s);
        if (old->persistent_) old->UnloadScene(old->persistent_);
        g_engine = nullptr;
        delete old;
    }
    ResetApplicationSettings();
    RunSessionResets();
    g_engine = new Engine();
}

// The index gets a way to walk all components itself. The thread that constructs the engine
// becomes the log's main thread.
Engine::Engine() : index_([this](const std::function<void(Component*)>& fn) { WalkAllComponents(fn); }) {
    Debug::SetMainThread();
}

Engine::~Engine() {
    // Entries do not own their coroutine frames, so each is destroyed by hand, while the scenes
    // and systems its locals may refer to still exist.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    scenes_.clear();
    // A system's destructor that asks for another gets a fresh one, not a destroyed one.
    auto systems = std::move(systems_);
    systems_.clear();
    bySlot_.clear();
    systems.clear();
}

// ---------------------------------------------------------------- scenes

Scene* Engine::PersistentScene() {
    if (!persistent_) {
        auto s = std::make_unique<Scene>();
        s->name = "DontDestroyOnLoad";
        // Scenes, objects and attached components draw from the same sequence, so their numbers
        // can be compared for age.
        s->order_ = index_.NextSeq();
        persistent_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return persistent_;
}

Scene* Engine::CreateScene(const std::string& name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name = name;
    s->buildIndex = buildIndex;
    s->order_ = index_.NextSeq();
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    // The first scene becomes active by itself; later ones need SetActiveScene, unless the active
    // scene was unloaded and left none.
    if (!active_) active_ = raw;
    return raw;
}

void Engine::SetActiveScene(Scene* scene) { active_ = scene; }

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    // The persistent scene is left out, so unloading all loaded scenes spares it. The result is a
    // copy, which lets callers unload while they loop over it.
    for (auto& s : scenes_)
        if (s.get() != persistent_) out.push_back(s.get());
    return out;
}

void Engine::NotifySceneLoaded(Scene& scene) {
    time_.levelLoadTime = time_.frameTime;
    // Loops over a copy, since a hook that leads to RebuildSystemOrder would clear the list under
    // the loop.
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnSceneLoaded(scene);
}

void Engine::UnloadNonPersistentScenes() {
    for (Scene* s : LoadedScenes()) UnloadScene(s);
}

void Engine::UnloadScene(Scene* scene) {
    if (!scene) return;
    // Systems hear of the unloading while the scene's objects still exist.
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnSceneUnloading(*scene);
    // Disable then destroy every object, roots first in order (children go with them).
    // Handles, not pointers: one object's OnDisable/OnDestroy may destroy another root.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : scene->GetRootGameObjects()) roots.emplace_back(root);
    for (auto& root : roots)
        if (GameObject* go = root.get()) DestroyGameObjectNow(go);
    scene->objects_.clear();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == scene; });
    // Both pointers are cleared before the scene is freed, as either would dangle. No other scene
    // is promoted to active here.
    if (active_ == scene) active_ = nullptr;
    if (persistent_ == scene) persistent_ = nullptr;
    if (it != scenes_.end()) scenes_.erase(it);
    // Set by hand because clearing objects_ above can free objects that never passed through
    // DestroyGameObjectNow.
    liveHasDead_ = true;
    CompactLive();
}

// Hands ownership of the object from one scene's list to the end of the other's, then does the
// same for its children, so a hierarchy stays within one scene. An object already there returns at
// once, without a look at its children.
void Engine::MoveToScene(GameObject* go, Scene* scene) {
    if (go->scene_ == scene) return;
    Scene* from = go->scene_;
    if (from) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(), [&](auto& p) { return p.get() == go; });
        if (it != from->objects_.end()) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            from->objects_.erase(it);
            scene->objects_.push_back(std::move(owned));
        }
    }
    go->scene_ = scene;
    // The object now comes last in its new scene, so it needs a fresh number and the index must
    // learn that the order changed.
    go->sceneSeq_ = index_.NextSeq();
    index_.OnOrderChanged();
    for (Transform* child : go->transform()->children()) MoveToScene(child->gameObject(), scene);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Only roots can survive; the engine moves the whole root.
    GameObject* root = go->transform()->root()->gameObject();
    MoveToScene(root, PersistentScene());
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(const std::string& name, Scene* scene) {
    // The scene is the given one, else the active one, else a new "Untitled" one, which then
    // becomes active because there was none.
    if (!scene) scene = active_;
    if (!scene) scene = CreateScene("Untitled", -1);
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    raw->scene_ = scene;
    raw->sceneSeq_ = index_.NextSeq();
    scene->objects_.push_back(std::move(go));
    raw->AddComponent<Transform>();
    if (IsBuilding()) {
        raw->buildMark_ = buildRound_;
        builtObjects_.push_back(Ref<GameObject>(raw));
    }
    return raw;
}

void Engine::BeginBuild() { ++buildDepth_; }

// Only the outermost EndBuild wakes objects; an unmatched call does nothing. The depth is already
// 0 when Awake runs, so objects created there wake at once instead of joining the list.
void Engine::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    auto built = std::move(builtObjects_);
    builtObjects_.clear();
    // An object marked in round 3 differs from round 4, so adding a component to it in a later
    // build lists it again, while within one round it is not listed twice by OnComponentAdded.
    ++buildRound_; // the objects just taken are no longer listed
    for (auto& ref : built)
        if (GameObject* go = ref.get())
            if (go->activeInHierarchy() && !go->IsPendingDestroy()) AwakeObject(go);
}

// Runs on first activation and on each later one. Components that already had Awake skip to the
// enabling step. Awake and OnEnable run back to back for one component before the next is touched.
void Engine::AwakeObject(GameObject* go) {
    go->everActivated_ = true;
    // Index loop: Awake may add components to this object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->IsPendingDestroy()) continue;
        if (!c->awoken_) {
            // Set before the call, so an activation change made inside Awake cannot run it a
            // second time.
            c->awoken_ = true;
            AddLive(c);
            c->Awake();
            // Awake may have destroyed or deactivated the object, in which case the remaining
            // components stay asleep.
            if (!go->Life()->alive || !go->activeInHierarchy()) return;
        }
        if (c->enabled_ && !c->enableCalled_) EnableComponent(c);
        if (!go->activeInHierarchy()) return;
    }
}

// Calls OnEnable and, if Start has not run, queues it for the next RunStarts. Enabling, disabling
// and enabling again within a frame leaves one queue entry, thanks to startQueued_.
void Engine::EnableComponent(Component* c) {
    c->enableCalled_ = true;
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(Ref<Component>(c));
    }
    c->OnEnable();
}

void Engine::DisableComponent(Component* c) {
    // OnDisable runs only to answer an earlier OnEnable. Clearing the flag first keeps a nested
    // disable from calling it twice.
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    c->OnDisable();
}

// Decides when a new component wakes: at EndBuild during a build, on activation if the object is
// inactive, together with the whole object if that was never activated, and otherwise right here.
void Engine::OnComponentAdded(Component* c) {
    GameObject* go = c->gameObject();
    if (IsBuilding()) {
        // Woken with the objects built alongside it.
        if (go->buildMark_ != buildRound_) {
            go->buildMark_ = buildRound_;
            builtObjects_.push_back(Ref<GameObject>(go));
        }
        return;
    }
    if (!go->activeInHierarchy()) return;
    if (!go->everActivated_) {
        AwakeObject(go);
        return;
    }
    c->awoken_ = true;
    AddLive(c);
    c->Awake();
    // Awake may change enabled itself, and as awoken_ is already set, OnEnabledChanged can then
    // have called OnEnable. The enableCalled_ test prevents a second call.
    if (c->Life()->alive && c->enabled_ && go->activeInHierarchy() && !c->enableCalled_) EnableComponent(c);
}

void Engine::OnActiveChanged(GameObject* go, bool active) {
    if (IsBuilding()) {
        // Building objects wake at EndBuild; an object activated mid-build is caught there.
        return;
    }
    // Walk the subtree; only objects whose hierarchy state flips are touched.
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (active) {
            // An inactive ancestor keeps the whole subtree inactive, so nothing in it wakes.
            if (!g->activeInHierarchy()) return;
            AwakeObject(g);
        } else {
            if (!g->activeSelf_) {
                // Already inactive below: its components are already disabled.
            }
            for (auto& c : g->components_) {
                if (c->enableCalled_) DisableComponent(c.get());
                // Deactivation ends invocations and routines for good; activating the object again
                // does not bring them back.
                CancelInvokes(c.get(), nullptr);
                StopRoutine(c.get(), nullptr, nullptr);
            }
        }
        for (Transform* child : std::vector<Transform*>(g->transform()->children())) {
            // A child switched off itself was inactive before and stays so, whatever its parent
            // does, so its subtree is skipped.
            if (!child->gameObject()->activeSelf_) continue;
            walk(child->gameObject());
        }
    };
    walk(go);
}

void Engine::OnEnabledChanged(Component* c) {
    GameObject* go = c->gameObject();
    // Nothing is lost by returning early: AwakeObject reads enabled_ when the object becomes
    // active.
    if (!go || !go->activeInHierarchy() || !c->awoken_) return;
    if (c->enabled_)
        EnableComponent(c);
    else
        DisableComponent(c);
}

// Marks the whole subtree, which hides it from searches at once although it lives until the queue
// is processed. A later Destroy on any part of it then does nothing.
void Engine::MarkPending(GameObject* go) {
    GameObject::ComponentsChanged();
    go->MarkPendingDestroy();
    for (auto& c : go->components_) c->MarkPendingDestroy();
    for (Transform* child : go->transform()->children()) MarkPending(child->gameObject());
}

void Engine::Destroy(Object* object, float delay) {
    if (!object || object->IsPendingDestroy()) return;
    if (delay > 0.f) {
        // A delayed target is not marked yet, so it acts normally until due. The delay runs on
        // scaled time: 0.5 requested at 2.0 takes effect at the end of the first frame that
        // reaches 2.5.
        delayedDestroys_.emplace_back(time_.frameTime + delay, Ref<Object>(object));
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object))
        MarkPending(go);
    else if (dynamic_cast<Transform*>(object)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy its object instead.");
        return;
    } else {
        object->MarkPendingDestroy();
        GameObject::ComponentsChanged();
    }
    destroyQueue_.push_back(Ref<Object>(object));
}

void Engine::DestroyImmediate(Object* object) {
    // Tests for alive, not for pending, so an object already queued can still be destroyed now;
    // its queue entry then turns null and is skipped.
    if (!object || !object->Life()->alive) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) MarkPending(go);
    DestroyNow(object);
}

void Engine::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

// Tears down children first, then disables all components before the first OnDestroy, so no
// component sees a sibling still enabled there. The weak reference shows whether a callback has
// already destroyed this object.
void Engine::DestroyGameObjectNow(GameObject* go) {
    Ref<GameObject> keep(go);
    // Children first.
    std::vector<Ref<GameObject>> children;
    for (Transform* child : go->transform()->children()) children.emplace_back(child->gameObject());
    for (auto& child : children)
        if (GameObject* c = child.get()) DestroyGameObjectNow(c);
    if (!keep) return;
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->enableCalled_) DisableComponent(c);
    }
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        CancelInvokes(c, nullptr);
        StopRoutine(c, nullptr, nullptr);
        // A component that was never woken gets no OnDestroy.
        if (c->awoken_) c->OnDestroy();
    }
    if (!keep) return;
    Transform* t = go->transform();
    if (t->parent_) {
        auto& sib = t->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
        t->parent_ = nullptr;
    }
    // Children still attached after the callbacks would keep a pointer to freed memory, so they
    // lose their parent.
    for (Transform* child : t->children_) child->parent_ = nullptr;
    GameObject::HierarchyChanged();
    t->children_.clear();
    // References turn null before the memory goes, so destructors that run below cannot reach the
    // object through them.
    go->MarkDead();
    for (auto& c : go->components_) c->MarkDead();
    liveHasDead_ = true;
    index_.OnDestroyed(go->components_.size());
    Scene* s = go->scene_;
    if (s) {
        // From the back: the objects that go are mostly the recently made ones.
        auto it = std::find_if(s->objects_.rbegin(), s->objects_.rend(), [&](auto& p) { return p.get() == go; });
        if (it != s->objects_.rend()) {
            // Moved out before the erase, so the destructor runs once the list is consistent
            // again.
            std::unique_ptr<GameObject> owned = std::move(*it);
            // A reverse iterator's base is one element further on. With A, B, C and B as target,
            // the next reverse step stands on A, and its base points at B.
            s->objects_.erase(std::next(it).base());
            owned.reset();
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject();
    Ref<Component> keep(c);
    if (c->enableCalled_) DisableComponent(c);
    CancelInvokes(c, nullptr);
    StopRoutine(c, nullptr, nullptr);
    // OnDisable may already have destroyed the component, hence the test of the reference.
    if (c->awoken_ && keep) c->OnDestroy();
    if (!keep || !go) return;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Keeps the component alive until it has left the list and is marked dead; it is freed
        // when this scope ends.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        GameObject::ComponentsChanged();
        owned->MarkDead();
        liveHasDead_ = true;
        index_.OnDestroyed(1);
    }
}

void Engine::ProcessDestroys() {
    // Delayed destroys that are due join the queue.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        auto& [due, ref] = delayedDestroys_[i];
        if (!ref) {
            delayedDestroys_.erase(delayedDestroys_.begin() + i);
        } else if (due <= time_.frameTime) {
            // The pointer is read before the erase, which invalidates the reference bound above.
            Object* o = ref.get();
            delayedDestroys_.erase(delayedDestroys_.begin() + i);
            Destroy(o, 0.f);
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more: loop until the queue is empty.
    while (!destroyQueue_.empty()) {
        // The queue is taken whole because OnDestroy may call Destroy and append to it.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue)
            if (Object* o = ref.get()) DestroyNow(o);
    }
    CompactLive();
}

void Engine::CompactLive() {
    if (!liveHasDead_) return; // nothing died since the last compaction
    liveHasDead_ = false;
    for (auto* list : {&live_, &fixedLive_.entries, &updateLive_.entries, &lateLive_.entries})
        std::erase_if(*list, [](const Ref<Component>& r) { return !r; });
}

// Called just before a component's one Awake, so the lists hold components in the order they woke.
// The bits in frameCalls_ decide which frame passes visit it; without a bit it costs that pass
// nothing.
void Engine::AddLive(Component* c) {
    Ref<Component> ref(c);
    if (c->frameCalls_ & kFixedUpdateCall) fixedLive_.entries.push_back(ref);
    if (c->frameCalls_ & kUpdateCall) updateLive_.entries.push_back(ref);
    if (c->frameCalls_ & kLateUpdateCall) lateLive_.entries.push_back(ref);
    live_.push_back(std::move(ref));
}

template <void (Component::*Call)()>
void Engine::RunFramePass(FramePass& pass) {
    // Components awoken during the pass wait for the next one.
    pass.calls.Run(
        pass.entries, [](Component* c) { return c && IsCalled(c); }, [] { return CallStateVersion(); }, false,
        [](Component* c) { (c->*Call)(); });
}

std::vector<GameObject*> Engine::AllGameObjects(bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto& s : scenes_)
        for (auto& go : s->objects_)
            if (!go->IsPendingDestroy() && (includeInactive || go->activeInHierarchy())) out.push_back(go.get());
    return out;
}

bool Engine::IsFindable(const Component* c, bool includeInactive) {
    const GameObject* go = c->gameObject();
    return !c->IsPendingDestroy() && go && !go->IsPendingDestroy() && (includeInactive || go->activeInHierarchy());
}

void Engine::WalkAllComponents(const std::function<void(Component*)>& fn) const {
    // Inactive and pending components are included. The callback must not add or remove scenes,
    // objects or components, as these loops hold iterators into the lists.
    for (auto& s : scenes_)
        for (auto& go : s->objects_)
            for (auto& c : go->components_) fn(c.get());
}

void Engine::OnComponentAttached(Component* c) {
    c->attachSeq_ = index_.NextSeq();
    index_.OnAttached(c);
}

// ---------------------------------------------------------------- invocations

void Engine::AddInvoke(Component* c, const std::string& name, float delay, float rate) {
    auto inv = std::make_unique<Invocation>();
    inv->target = Ref<Component>(c);
    inv->name = name;
    // A negative delay counts as none. Due times use the scaled clock, so they stretch with the
    // time scale.
    inv->due = time_.frameTime + std::max(0.f, delay);
    inv->rate = rate;
    inv->seq = invokeSeq_++;
    inv->createdFrame = time_.frameCount;
    // This count lets CancelInvokes and IsInvoking return at once for a component with no entries.
    // It drops when RunInvocations removes an entry, not when one is cancelled.
    ++c->invocations_;
    invocations_.push_back(std::move(inv));
}

void Engine::CancelInvokes(Component* c, const std::string* name) {
    if (c && c->invocations_ == 0) return; // none of the listed ones targets it
    // A null name matches every name, and a null component matches the entries whose target is
    // gone.
    for (auto& inv : invocations_)
        if (inv->target.get() == c && (!name || inv->name == *name)) inv->cancelled = true;
}

bool Engine::IsInvoking(const Component* c, const std::string* name) const {
    if (c && c->invocations_ == 0) return false;
    for (auto& inv : invocations_)
        if (!inv->cancelled && inv->target.get() == c && (!name || inv->name == *name)) return true;
    return false;
}

void Engine::RunInvocations() {
    // At time scale 0 nothing runs, not even calls that are already due.
    if (time_.timeScale <= 0.f) return;
    // Plain pointers stay valid when a call adds invocations, since the vector moves the owning
    // pointers and not the entries themselves.
    std::vector<Invocation*> due;
    for (auto& inv : invocations_)
        if (!inv->cancelled && inv->createdFrame < time_.frameCount && inv->due <= time_.frameTime) due.push_back(inv.get());
    // Earlier due times go first, and equal ones in the order they were added.
    std::stable_sort(due.begin(), due.end(), [](Invocation* a, Invocation* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (Invocation* inv : due) {
        // An earlier call in this same pass may have cancelled it.
        if (inv->cancelled) continue;
        Component* target = inv->target.get();
        if (!target) {
            inv->cancelled = true;
            continue;
        }
        // The rate is added to the old due time, so late frames cause no drift. Due at 1.0 with
        // rate 0.25, a frame at 1.6 runs it once and sets 1.25; the next frame runs it again. A
        // rate of 0 runs once.
        if (inv->rate > 0.f)
            inv->due += inv->rate;
        else
            inv->cancelled = true;
        // Comes after the update, so the method finds its own one-time call no longer pending, and
        // can cancel a repeating one.
        target->CallMethod(inv->name);
    }
    std::erase_if(invocations_, [](const std::unique_ptr<Invocation>& i) {
        if (!i->cancelled && i->target) return false;
        if (Component* target = i->target.get()) --target->invocations_;
        return true;
    });
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine, const std::string& name) {
    if (!routine.valid()) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Routine '" + name + "' couldn't be started because the object is inactive.");
        return {};
    }
    auto e = std::make_shared<RoutineEntry>();
    e->owner = Ref<Component>(owner);
    // From here the entry is responsible for the coroutine frame.
    e->handle = routine.Release();
    e->done = e->handle.promise().done;
    e->id = nextRoutineId_++;
    e->name = name;
    routines_.push_back(e);
    owner->routines_.push_back(e);
    // Registered before the first step, because that step may already await a child, which finds
    // its parent through this map.
    routineByFrame_[e->handle.address()] = e;
    RoutineHandle h{e->done, e->id};
    ResumeRoutine(*e); // first step runs now
    return h;
}

// Runs a child coroutine under its parent's owner, so both end with that owner. Returns true if
// the parent has to wait. A child that finishes in its first step, or cannot be started, counts as
// done and the parent carries on.
bool Engine::StartChildRoutine(void* parentAddress, Routine::Handle child, std::shared_ptr<bool>& childDone) {
    Component* owner = nullptr;
    auto it = routineByFrame_.find(parentAddress);
    if (it != routineByFrame_.end())
        if (auto parent = it->second.lock()) owner = parent->owner.get();
    if (!owner) {
        child.destroy();
        childDone = std::make_shared<bool>(true);
        return false;
    }
    Routine r(child);
    RoutineHandle h = StartRoutine(owner, std::move(r), "");
    childDone = h.done ? h.done : std::make_shared<bool>(true);
    return !*childDone;
}

bool Engine::ResumeRoutine(RoutineEntry& e) {
    if (!e.handle || *e.done) return false;
    // The wait is over, so it leaves the count here and is counted again below if the routine
    // suspends on the same kind.
    if (WaitsForOtherPass(e)) --passWaiters_;
    e.handle.promise().wait = WaitState{};
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopRequested) {
        *e.done = true;
        // The map entry goes before the frame is freed, since a new frame may get the same
        // address.
        routineByFrame_.erase(e.handle.address());
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    const WaitState& w = e.handle.promise().wait;
    // Copied out of the coroutine frame so that MayBeReady can judge the wait from the entry
    // alone.
    e.waitKind = w.kind;
    e.waitFrame = w.frame;
    e.waitUntil = w.until;
    if (WaitsForOtherPass(e)) ++passWaiters_;
    return true;
}

// Stops the routines that match the filters given; a null filter matches all. Entries stay in both
// lists until RunRoutines removes them, which keeps loops by index valid while frames are
// destroyed.
void Engine::StopRoutine(Component* owner, const RoutineHandle* handle, const std::string* name) {
    auto stop = [&](RoutineEntry& e) {
        if (!e.handle || *e.done) return;
        if (handle && e.id != handle->id) return;
        if (name && e.name != *name) return;
        *e.done = true;
        if (e.running) {
            e.stopRequested = true; // destroyed when it next suspends
        } else {
            if (WaitsForOtherPass(e)) --passWaiters_;
            routineByFrame_.erase(e.handle.address());
            e.handle.destroy();
            e.handle = {};
        }
    };
    if (!owner) {
        // The routines whose owner is gone.
        for (auto& e : routines_)
            if (!e->owner) stop(*e);
        return;
    }
    // A live owner lists every routine of its own that the engine lists, in start order.
    if (!owner->Life()->alive) return;
    for (size_t i = 0; i < owner->routines_.size(); ++i) {
        RoutineEntry* e = owner->routines_[i].get();
        if (e->owner.get() == owner) stop(*e);
    }
}

// Whether the wait `e` last suspended on may be over in `pass`, by what the entry holds: the
// whole answer but for a predicate, a child routine or an operation (asked only after this).
bool Engine::MayBeReady(const RoutineEntry& e, int pass) const {
    // Pass 0 is the main one after Update, 1 follows a physics step and 2 is the end of the frame.
    const long frame = time_.frameCount;
    switch (e.waitKind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
    case WaitKind::Until:
    case WaitKind::While: return pass == 0 && frame > e.waitFrame;
    // Both limits must pass: with waitFrame 40 and waitUntil 2.5, frame 41 at 2.49 is skipped and
    // frame 42 at 2.51 goes through.
    case WaitKind::Seconds: return pass == 0 && frame > e.waitFrame && time_.frameTime >= e.waitUntil;
    case WaitKind::SecondsRealtime:
        return pass == 0 && frame > e.waitFrame && time_.realtimeSinceStartup >= e.waitUntil - 1e-9;
    case WaitKind::FixedUpdate: return pass == 1;
    case WaitKind::EndOfFrame: return pass == 2;
    case WaitKind::Child:
    // No frame test here, so a wait on a finished child or operation can end in the frame it
    // began.
    case WaitKind::Async: return pass == 0;
    }
    return true;
}

void Engine::RunRoutines(int pass) {
    // Nothing to resume and no owner gone inactive since the last look: the pass would do
    // nothing (routines that ended leave the list in a later pass).
    const std::uint64_t version = GameObject::StructureVersion();
    // passWaiters_ covers both special kinds, so a count above zero only means that this pass has
    // to look.
    if (pass != 0 && passWaiters_ == 0 && routinesCleanAt_ == version) return;
    bool sawRunning = false;
    // Routines started during the pass wait for the next one; none leaves the list before the end.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (!e->handle) continue;
        // While the structure is the one every owner was last seen active in, none is inactive.
        const bool ownersActive = routinesCleanAt_ == GameObject::StructureVersion();
        if (ownersActive && !e->running && !MayBeReady(*e, pass)) continue;
        if (*e->done) continue;
        if (e->running) {
            // Its owner was not checked, so the structure cannot be recorded as clean after this
            // pass.
            sawRunning = true;
            continue;
        }
        Component* owner = ownersActive ? nullptr : e->owner.get();
        if (!ownersActive && (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy())) {
            // The owner is gone or inactive, which ends the routine for good. Setting done also
            // releases a parent that waits for it.
            if (WaitsForOtherPass(*e)) --passWaiters_;
            *e->done = true;
            routineByFrame_.erase(e->handle.address());
            e->handle.destroy();
            e->handle = {};
            continue;
        }
        if (!ownersActive && !MayBeReady(*e, pass)) continue; // else asked above
        const WaitState& w = e->handle.promise().wait;
        bool ready = true;
        switch (e->waitKind) {
        // An empty predicate never satisfies Until, while for While it is ready at once.
        case WaitKind::Until: ready = w.predicate && w.predicate(); break;
        case WaitKind::While: ready = !(w.predicate && w.predicate()); break;
        case WaitKind::Child: ready = !w.childDone || *w.childDone; break;
        case WaitKind::Async: ready = !w.async || w.async->isDone; break;
        default: break;
        }
        // The resumed code may change the hierarchy, which is why each turn of the loop compares
        // the structure version anew.
        if (ready) ResumeRoutine(*e);
    }
    // Every owner was checked against one unchanged structure (routines started meanwhile
    // had active owners when they started).
    if (!sawRunning && GameObject::StructureVersion() == version) routinesCleanAt_ = version;
    // An ended entry leaves its owner's list together with the engine's.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineEntry>& e) {
        if (e->handle && !*e->done) return false;
        if (Component* owner = e->owner.get()) std::erase(owner->routines_, e);
        return true;
    });
}

// ---------------------------------------------------------------- frame

void Engine::RunStarts() {
    // Components created during Start also start before this frame's Update.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the tests below, so a component that is disabled now can be queued
            // again when it is enabled.
            c->startQueued_ = false;
            if (c->started_ || c->IsPendingDestroy()) continue;
            if (!c->isActiveAndEnabled()) continue; // queued again when enabled
            c->started_ = true;
            ++Component::callStateChanges;
            c->Start();
        }
    }
}

void Engine::RebuildSystemOrder() {
    systemOrder_.clear();
    for (auto& [k, s] : systems_) systemOrder_.push_back(s.get());
    // Systems with equal Order() keep the order in which the map lists them.
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
}

void Engine::SendApplicationPause(bool paused) {
    // A copy of weak references, as a handler may wake new components or destroy listed ones.
    for (auto& ref : std::vector<Ref<Component>>(live_))
        if (Component* c = ref.get())
            if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

size_t Engine::NextSystemSlot() {
    // The counter belongs to the process, not to an engine, so slot numbers stay unique across
    // Reset.
    static std::atomic<size_t> next{0};
    return next++;
}

size_t Engine::NextFindSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::Step(float realDt) {
    if (realDt < 0.f) realDt = 0.f;
    TimeState& t = time_;
    // Counted first, so invocations and waits from the previous frame already lie in an earlier
    // frame.
    t.frameCount++;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    t.realtimeSinceStartup += realDt;
    // The cap applies before the scale and only to scaled time. With realDt 0.5, a cap of 0.1 and
    // scale 2, the frame advances 0.2 while the unscaled clocks advance 0.5.
    const float scaled = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.frameDeltaTime = scaled;
    t.frameTime += scaled;
    t.time = t.frameTime;
    t.deltaTime = scaled;

    // (1) log lines other threads wrote, pending scene loads and other frame-start work
    Debug::WriteQueued();
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnFrameStart();

    // (2) physics steps
    t.fixedAccumulator += scaled;
    // Runs as many whole steps as fit and carries the rest over: 0.05 gathered with steps of 0.02
    // gives two steps and leaves 0.01. The small tolerance stops rounding from delaying a step. A
    // step length of 0 or less runs none, as the loop would never end.
    while (t.fixedDeltaTime > 0.f && t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedTimeStep = true;
        // Code in a physics step reads the fixed clock through time and deltaTime; both go back to
        // the frame's values after the loop.
        t.time = t.fixedTime;
        t.deltaTime = t.fixedDeltaTime;
        RunFramePass<&Component::FixedUpdate>(fixedLive_);
        for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnPhysicsStep(t.fixedDeltaTime);
        RunRoutines(1);
        t.inFixedTimeStep = false;
    }
    t.time = t.frameTime;
    t.deltaTime = t.frameDeltaTime;

    // (3) Start, Update
    RunStarts();
    RunFramePass<&Component::Update>(updateLive_);
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnUpdate(t.deltaTime);

    // (4) invocations, (5) routines
    RunInvocations();
    RunRoutines(0);

    // (6) animation
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnAnimate(t.deltaTime);

    // (7) LateUpdate
    RunFramePass<&Component::LateUpdate>(lateLive_);
    for (auto* sys : std::vector<EngineSystem*>(systemOrder_)) sys->OnLateUpdate(t.deltaTime);

    // (8) end of frame, (9) destruction
    RunRoutines(2);
    // Last, so objects destroyed during the frame stay valid for the passes before it.
    ProcessDestroys();
}

void Engine::Run(float seconds, float dt) {
    // dt must be above zero, or elapsed would never grow. The tolerance avoids an extra step when
    // rounding leaves the sum just short of seconds; 1 second at 0.25 takes four steps.
    for (float elapsed = 0.f; elapsed + 1e-6f < seconds && !quitRequested; elapsed += dt) Step(dt);
}

// ---------------------------------------------------------------- free functions

GameObject* CreateGameObject(const std::string& name) { return Engine::Get().CreateGameObject(name); }
void Destroy(Object* object, float delay) { Engine::Get().Destroy(object, delay); }
void DontDestroyOnLoad(GameObject* object) { Engine::Get().DontDestroyOnLoad(object); }

namespace detail {
bool StartChildOf(void* parentAddress, Routine::Handle child, std::shared_ptr<bool>& childDone) {
    return Engine::Get().StartChildRoutine(parentAddress, child, childDone);
}
long CurrentFrame() { return Engine::Get().time().frameCount; }
// Reads frameTime, the clock that Seconds waits are compared with, and not time, which Step
// switches to the fixed clock during physics steps.
double CurrentTime() { return Engine::Get().time().frameTime; }
double CurrentRealtime() { return Engine::Get().time().realtimeSinceStartup; }
} // namespace detail

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn its type. The exception stops here and the coroutine runs to its
        // end, so ResumeRoutine sees it as done and a waiting parent continues.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Debug::LogError("Routine failed with an unknown exception");
    }
}

} // namespace engine
