#pragma once
// Plays an animator controller on its object. Every animation pass each layer's state
// advances by deltaTime * speed * state speed / clip length; clip events crossed in
// (previous, current] are called by name on the object (an event at the very start of
// a state fires on its first advance); state listeners hear exit-then-enter; the root
// motion goes to the object's root-motion receiver, or moves the object when
// applyRootMotion is on and there is none.
//
// State changes take effect at once: Play, cross-fades and transitions switch states
// immediately (a cross-fade's duration is only recorded), so state infos reflect them
// before the next update and IsInTransition is always false. A switch asked for by a
// state listener waits until the layer's other listeners have had the same call, so
// every listener hears each enter and its exit.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateMachineBehaviour.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name; // short name
    std::string tag;
    int shortNameHash = 0;
    int fullPathHash = 0; // of "Layer.State"
    int tagHash = 0;
    float normalizedTime = 0.f; // whole part: passes completed; grows past 1
    float length = 0.f;         // seconds of one pass at animator speed 1 (clip length / |state speed|)
    float speed = 1.f;          // the state's speed
    bool loop = false;

    // True for the short name or the full path "Layer.State".
    bool IsName(const std::string& stateName) const;
    bool IsTag(const std::string& stateTag) const;
};

struct AnimatorClipInfo {
    ClipPtr clip;
    float weight = 1.f;
};

// The last cross-fade or transition of a layer; durations are kept, not played.
struct AnimatorTransitionRecord {
    std::string fromState;
    std::string toState;
    float duration = 0.f;
    bool fixedDuration = false; // seconds rather than normalised time
};

// A parameter named once by the code that sets it: the animator finds it by name on the
// first use and again only when it plays another state machine, and otherwise reads the
// kept index. Keep one per animator and name (a member of the component that drives it).
class AnimatorParameterKey {
public:
    explicit AnimatorParameterKey(std::string parameterName) : name_(std::move(parameterName)) {}
    const std::string& name() const { return name_; }

private:
    friend class Animator;
    std::string name_;
    mutable std::shared_ptr<const AnimatorController> layout_; // held, so its address is not reused
    mutable int index_ = -1;
};

class Animator final : public Component {
public:
    static constexpr float kFromCurrent = -std::numeric_limits<float>::infinity();

    float speed = 1.f;
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // controller
    // Installing a controller with the same state machine (a controller and its override)
    // keeps states, times and parameters; any other controller starts from its defaults.
    void SetController(std::shared_ptr<RuntimeAnimatorController> controller);
    // Loads "animation/<name>" through Resources; false (logged) when it does not load.
    bool SetControllerByName(const std::string& controllerName);
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Back to default states, weights and parameter values; listeners hear the default states' enter.
    void Rebind();

    // playback. `layer` -1 searches the layers in order; a state may be named "Layer.State".
    // normalizedTime kFromCurrent: leave the state alone when it is current, else start at 0;
    // any other time (re)enters the state there.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kFromCurrent);
    void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kFromCurrent);
    void CrossFadeInFixedTime(const std::string& stateName, float fixedDuration, int layer = -1,
                              float fixedTimeOffset = kFromCurrent);
    // Advances by deltaTime (scaled by speed). Update(0) runs pending enter listeners and
    // nothing else: no transitions, events or root motion.
    void Update(float deltaTime);
    using Component::Update; // the lifecycle hook, unused here: the animation pass drives animators

    // parameters (a missing name or a wrong type is warned about once per name)
    void SetFloat(const std::string& name, float value);
    // Critically damped approach to `value` over about dampTime seconds, advanced by deltaTime.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const; // also reads a trigger
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // The same through a key: the same values, warnings and effects as by its name.
    void SetFloat(const AnimatorParameterKey& key, float value);
    void SetFloat(const AnimatorParameterKey& key, float value, float dampTime, float deltaTime);
    float GetFloat(const AnimatorParameterKey& key) const;
    void SetInteger(const AnimatorParameterKey& key, int value);
    int GetInteger(const AnimatorParameterKey& key) const;
    void SetBool(const AnimatorParameterKey& key, bool value);
    bool GetBool(const AnimatorParameterKey& key) const;
    void SetTrigger(const AnimatorParameterKey& key);
    void ResetTrigger(const AnimatorParameterKey& key);

    // layers
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(const std::string& layerName) const; // -1 when missing
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const; // the base layer weighs 1
    void SetLayerWeight(int layer, float weight);

    // state
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    const AnimatorTransitionRecord& LastTransition(int layer) const;

    // root motion of the last update: world-space translation and yaw (degrees) about up
    const glm::vec3& deltaPosition() const { return deltaPosition_; }
    float deltaYaw() const { return deltaYaw_; }
    glm::quat deltaRotation() const;

    // Adds a listener to one state of a layer, or to all its states when stateName is empty.
    // It stays through controller changes, matched by layer index and state name.
    void AddStateListener(std::shared_ptr<StateMachineBehaviour> listener, int layer, const std::string& stateName = "");

    static int StringToHash(const std::string& text) { return AnimatorStringToHash(text); }

    void Awake() override;

private:
    struct ParamValue {
        float f = 0.f;
        int i = 0;
        bool b = false;
        float velocity = 0.f; // of damped SetFloat
    };
    struct LayerRuntime {
        int state = 0;
        double time = 0.0;         // normalised
        bool fresh = true;         // the next advance includes the start time (events at it fire)
        bool pendingEnter = true;  // OnStateEnter not yet run for `state`
        float weight = 1.f;
        unsigned serial = 0;       // counts entries, so a callback that switches states stops its caller
        int dispatching = 0;       // listener calls under way on this layer
        std::optional<std::pair<int, double>> deferred; // a switch asked for by a listener: state, time
        AnimatorTransitionRecord last;
        std::vector<std::shared_ptr<StateMachineBehaviour>> layerListeners;
        std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> stateListeners;
        bool anyListener = false; // some list above holds one (lists only grow until a rebind)
    };
    struct CodeListener {
        int layer;
        std::string state;
        std::shared_ptr<StateMachineBehaviour> listener;
    };
    enum class Callback { Enter, Update, Exit };
    // Detects a callback that destroyed the animator, changed its controller or switched the layer.
    struct Guard {
        std::shared_ptr<LifeBlock> life;
        unsigned generation;
        size_t layer;
        unsigned serial;
    };

    void Bind();
    void Sync(); // rebinds when an installed override's base controller changed
    void BindListener(const CodeListener& l);
    bool ResolveState(const std::string& stateName, int layer, int& outLayer, int& outState);
    // Play and the cross-fades; `offset` is normalised, or seconds when offsetInSeconds.
    void SwitchTo(const char* caller, const std::string& stateName, int layer, float offset, bool offsetInSeconds,
                  const AnimatorTransitionRecord* record);
    void EnterState(size_t layer, int state, double normalizedTime);
    // False when the update must stop (the animator died or its controller changed).
    bool AdvanceLayer(size_t layer, float deltaTime, glm::vec3& localMotion, float& yaw);
    void EvaluateTransitions(size_t layer);
    bool TransitionPasses(const AnimatorTransition& t, size_t layer) const;
    bool ConditionHolds(const AnimatorCondition& c) const;
    void FireEvents(size_t layer, const AnimationClip& clip, double from, double to, bool includeStart);
    void CallListeners(size_t layer, int state, Callback which, const AnimatorStateInfo& info);
    // False when CallListeners would call no listener and start no deferred switch.
    bool NeedsCall(size_t layer, int state) const;
    void HandOverRootMotion(const glm::vec3& localMotion, float yaw);
    Guard MakeGuard(size_t layer) const;
    bool Stopped(const Guard& g) const;  // animator destroyed or controller rebound
    bool Switched(const Guard& g) const; // the layer entered another state (or restarted)
    std::shared_ptr<StateMachineBehaviour> MakeListener(const std::string& typeName) const;
    AnimatorStateInfo StateInfo(size_t layer) const;
    ClipPtr CurrentClip(size_t layer) const;
    // Index of the named parameter when it exists with that type; warns once otherwise.
    int Param(const std::string& name, AnimatorParameterType type, bool allowTrigger = false) const;
    int Param(const AnimatorParameterKey& key, AnimatorParameterType type, bool allowTrigger = false) const;
    // The parameter's value by index, as the by-name forms set and read it (i < 0: missing).
    void SetFloatAt(int i, float value);
    void SetFloatAt(int i, float value, float dampTime, float deltaTime);
    float FloatAt(int i) const;
    void SetIntegerAt(int i, int value);
    int IntegerAt(int i) const;
    void SetBoolAt(int i, bool value);
    bool BoolAt(int i) const;
    // The components that take root motion, in order, kept until the object's structure changes.
    const std::vector<Component*>& RootMotionReceivers();
    bool ValidLayer(int layer, const char* caller) const;
    void WarnOnce(const std::string& key, const std::string& message) const;
    std::string Owner() const;

    std::shared_ptr<RuntimeAnimatorController> controller_;
    std::shared_ptr<const AnimatorController> layout_; // the state machine the runtime below follows
    unsigned generation_ = 0;
    std::vector<ParamValue> params_;
    std::vector<LayerRuntime> layers_;
    std::vector<CodeListener> codeListeners_;
    glm::vec3 deltaPosition_{0.f};
    float deltaYaw_ = 0.f;
    mutable std::set<std::string> warned_;
    std::vector<Component*> rootMotionReceivers_;
    std::uint64_t rootMotionVersion_ = 0;
};

} // namespace engine
