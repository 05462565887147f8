#pragma once
// Animator controllers: the designer's state machines (layers, states with a clip,
// parameters, transitions), and the run-time override controller that swaps clips of
// a base controller by the placeholder clip's name. Controllers are shared, read-only
// assets; an animator keeps its own run-time state.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"

namespace engine {

class AnimatorController;
class DecodeContext;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Mode {
        TriggerSet, // trigger
        BoolEquals, // bool == boolValue
        FloatGreater,
        FloatLess,
        IntEquals,
    };
    int parameter = -1; // index into the controller's parameters
    Mode mode = Mode::TriggerSet;
    bool boolValue = true;
    float threshold = 0.f;
    int intValue = 0;
};

struct AnimatorTransition {
    int destination = -1; // state index in the same layer
    std::vector<AnimatorCondition> conditions; // all must hold
    bool hasExitTime = false;
    float exitTime = 1.f;     // normalised time of the source state
    float duration = 0.f;     // recorded only: states switch at once
    bool fixedDuration = false; // duration in seconds rather than normalised
    bool canTransitionToSelf = true; // "Any State" transitions only
};

struct AnimatorState {
    std::string name;
    std::string tag;
    ClipPtr clip; // null: an empty state (advances as if 1 s long, no events)
    float speed = 1.f;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::string> behaviours; // listener types made per animator
    int nameHash = 0, fullPathHash = 0, tagHash = 0;
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions; // checked before the state's own
    std::vector<std::string> behaviours; // listeners of every state of the layer

    int FindState(const std::string& name) const; // -1 when missing
};

// What an animator plays: a controller, or an override of one.
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    std::string name;

    // The controller whose layers, states and parameters are played (null when unset).
    virtual std::shared_ptr<const AnimatorController> layout() const = 0;
    // The same controller without taking a share of it, for checks on every frame.
    virtual const AnimatorController* layoutPointer() const = 0;
    // The clip actually played for a state's clip.
    virtual ClipPtr ResolveClip(const ClipPtr& clip) const { return clip; }
};

class AnimatorController final : public RuntimeAnimatorController,
                                 public std::enable_shared_from_this<AnimatorController> {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    std::shared_ptr<const AnimatorController> layout() const override { return shared_from_this(); }
    const AnimatorController* layoutPointer() const override { return this; }

    int FindLayer(const std::string& layerName) const;     // -1 when missing
    int FindParameter(const std::string& paramName) const; // -1 when missing

    // Builds a controller from its JSON form. Bad parts (a transition to an unknown
    // state, a condition on an unknown parameter, a malformed field) are reported
    // through `ctx` with their field path and left out; the rest loads.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, DecodeContext& ctx);
};

// Swaps clips of a base controller at run time: a state whose clip is named like an
// override key plays the override's clip instead. Changes apply to the animators
// using it at once.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<AnimatorController> base = nullptr)
        : base_(std::move(base)) {}

    const std::shared_ptr<AnimatorController>& baseController() const { return base_; }
    void SetBaseController(std::shared_ptr<AnimatorController> base) { base_ = std::move(base); }

    // A null clip removes the override.
    void SetOverride(const std::string& originalClipName, ClipPtr clip);
    ClipPtr GetOverride(const std::string& originalClipName) const;
    void ClearOverrides() { overrides_.clear(); }

    std::shared_ptr<const AnimatorController> layout() const override { return base_; }
    const AnimatorController* layoutPointer() const override { return base_.get(); }
    ClipPtr ResolveClip(const ClipPtr& clip) const override;

private:
    std::shared_ptr<AnimatorController> base_;
    std::map<std::string, ClipPtr> overrides_;
};

// A controller asset "data/animation/<name>.json" through Resources; null (logged) on a
// miss. States may name clips of the file's own "clips" list or clip assets
// ("data/animation/clips/<clip>.json"). Rebuilt only when the Resources cache was cleared.
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& name);

// Stable 32-bit hash of a state, tag or path name (as stored in state infos).
int AnimatorStringToHash(const std::string& text);

} // namespace engine
