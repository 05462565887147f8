/*
 * Gives a component its calls by method name, and hands its timers, routines, destruction requests
 * and enabled changes to the Engine singleton. A name must be in methods_ before it can be called
 * or scheduled. Scheduling passes the name, not the callable, with the component as owner, and
 * cancelling passes the same owner. A null object pointer is allowed for wherever it is read here.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetPhysicsMessages(unsigned char kinds) { physicsMessages_ = kinds; }

// Setting the current value again does nothing. The flag and counter change before the engine is
// told, so whatever it runs in response sees the new state.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    ++callStateChanges;
    Engine::Get().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::RegisterMethod(const std::string& name, NamedMethod method) { methods_[name] = std::move(method); }

// Arguments passed to such a method are dropped. Both overloads write the same table, so the
// latest registration of a name wins.
void Component::RegisterMethod(const std::string& name, std::function<void()> method) {
    methods_[name] = [m = std::move(method)](const MethodArgs&) { m(); };
}

bool Component::HasMethod(const std::string& name) const { return methods_.count(name) > 0; }

bool Component::CallMethod(const std::string& name, const MethodArgs& args) {
    auto it = methods_.find(name);
    if (it == methods_.end()) {
        Debug::LogError("Method '" + name + "' not found on " + (gameObject_ ? gameObject_->name : std::string("?")) + ".");
        return false;
    }
    // Calling through the map entry would let a re-registration destroy the callable while it
    // runs.
    NamedMethod fn = it->second; // the method may re-register itself
    fn(args);
    return true;
}

void Component::Invoke(const std::string& method, float delay) {
    if (!HasMethod(method)) {
        Debug::LogError("Trying to Invoke method: " + method + " couldn't be called.");
        return;
    }
    // InvokeRepeating refuses rates of 0 and below, so -1 can only mean a single call.
    Engine::Get().AddInvoke(this, method, delay, -1.f);
}

void Component::InvokeRepeating(const std::string& method, float delay, float rate) {
    if (!HasMethod(method)) {
        Debug::LogError("Trying to Invoke method: " + method + " couldn't be called.");
        return;
    }
    if (rate <= 0.f) {
        Debug::LogError("InvokeRepeating of " + method + " needs a rate above 0.");
        return;
    }
    Engine::Get().AddInvoke(this, method, delay, rate);
}

void Component::CancelInvoke() { Engine::Get().CancelInvokes(this, nullptr); }
void Component::CancelInvoke(const std::string& method) { Engine::Get().CancelInvokes(this, &method); }
bool Component::IsInvoking(const std::string& method) const { return Engine::Get().IsInvoking(this, &method); }
bool Component::IsInvoking() const { return Engine::Get().IsInvoking(this, nullptr); }

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(this, std::move(routine), ""); }
RoutineHandle Component::StartRoutine(const std::string& name, Routine routine) {
    return Engine::Get().StartRoutine(this, std::move(routine), name);
}
// An empty handle stops nothing.
void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle) Engine::Get().StopRoutine(this, &handle, nullptr);
}
void Component::StopRoutine(const std::string& name) { Engine::Get().StopRoutine(this, nullptr, &name); }
void Component::StopAllRoutines() { Engine::Get().StopRoutine(this, nullptr, nullptr); }

void Component::Destroy(Object* object, float delay) { Engine::Get().Destroy(object, delay); }

// Called by the MethodArg template with a typeid name, whose spelling depends on the compiler.
void LogBadMethodArg(size_t index, const char* wanted) {
    Debug::LogError("Method argument " + std::to_string(index) + " is missing or not a " + wanted + ".");
}

} // namespace engine
