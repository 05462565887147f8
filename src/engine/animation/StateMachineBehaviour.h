#pragma once
// A listener of an animator's states, attached to one state or to every state of a
// layer (in the controller asset by type name, or from code). Each animator gets its
// own instances. On a state change the old state's OnStateExit runs before the new
// state's OnStateEnter, also when a state is restarted.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // Each update with time passing (deltaTime > 0), after the state's time and clip events.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}

    using Factory = std::function<std::shared_ptr<StateMachineBehaviour>()>;
    // Makes a listener type nameable in controller assets ("behaviours": ["TypeName"]).
    static void RegisterType(const std::string& typeName, Factory factory);
    // Null when the type name is not registered.
    static std::shared_ptr<StateMachineBehaviour> Create(const std::string& typeName);
};

} // namespace engine
