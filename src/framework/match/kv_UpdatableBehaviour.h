#pragma once
// Base of the kit behaviours whose per-frame, physics-step, late and slow updates come
// from the scene's dispatcher (kv_UpdateManager) instead of the engine. It registers when
// created or enabled and unregisters when disabled or destroyed.
//
// The dispatcher lists a behaviour only for the updates its class overrides. C++ cannot
// ask that at run time, so each derived class states it with KV_UPDATABLE(ClassName) as
// the first line of its body. A class that forgets is listed for all four (its updates
// still run; the dispatcher warns once per class).
#include <type_traits>
#include <typeinfo>

#include "framework/match/kv_RoomBehaviour.h"

class kv_UpdatableBehaviour;

enum UpdateKind : unsigned { kRegularUpdate = 1u, kFixedUpdate = 2u, kLateUpdate = 4u, kSlowUpdate = 8u, kAllUpdates = 15u };

struct UpdateOverrides {
    unsigned kinds = 0;
    const std::type_info* declaredBy = nullptr;
};

class kv_UpdatableBehaviour : public kv_RoomBehaviour {
public:
    bool isRegister = false;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnEnable() override;

    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnSlowUpdate() {}

    // Which of the four this class overrides; see KV_UPDATABLE.
    virtual UpdateOverrides UsedUpdates() const { return {0u, &typeid(kv_UpdatableBehaviour)}; }

    template <class T>
    static constexpr unsigned UpdateKindsOf() {
        using Base = kv_UpdatableBehaviour;
        unsigned kinds = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Base::*)()>) kinds |= kRegularUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Base::*)()>) kinds |= kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Base::*)()>) kinds |= kLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnSlowUpdate), void (Base::*)()>) kinds |= kSlowUpdate;
        return kinds;
    }

protected:
    void Register();
    void Unregister();
};

#define KV_UPDATABLE(Type)                                                                        \
public:                                                                                           \
    UpdateOverrides UsedUpdates() const override { return {UpdateKindsOf<Type>(), &typeid(Type)}; } \
                                                                                                  \
private:
