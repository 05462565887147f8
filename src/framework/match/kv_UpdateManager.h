#pragma once
// The scene's frame-update dispatcher: calls the per-frame, physics-step, late and slow
// updates of every registered kit behaviour from one place. Slow updates run at most every
// SlowUpdateTime seconds, before the per-frame ones; per-frame and slow updates skip
// disabled behaviours, physics-step and late ones do not.
//
// Lists may change while they are dispatched: an entry added during a pass is called in
// that pass, an entry removed during a pass is not called after its removal, and no other
// entry is skipped (removals leave a gap that is closed after the pass).
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/KeptCalls.h"
#include "engine/Object.h"

class kv_UpdatableBehaviour;

class kv_UpdateManager : public engine::Component {
public:
    using List = std::vector<engine::Ref<kv_UpdatableBehaviour>>;

    float SlowUpdateTime = 0.5f;
    bool Initializate = false;
    float lastSlowCall = 0.f;

    // The scene's dispatcher (searched once, then cached).
    static kv_UpdateManager* Instance();

    // Lists the behaviour for each update its class overrides; ignored without a dispatcher.
    static void AddItem(kv_UpdatableBehaviour* behaviour);
    static void RemoveSpecificItem(kv_UpdatableBehaviour* behaviour);
    static void RemoveSpecificItemAndDestroyIt(kv_UpdatableBehaviour* behaviour);

    const List& regularArray() const { return regularArray_; }
    const List& fixedArray() const { return fixedArray_; }
    const List& lateArray() const { return lateArray_; }
    const List& slowArray() const { return slowArray_; }
    int regularUpdateArrayCount() const { return Count(regularArray_); }
    int fixedUpdateArrayCount() const { return Count(fixedArray_); }
    int lateUpdateArrayCount() const { return Count(lateArray_); }
    int slowUpdateArrayCount() const { return Count(slowArray_); }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The calls of a pass are kept while neither the list nor the engine's call state changed.
    using KeptCalls = engine::KeptCalls<kv_UpdatableBehaviour>;
    std::uint64_t Version() const;
    template <class Call>
    void Dispatch(List& list, KeptCalls& kept, bool enabledOnly, Call call);
    void Add(kv_UpdatableBehaviour* behaviour);
    void Remove(kv_UpdatableBehaviour* behaviour);
    static int Count(const List& list);

    List regularArray_, fixedArray_, lateArray_, slowArray_;
    KeptCalls regularKept_, fixedKept_, lateKept_, slowKept_;
    std::uint64_t listChanges_ = 0; // bumped by every add, removal and closing of gaps
    int dispatching_ = 0; // nesting depth of passes; removals leave gaps while above 0
    bool hasGaps_ = false;
};
