#pragma once
// A weak handle to an interface implemented by a component: it reads null once the
// component is destroyed, like engine::Ref. Implementers that are not engine objects are
// not tracked.
#include <memory>

#include "engine/Engine.h"
#include "engine/Object.h"

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(I* p) : ptr_(p) {
        if (auto* object = dynamic_cast<engine::Object*>(p)) life_ = object->Life();
    }
    I* get() const { return ptr_ && (!life_ || life_->alive) ? ptr_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    I* ptr_ = nullptr;
    std::shared_ptr<engine::LifeBlock> life_;
};

// The first active component of any loaded scene that implements I.
template <class I>
I* FindImplementation() {
    return engine::FindObjectOfType<I>();
}
