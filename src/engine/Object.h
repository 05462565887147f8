#pragma once
// Base of everything a scene owns (objects and components), and the weak handle
// that every non-owner holds. A handle reads null once its object is destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and its handles; outlives the object.
struct LifeBlock {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    int GetInstanceID() const { return instanceId_; }
    // True from Destroy() until the object is gone (queries skip such objects).
    bool IsPendingDestroy() const { return pendingDestroy_; }
    const std::shared_ptr<LifeBlock>& Life() const { return life_; }

protected:
    friend class Engine;
    friend class GameObject;
    void MarkPendingDestroy() { pendingDestroy_ = true; }
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeBlock> life_;
    int instanceId_;
    bool pendingDestroy_ = false;
};

// Weak handle: null once the target is destroyed. Compare and test like a pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.LifeBlockPtr()), ptr_(other.get()) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    // Alive but flagged for destruction at the end of the frame.
    bool IsPendingDestroy() const { return get() && static_cast<const Object*>(ptr_)->IsPendingDestroy(); }

    const std::shared_ptr<LifeBlock>& LifeBlockPtr() const { return life_; }

    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    std::shared_ptr<LifeBlock> life_;
    T* ptr_ = nullptr;
};

// Cast through dynamic_cast keeping weak semantics.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

} // namespace engine
