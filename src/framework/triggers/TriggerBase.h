#pragma once
// Base of the trigger volumes that run components when the player enters them. A derived
// trigger decides when it fires (its collider callbacks) and calls ExecuteTrigger.
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "framework/events/Multicast.h"
#include "framework/triggers/TriggerActivatedComponentsBase.h"

namespace Velqo::Framework {

class TriggerBase : public engine::Component {
public:
    using TriggerAction = Events::Callback<TriggerBase*>;

    Events::Multicast<TriggerBase*> triggerComplete;
    std::vector<engine::Ref<TriggerActivatedComponentsBase>> listOfTriggerActivatedComponents;

    // No duplicate test: adding twice calls twice.
    void AddTriggerCallback(const TriggerAction& action) { triggerComplete.Add(action); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void AddTriggerCallback(T* target, M method) {
        AddTriggerCallback(TriggerAction(target, method));
    }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TriggerAction> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, TriggerBase*>)
    Events::ListenerToken AddTriggerCallback(F&& action) {
        TriggerAction callback(std::forward<F>(action));
        AddTriggerCallback(callback);
        return callback.Token();
    }

    void RemoveTriggerCallback(const TriggerAction& action) { triggerComplete.Remove(action); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void RemoveTriggerCallback(T* target, M method) {
        RemoveTriggerCallback(TriggerAction(target, method));
    }
    void RemoveTriggerCallback(Events::ListenerToken token) { triggerComplete.Remove(token); }

    // Tells the callbacks first, then runs the listed components in list order.
    virtual void ExecuteTrigger();
    // Derived triggers look up their collider objects here.
    virtual void InitializeTrigger() {}
};

} // namespace Velqo::Framework
