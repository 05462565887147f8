/*
 * Calls the registered behaviours' updates from one component's engine callbacks. Add sorts a
 * behaviour into up to four lists by the updates it declares, and Dispatch walks one list through
 * its KeptCalls. Lists may change while a pass runs: removals then leave gaps, which are swept out
 * when the outermost pass ends. Each list change raises listChanges_, which feeds the version
 * given to KeptCalls.
 */
#include "framework/match/kv_UpdateManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <typeindex>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "framework/match/kv_UpdatableBehaviour.h"

namespace {
engine::Ref<kv_UpdateManager> g_instance;

unsigned KindsOf(kv_UpdatableBehaviour* behaviour) {
    const UpdateOverrides declared = behaviour->UsedUpdates();
    // A subclass without its own KV_UPDATABLE inherits its parent's declaration, which may lack
    // the updates it adds. The type comparison catches this, and the class is listed for all four
    // instead.
    if (declared.declaredBy && *declared.declaredBy == typeid(*behaviour)) return declared.kinds;
    static std::set<std::type_index> warned;
    if (warned.insert(std::type_index(typeid(*behaviour))).second)
        engine::Debug::LogWarning(std::string("Updatable behaviour ") + typeid(*behaviour).name() +
                                  " does not declare its updates (KV_UPDATABLE); it is listed for all four.");
    return kAllUpdates;
}
} // namespace

kv_UpdateManager* kv_UpdateManager::Instance() {
    if (!g_instance) g_instance = engine::Ref<kv_UpdateManager>(engine::FindObjectOfType<kv_UpdateManager>());
    return g_instance.get();
}

// Gaps left by removals during a pass are not counted.
int kv_UpdateManager::Count(const List& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& r) { return static_cast<bool>(r); }));
}

// Without a dispatcher in the scene the request is dropped, not stored for later.
void kv_UpdateManager::AddItem(kv_UpdatableBehaviour* behaviour) {
    if (kv_UpdateManager* m = Instance()) m->Add(behaviour);
}

void kv_UpdateManager::RemoveSpecificItem(kv_UpdatableBehaviour* behaviour) {
    if (kv_UpdateManager* m = Instance()) m->Remove(behaviour);
}

void kv_UpdateManager::RemoveSpecificItemAndDestroyIt(kv_UpdatableBehaviour* behaviour) {
    if (!behaviour) return;
    RemoveSpecificItem(behaviour);
    // Destroys the whole game object, including its other components.
    engine::Destroy(behaviour->gameObject());
}

// Doesn't look for duplicates; the isRegister flag of the behaviour prevents them. A class that
// declares no updates ends up in none of the lists.
void kv_UpdateManager::Add(kv_UpdatableBehaviour* behaviour) {
    if (!behaviour) return;
    const unsigned kinds = KindsOf(behaviour);
    ++listChanges_;
    // Looked up in the order regular, fixed, slow, late.
    if (kinds & kRegularUpdate) regularArray_.emplace_back(behaviour);
    if (kinds & kFixedUpdate) fixedArray_.emplace_back(behaviour);
    if (kinds & kSlowUpdate) slowArray_.emplace_back(behaviour);
    if (kinds & kLateUpdate) lateArray_.emplace_back(behaviour);
}

void kv_UpdateManager::Remove(kv_UpdatableBehaviour* behaviour) {
    ++listChanges_;
    for (List* list : {&regularArray_, &fixedArray_, &slowArray_, &lateArray_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.get() == behaviour; });
        if (it == list->end()) continue;
        if (dispatching_ > 0) {
            // Erasing would shift entries under a running pass. If A removes B from A, B, C, the
            // list becomes A, gap, C, so C keeps index 2 until the sweep makes it A, C.
            it->reset();
            hasGaps_ = true;
        } else {
            list->erase(it);
        }
    }
}

// Includes the engine's own call state counter, so the value can change without an Add or Remove.
std::uint64_t kv_UpdateManager::Version() const { return engine::Engine::CallStateVersion() + listChanges_; }

template <class Call>
void kv_UpdateManager::Dispatch(List& list, KeptCalls& kept, bool enabledOnly, Call call) {
    ++dispatching_;
    const auto called = [enabledOnly](kv_UpdatableBehaviour* b) {
        // Checked on the entry itself because it may be a gap or an object already marked for
        // destruction.
        return b && !b->IsPendingDestroy() && (!enabledOnly || b->isActiveAndEnabled());
    };
    // Entries appended during the pass are called in it.
    kept.Run(list, called, [this] { return Version(); }, true, call);
    // An update can start another pass, so the sweep waits until the depth is back to 0. It moves
    // entries, hence the further step of listChanges_.
    if (--dispatching_ == 0 && hasGaps_) {
        hasGaps_ = false;
        ++listChanges_;
        for (List* l : {&regularArray_, &fixedArray_, &slowArray_, &lateArray_})
            std::erase_if(*l, [](const auto& r) { return !r; });
    }
}

void kv_UpdateManager::Start() { Initializate = true; }

void kv_UpdateManager::Update() {
    // No updates are handed out until Start has run.
    if (!Initializate) return;
    const float now = engine::Time::time();
    // The next slow pass is measured from the frame that ran the last one, so missed intervals are
    // not made up. With an interval of 1 second and a pass at 10.25, the next comes in the first
    // frame at or after 11.25, ahead of that frame's regular updates.
    if (!slowArray_.empty() && now - lastSlowCall >= SlowUpdateTime) {
        lastSlowCall = now;
        Dispatch(slowArray_, slowKept_, true, [](kv_UpdatableBehaviour* b) { b->OnSlowUpdate(); });
    }
    Dispatch(regularArray_, regularKept_, true, [](kv_UpdatableBehaviour* b) { b->OnUpdate(); });
}

void kv_UpdateManager::FixedUpdate() {
    if (!Initializate) return;
    // Unlike the regular and slow passes, the fixed and late ones don't test whether a behaviour
    // is active and enabled; they depend on OnDisable having unlisted it.
    Dispatch(fixedArray_, fixedKept_, false, [](kv_UpdatableBehaviour* b) { b->OnFixedUpdate(); });
}

void kv_UpdateManager::LateUpdate() {
    if (!Initializate) return;
    Dispatch(lateArray_, lateKept_, false, [](kv_UpdatableBehaviour* b) { b->OnLateUpdate(); });
}

// Behaviours still registered keep isRegister set, so a later dispatcher doesn't list them until
// they are disabled and enabled again.
void kv_UpdateManager::OnDestroy() {
    regularArray_.clear();
    fixedArray_.clear();
    lateArray_.clear();
    slowArray_.clear();
    ++listChanges_;
    if (g_instance.get() == this) g_instance.reset();
}
