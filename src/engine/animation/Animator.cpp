/*
 * Runs an animator controller as a state machine that keeps clip time and calls out to game code,
 * without blending states. In Update each layer delivers a pending enter, takes at most one
 * transition, advances its normalised time, adds root motion, fires clip events and calls its
 * listeners; the summed motion then goes to a receiver or the transform. Parameters and layer
 * states sit in arrays indexed like the bound layout, so Sync runs before they are changed.
 * Callbacks may switch states, rebind or destroy the animator, so a Guard taken beforehand tells
 * the layer code whether to go on.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationSystem.h"

namespace engine {

namespace {

// Guards code-made clips against a zero length (loaded clips are checked).
constexpr double kMinClipLength = 1e-4;

// Critically damped approach (the usual closed-form spring): reaches the target in about
// smoothTime without overshooting, continuous in velocity across calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // smoothTime must be above zero; the SetFloat overloads divert other values before they get
    // here. From 0 towards 1 at rest, with smoothTime 0.2 and dt 0.1: omega is 10, x is 1, decay
    // about 0.368, so the result is about 0.26 and the velocity about 3.7.
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when a rising value has passed the target or a falling one has reached or passed it.
    // Snapping and clearing the velocity keeps the next call from carrying on beyond the target.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// Negative infinity as an offset means that no start time was asked for; SwitchTo then leaves a
// state that is already playing alone.
bool IsFromCurrent(float t) { return std::isinf(t) && t < 0.f; }

} // namespace

// Accepts the bare state name as well as the full path, by comparing hashes and not the strings.
bool AnimatorStateInfo::IsName(const std::string& stateName) const {
    const int h = AnimatorStringToHash(stateName);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(const std::string& stateTag) const { return AnimatorStringToHash(stateTag) == tagHash; }

// The order of these calls is the order in which the animation pass updates the animators.
void Animator::Awake() { Engine::Get().System<AnimationSystem>().Add(this); }

// ---------------------------------------------------------------- controller

void Animator::SetController(std::shared_ptr<RuntimeAnimatorController> controller) {
    // Setting the same controller again does not restart it; a rebind follows only if its layout
    // has been replaced meanwhile.
    if (controller == controller_) {
        Sync();
        return;
    }
    controller_ = std::move(controller);
    // Controllers that share one layout differ in the clips they resolve, so the swap keeps
    // states, times and parameter values. Binding here would reset them all.
    if (controller_ && layout_ && controller_->layout() == layout_) return;
    Bind();
}

// An empty name removes the controller and counts as success. A failed load returns false and
// leaves the present controller running.
bool Animator::SetControllerByName(const std::string& controllerName) {
    if (controllerName.empty()) {
        SetController(nullptr);
        return true;
    }
    auto controller = LoadAnimatorController(controllerName);
    if (!controller) {
        Debug::LogError(Owner() + ": animator controller '" + controllerName + "' did not load");
        return false;
    }
    SetController(std::move(controller));
    return true;
}

void Animator::Rebind() { Bind(); }

// Rebinds when the controller now carries another layout than the one bound, since indices into
// the old one would no longer fit. With no controller it does nothing.
void Animator::Sync() {
    if (controller_ && controller_->layoutPointer() != layout_.get()) Bind();
}

// Returns null for an unknown type name, which Bind skips. The message reads layout_, so a layout
// must already be bound.
std::shared_ptr<StateMachineBehaviour> Animator::MakeListener(const std::string& typeName) const {
    auto listener = StateMachineBehaviour::Create(typeName);
    if (!listener)
        Debug::LogError(Owner() + ": unknown state behaviour '" + typeName + "' in controller '" + layout_->name + "'");
    return listener;
}

void Animator::Bind() {
    // Raising the generation makes Stopped true for each Guard taken earlier, so an update or
    // dispatch further up the stack returns without touching the rebuilt layers.
    ++generation_;
    layout_ = controller_ ? controller_->layout() : nullptr;
    params_.clear();
    layers_.clear();
    if (!layout_) return;
    for (const auto& p : layout_->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // Triggers start unset whatever their default says, because they share the field b with
        // bools.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        params_.push_back(v);
    }
    layers_.resize(layout_->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i) {
        const auto& src = layout_->layers[i];
        LayerRuntime& layer = layers_[i];
        layer.state = src.defaultState;
        // The first layer has full weight regardless of the weight in its data.
        layer.weight = i == 0 ? 1.f : src.defaultWeight;
        for (const auto& name : src.behaviours)
            if (auto l = MakeListener(name)) layer.layerListeners.push_back(std::move(l));
        layer.stateListeners.resize(src.states.size());
        for (size_t s = 0; s < src.states.size(); ++s)
            for (const auto& name : src.states[s].behaviours)
                if (auto l = MakeListener(name)) layer.stateListeners[s].push_back(std::move(l));
        // Lets NeedsCall dismiss a layer without listeners by one test. BindListener must set it
        // too when it adds one later.
        layer.anyListener = !layer.layerListeners.empty() ||
                            std::any_of(layer.stateListeners.begin(), layer.stateListeners.end(),
                                        [](const auto& list) { return !list.empty(); });
    }
    // Listeners added from code outlive a rebind and are attached again here, whereas those named
    // in the controller are created anew.
    for (const auto& l : codeListeners_) BindListener(l);
}

void Animator::BindListener(const CodeListener& l) {
    if (l.layer < 0 || l.layer >= layerCount()) return; // dormant until a controller has the layer
    LayerRuntime& layer = layers_[static_cast<size_t>(l.layer)];
    if (l.state.empty()) {
        layer.layerListeners.push_back(l.listener);
        layer.anyListener = true;
        return;
    }
    // An unknown state leaves the listener unattached but still stored, so a later Bind to a
    // layout that has the state picks it up.
    const int s = layout_->layers[static_cast<size_t>(l.layer)].FindState(l.state);
    if (s >= 0) {
        layer.stateListeners[static_cast<size_t>(s)].push_back(l.listener);
        layer.anyListener = true;
    }
}

void Animator::AddStateListener(std::shared_ptr<StateMachineBehaviour> listener, int layer, const std::string& stateName) {
    if (!listener) return;
    Sync();
    // Stored before the checks, so that a listener given too early, or for a layer or state not
    // there yet, is kept for the next Bind. Adding the same listener twice makes it be called
    // twice.
    codeListeners_.push_back({layer, stateName, std::move(listener)});
    if (!layout_) return;
    if (!ValidLayer(layer, "AddStateListener")) return;
    if (!stateName.empty() && layout_->layers[static_cast<size_t>(layer)].FindState(stateName) < 0)
        Debug::LogWarning(Owner() + ": AddStateListener: no state '" + stateName + "' in layer " + std::to_string(layer));
    BindListener(codeListeners_.back());
}

// ---------------------------------------------------------------- playback

bool Animator::ResolveState(const std::string& stateName, int layer, int& outLayer, int& outState) {
    auto tryLayer = [&](int l, const std::string& name) {
        const int s = layout_->layers[static_cast<size_t>(l)].FindState(name);
        if (s < 0) return false;
        outLayer = l;
        outState = s;
        return true;
    };
    // "Upper.Aim" is split at the first dot into layer "Upper" and state "Aim", and a layer index
    // passed along must agree with it. If that finds nothing, the whole string is tried as a plain
    // state name, so names containing dots still work.
    if (const size_t dot = stateName.find('.'); dot != std::string::npos) {
        const int l = layout_->FindLayer(stateName.substr(0, dot));
        if (l >= 0 && (layer < 0 || layer == l) && tryLayer(l, stateName.substr(dot + 1))) return true;
    }
    if (layer >= 0) return layer < layerCount() && tryLayer(layer, stateName);
    // A negative layer means the first layer, in index order, that has the state.
    for (int l = 0; l < layerCount(); ++l)
        if (tryLayer(l, stateName)) return true;
    return false;
}

// Common path of Play and both cross-fades: it resolves the state, turns the offset into
// normalised time and hands over to EnterState. An unknown state is logged and changes nothing.
void Animator::SwitchTo(const char* caller, const std::string& stateName, int layer, float offset, bool offsetInSeconds,
                        const AnimatorTransitionRecord* record) {
    Sync();
    if (!layout_) {
        WarnOnce("", Owner() + ": " + caller + " without an animator controller");
        return;
    }
    int l = -1, s = -1;
    if (!ResolveState(stateName, layer, l, s)) {
        Debug::LogWarning(Owner() + ": " + caller + ": state '" + stateName + "' not found" +
                          (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
        return;
    }
    LayerRuntime& rt = layers_[static_cast<size_t>(l)];
    const auto& states = layout_->layers[static_cast<size_t>(l)].states;
    double start = offset;
    // Tested before the conversion from seconds, because dividing negative infinity would give an
    // infinite start time.
    if (IsFromCurrent(offset)) {
        if (rt.state == s) return;
        start = 0.0;
    } else if (offsetInSeconds) {
        const AnimatorState& st = states[static_cast<size_t>(s)];
        const ClipPtr clip = controller_->ResolveClip(st.clip);
        // Seconds become a share of the state's playing time: a 2 s clip at state speed 2 lasts 1
        // s, so an offset of 0.5 s starts at 0.5. A state without a clip counts as 1 s, a speed of
        // 0 leaves the length as it is, and the animator's own speed plays no part.
        double seconds = clip ? std::max<double>(clip->length, kMinClipLength) : 1.0;
        if (st.speed != 0.f) seconds /= std::fabs(st.speed);
        start = offset / seconds;
    }
    // Filled in before EnterState, while rt.state is still the state being left, and so that exit
    // and enter listeners already see the new record. Play passes no record and keeps the previous
    // one.
    if (record) {
        rt.last = *record;
        rt.last.fromState = states[static_cast<size_t>(rt.state)].name;
        rt.last.toState = states[static_cast<size_t>(s)].name;
    }
    EnterState(static_cast<size_t>(l), s, start);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    SwitchTo("Play", stateName, layer, normalizedTime, false, nullptr);
}

// The duration is only recorded for LastTransition; the state changes at once, just as with Play.
void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float normalizedTimeOffset) {
    AnimatorTransitionRecord record;
    record.duration = normalizedDuration;
    SwitchTo("CrossFade", stateName, layer, normalizedTimeOffset, false, &record);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float fixedDuration, int layer, float fixedTimeOffset) {
    AnimatorTransitionRecord record;
    record.duration = fixedDuration;
    record.fixedDuration = true;
    SwitchTo("CrossFadeInFixedTime", stateName, layer, fixedTimeOffset, true, &record);
}

// Ends the old state and starts the new one, with Exit called before Enter. While the layer's
// listeners are being called the request is parked instead, and CallListeners carries it out when
// the outermost dispatch ends.
void Animator::EnterState(size_t layer, int state, double normalizedTime) {
    LayerRuntime& rt = layers_[layer];
    if (rt.dispatching > 0) {
        rt.deferred.emplace(state, normalizedTime); // the latest request wins
        return;
    }
    // A state whose Enter has not been delivered yet gets no Exit either, so the two calls stay
    // paired.
    const bool wasEntered = !rt.pendingEnter;
    const int old = rt.state;
    AnimatorStateInfo oldInfo;
    // Captured before the switch, since StateInfo reads the layer's current state and time.
    if (wasEntered) oldInfo = StateInfo(layer);
    // Switch first: a switch asked for during the exit then finds nothing to exit.
    ++rt.serial;
    rt.state = state;
    rt.time = normalizedTime;
    // Marks that nothing has played yet, so that an event lying exactly on the start time still
    // fires.
    rt.fresh = true;
    rt.pendingEnter = true;
    // Taken after the serial was raised, so Switched reports only a further switch made during the
    // exit calls.
    const Guard g = MakeGuard(layer);
    if (wasEntered) {
        CallListeners(layer, old, Callback::Exit, oldInfo);
        // An exit listener asked for another state, which has been entered by now, or the animator
        // was rebound or destroyed. Going on would call Enter for a state that is no longer
        // current.
        if (Stopped(g) || Switched(g)) return;
    }
    // Cleared before the call, so that a switch requested from an Enter listener treats this state
    // as entered and gives it an Exit.
    layers_[layer].pendingEnter = false;
    CallListeners(layer, state, Callback::Enter, StateInfo(layer));
}

// ---------------------------------------------------------------- the update

void Animator::Update(float deltaTime) {
    Sync();
    // Reset before the early returns, so that an update without motion does not show the deltas of
    // the one before.
    deltaPosition_ = glm::vec3(0.f);
    deltaYaw_ = 0.f;
    if (!layout_) return;
    glm::vec3 localMotion(0.f);
    float yaw = 0.f;
    for (size_t l = 0; l < layers_.size(); ++l)
        if (!AdvanceLayer(l, deltaTime, localMotion, yaw)) return;
    if (deltaTime != 0.f) HandOverRootMotion(localMotion, yaw);
}

// Returns false only when the animator is gone or was rebound; the caller must then stop at once,
// as the remaining layers belong to another binding. A mere state switch returns true and lets the
// other layers run.
bool Animator::AdvanceLayer(size_t layer, float deltaTime, glm::vec3& localMotion, float& yaw) {
    Guard g = MakeGuard(layer);
    if (layers_[layer].pendingEnter) {
        layers_[layer].pendingEnter = false;
        CallListeners(layer, layers_[layer].state, Callback::Enter, StateInfo(layer));
        if (Stopped(g)) return false;
        if (Switched(g)) return true; // the new state starts with the next update
    }
    // With no time passing, a pending Enter is still delivered, but transitions, events and Update
    // calls wait.
    if (deltaTime == 0.f) return true;

    EvaluateTransitions(layer);
    if (Stopped(g)) return false;
    // Renewed because a transition taken just now has changed the serial. The state it led to is
    // advanced in this same update.
    g = MakeGuard(layer);

    LayerRuntime& rt = layers_[layer];
    const AnimatorState& st = layout_->layers[layer].states[static_cast<size_t>(rt.state)];
    const ClipPtr clip = controller_->ResolveClip(st.clip); // held: callbacks may swap overrides
    const double length = clip ? std::max<double>(clip->length, kMinClipLength) : 1.0;
    // May be negative, which plays backwards. With a delta of 0.1 s, animator speed 2, state speed
    // 0.5 and a 2 s clip, 0.1 s are played and the normalised time grows by 0.05.
    const double seconds = double(deltaTime) * speed * st.speed;
    const double from = rt.time;
    const double to = from + seconds / length;
    const bool includeStart = rt.fresh;
    // Stored before any event fires, so handlers read the new time and a switch made by one of
    // them is not overwritten.
    rt.time = to;
    // At zero speed the flag stays, so an event at the start time fires once playback really
    // begins.
    if (seconds != 0.0) rt.fresh = false;

    if (clip && seconds != 0.0) {
        // A clip that does not loop holds its last pose past the end, and moves no more.
        const double a = clip->loop ? from : std::clamp(from, 0.0, 1.0);
        const double b = clip->loop ? to : std::clamp(to, 0.0, 1.0);
        // Seconds of clip actually covered. A 2 s clip that does not loop, going from 0.9 to 1.1,
        // is cut at 1.0 and yields 0.2 s; at a root velocity of 3 m/s that is 0.6 m.
        const float moved = static_cast<float>((b - a) * length);
        // Contributions of all layers are summed, each scaled by its weight except the first,
        // which counts in full.
        const float w = layer == 0 ? 1.f : rt.weight;
        localMotion += clip->rootVelocity * (moved * w);
        yaw += clip->rootYawRate * moved * w;
        FireEvents(layer, *clip, from, to, includeStart);
        if (Stopped(g)) return false;
        // An event handler changed the state; the old state gets no Update call, and the new one
        // starts to advance with the next update.
        if (Switched(g)) return true;
    }
    // A layer whose state has no listener and no switch waiting skips the call and its state info.
    if (NeedsCall(layer, layers_[layer].state))
        CallListeners(layer, layers_[layer].state, Callback::Update, StateInfo(layer));
    return !Stopped(g);
}

bool Animator::NeedsCall(size_t layer, int state) const {
    const LayerRuntime& rt = layers_[layer];
    // CallListeners is what carries out a parked switch, so it must run even when there is no
    // listener to call.
    if (rt.dispatching == 0 && rt.deferred) return true;
    return rt.anyListener &&
           (!rt.layerListeners.empty() || !rt.stateListeners[static_cast<size_t>(state)].empty());
}

void Animator::EvaluateTransitions(size_t layer) {
    // Nothing below calls out before EnterState, which is handed all it needs.
    const AnimatorControllerLayer& src = layout_->layers[layer];
    // Transitions from any state are tried before those of the current state, and within each list
    // the first that passes wins, so the order in the data is the priority.
    const int current = layers_[layer].state;
    const AnimatorTransition* chosen = nullptr;
    for (const auto& t : src.anyStateTransitions)
        if ((t.canTransitionToSelf || t.destination != current) && TransitionPasses(t, layer)) {
            chosen = &t;
            break;
        }
    if (!chosen)
        for (const auto& t : src.states[static_cast<size_t>(current)].transitions)
            if (TransitionPasses(t, layer)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Only the triggers of the transition taken are used up; those of rejected ones stay set. This
    // happens before EnterState, so a trigger set again by a listener is not lost.
    for (const auto& c : chosen->conditions)
        if (c.mode == AnimatorCondition::Mode::TriggerSet) params_[static_cast<size_t>(c.parameter)].b = false;
    AnimatorTransitionRecord& record = layers_[layer].last;
    record.fromState = src.states[static_cast<size_t>(current)].name;
    record.toState = src.states[static_cast<size_t>(chosen->destination)].name;
    record.duration = chosen->duration;
    record.fixedDuration = chosen->fixedDuration;
    EnterState(layer, chosen->destination, 0.0);
}

// The exit time and all conditions must hold together; a transition with neither passes at the
// first check.
bool Animator::TransitionPasses(const AnimatorTransition& t, size_t layer) const {
    if (t.hasExitTime) {
        const double time = layers_[layer].time;
        if (time < t.exitTime) return false;
        // Below 1 the exit time recurs in every pass of a looping state.
        if (t.exitTime < 1.f) {
            // With exit time 0.75, a looping clip at time 1.2 fails because 0.2 of the pass has
            // played, while 1.8 passes with 0.8. An exit time of 1 or more is compared with the
            // total time, so 2.5 means two and a half passes.
            const ClipPtr clip = CurrentClip(layer);
            if (clip && clip->loop && time - std::floor(time) < t.exitTime) return false;
        }
    }
    for (const auto& c : t.conditions)
        if (!ConditionHolds(c)) return false;
    return true;
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    // The index is not checked here, so it must be valid for the bound layout. The float
    // comparisons are strict: a value equal to the threshold does not pass.
    const ParamValue& p = params_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
    case AnimatorCondition::Mode::TriggerSet: return p.b;
    case AnimatorCondition::Mode::BoolEquals: return p.b == c.boolValue;
    case AnimatorCondition::Mode::FloatGreater: return p.f > c.threshold;
    case AnimatorCondition::Mode::FloatLess: return p.f < c.threshold;
    case AnimatorCondition::Mode::IntEquals: return p.i == c.intValue;
    }
    return false;
}

void Animator::FireEvents(size_t layer, const AnimationClip& clip, double from, double to, bool includeStart) {
    if (clip.events.empty() || from == to) return;
    const Guard g = MakeGuard(layer);
    GameObject* go = gameObject();
    // An event of pass k sits at k + its time; a clip that does not loop has pass 0 only.
    auto fire = [&](const AnimationEvent& e) {
        go->SendMessage(e.functionName, e.Args(), false);
        // Stops the remaining events once a handler has switched the state, rebound or destroyed
        // the animator. Stopped has to come first, as Switched reads the layers.
        return !Stopped(g) && !Switched(g);
    };
    const auto pass = [&](double t) { return clip.loop ? static_cast<long>(std::floor(t)) : 0L; };
    if (to > from) {
        // Covers the times after from up to and including to, so an event on the border of two
        // updates fires once. From 0.9 to 2.1 in a looping clip, an event at 0.5 fires once, at
        // 1.5; those at 0.5 and 2.5 lie outside.
        for (long k = pass(from); k <= pass(to); ++k)
            for (const auto& e : clip.events) {
                const double t = double(k) + double(e.time);
                if ((t > from || (includeStart && t == from)) && t <= to && !fire(e)) return;
            }
    } else {
        // Backwards, both passes and events are walked in reverse, so that events fire in the
        // order in which playback meets them.
        for (long k = pass(from); k >= pass(to); --k)
            for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it) {
                const double t = double(k) + double(it->time);
                if ((t < from || (includeStart && t == from)) && t >= to && !fire(*it)) return;
            }
    }
}

// Calls the layer's own listeners first, then those of the given state. The state is passed in
// because during an Exit the layer already holds the next one.
void Animator::CallListeners(size_t layer, int state, Callback which, const AnimatorStateInfo& info) {
    const Guard g = MakeGuard(layer);
    const int index = static_cast<int>(layer);
    // While this is above zero, EnterState parks requests instead of switching in the middle of
    // the list.
    ++layers_[layer].dispatching;
    // Indexed, re-read after each call: a listener may add listeners.
    for (int group = 0; group < 2; ++group) {
        for (size_t i = 0;; ++i) {
            const LayerRuntime& rt = layers_[layer];
            const auto& list = group == 0 ? rt.layerListeners : rt.stateListeners[static_cast<size_t>(state)];
            if (i >= list.size()) break;
            // The copy keeps the listener alive if its own call rebinds the animator and clears
            // the lists.
            const auto listener = list[i];
            switch (which) {
            case Callback::Enter: listener->OnStateEnter(*this, info, index); break;
            case Callback::Update: listener->OnStateUpdate(*this, info, index); break;
            case Callback::Exit: listener->OnStateExit(*this, info, index); break;
            }
            // The counter is not lowered here, because the layers were rebuilt or the animator no
            // longer exists.
            if (Stopped(g)) return;
        }
    }
    LayerRuntime& rt = layers_[layer];
    if (--rt.dispatching > 0 || !rt.deferred) return;
    // Taken out and cleared before EnterState, whose own callbacks may park a new request. The
    // caller notices the switch through the changed serial.
    const auto [next, time] = *rt.deferred;
    rt.deferred.reset();
    EnterState(layer, next, time);
}

// Turns the local motion into world space with the rotation held before this update's yaw. The
// first enabled receiver takes over both deltas, and applyRootMotion matters only if there is
// none.
void Animator::HandOverRootMotion(const glm::vec3& localMotion, float yaw) {
    Transform* t = transform();
    deltaPosition_ = t->rotation() * localMotion;
    deltaYaw_ = yaw;
    for (Component* receiver : RootMotionReceivers()) {
        // Checked at call time because the cached list does not follow enabling or pending
        // destruction.
        if (!receiver->IsPendingDestroy() && receiver->enabled()) {
            receiver->OnAnimatorMove(deltaPosition_, deltaYaw_);
            return;
        }
    }
    if (!applyRootMotion) return;
    if (deltaPosition_ != glm::vec3(0.f)) t->SetPosition(t->position() + deltaPosition_);
    if (deltaYaw_ != 0.f) t->SetRotation(deltaRotation() * t->rotation());
}

const std::vector<Component*>& Animator::RootMotionReceivers() {
    // A type's answer to WantsRootMotion is fixed, so only the component list can change it.
    const std::uint64_t version = GameObject::StructureVersion();
    // The list holds raw pointers, so it must be rebuilt whenever the structure version changes,
    // before any entry is used.
    if (version != rootMotionVersion_) {
        rootMotionReceivers_.clear();
        for (const auto& c : gameObject()->components())
            if (c.get() != this && c->WantsRootMotion()) rootMotionReceivers_.push_back(c.get());
        rootMotionVersion_ = version;
    }
    return rootMotionReceivers_;
}

glm::quat Animator::deltaRotation() const { return AngleAxis(deltaYaw_, glm::vec3(0.f, 1.f, 0.f)); }

// Remembers the animator's life, its binding and the layer's switch count, to be compared after a
// call out.
Animator::Guard Animator::MakeGuard(size_t layer) const { return {Life(), generation_, layer, layers_[layer].serial}; }

// Life is tested first; the animator's own generation must not be read once it has been destroyed.
bool Animator::Stopped(const Guard& g) const { return !g.life->alive || generation_ != g.generation; }

// Valid only after Stopped returned false, since a rebind may have left fewer layers than the
// stored index.
bool Animator::Switched(const Guard& g) const { return layers_[g.layer].serial != g.serial; }

// ---------------------------------------------------------------- parameters

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    // One message per key keeps calls made each frame from flooding the log. Param uses the
    // parameter name as key, so a missing parameter and a wrong type share one warning.
    if (warned_.insert(key).second) Debug::LogWarning(message);
}

std::string Animator::Owner() const {
    return "Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) + "'";
}

// Gives the parameter's index, or -1 after a warning; the At functions take -1 as "do nothing" or
// return zero or false. allowTrigger lets GetBool read a trigger, while SetBool stays limited to
// bools.
int Animator::Param(const std::string& name, AnimatorParameterType type, bool allowTrigger) const {
    if (!layout_) {
        WarnOnce("", Owner() + " has no animator controller");
        return -1;
    }
    const int i = layout_->FindParameter(name);
    if (i < 0) {
        WarnOnce(name, Owner() + ": parameter '" + name + "' does not exist");
        return -1;
    }
    const auto actual = layout_->parameters[static_cast<size_t>(i)].type;
    if (actual != type && !(allowTrigger && actual == AnimatorParameterType::Trigger)) {
        WarnOnce(name, Owner() + ": parameter '" + name + "' is a " + TypeName(actual) + ", not a " + TypeName(type));
        return -1;
    }
    return i;
}

int Animator::Param(const AnimatorParameterKey& key, AnimatorParameterType type, bool allowTrigger) const {
    // The index kept in the key holds only for the layout it was found in; under another layout
    // the name is looked up again and the key updated. A failed lookup is not remembered.
    if (layout_ && key.layout_ == layout_ && key.index_ >= 0) {
        const auto actual = layout_->parameters[static_cast<size_t>(key.index_)].type;
        if (actual == type || (allowTrigger && actual == AnimatorParameterType::Trigger)) return key.index_;
    }
    const int i = Param(key.name_, type, allowTrigger);
    if (i >= 0) {
        key.layout_ = layout_;
        key.index_ = i;
    }
    return i;
}

void Animator::SetFloatAt(int i, float value) {
    if (i < 0) return;
    params_[static_cast<size_t>(i)].f = value;
    // A direct set ends any damping under way, so the next damped call starts from rest.
    params_[static_cast<size_t>(i)].velocity = 0.f;
}

void Animator::SetFloatAt(int i, float value, float dampTime, float deltaTime) {
    if (i < 0 || deltaTime <= 0.f) return;
    ParamValue& p = params_[static_cast<size_t>(i)];
    // The velocity is kept with the parameter, so damped calls made frame after frame join into
    // one smooth movement.
    p.f = SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
}

float Animator::FloatAt(int i) const { return i < 0 ? 0.f : params_[static_cast<size_t>(i)].f; }

void Animator::SetIntegerAt(int i, int value) {
    if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}

int Animator::IntegerAt(int i) const { return i < 0 ? 0 : params_[static_cast<size_t>(i)].i; }

void Animator::SetBoolAt(int i, bool value) {
    if (i >= 0) params_[static_cast<size_t>(i)].b = value;
}

bool Animator::BoolAt(int i) const { return i >= 0 && params_[static_cast<size_t>(i)].b; }

// By name

void Animator::SetFloat(const std::string& name, float value) {
    // Must come before Param: a rebind afterwards would make the index found there refer to the
    // old layout.
    Sync();
    SetFloatAt(Param(name, AnimatorParameterType::Float), value);
}

void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
    // Without a damping time the value is set outright, which also keeps SmoothDamp from dividing
    // by zero.
    if (dampTime <= 0.f) return SetFloat(name, value);
    Sync();
    SetFloatAt(Param(name, AnimatorParameterType::Float), value, dampTime, deltaTime);
}

// The getters are const and cannot Sync, so they read the values of the layout bound last.
float Animator::GetFloat(const std::string& name) const { return FloatAt(Param(name, AnimatorParameterType::Float)); }

void Animator::SetInteger(const std::string& name, int value) {
    Sync();
    SetIntegerAt(Param(name, AnimatorParameterType::Int), value);
}

int Animator::GetInteger(const std::string& name) const { return IntegerAt(Param(name, AnimatorParameterType::Int)); }

void Animator::SetBool(const std::string& name, bool value) {
    Sync();
    SetBoolAt(Param(name, AnimatorParameterType::Bool), value);
}

bool Animator::GetBool(const std::string& name) const { return BoolAt(Param(name, AnimatorParameterType::Bool, true)); }

void Animator::SetTrigger(const std::string& name) {
    Sync();
    // Stays set until a transition that has it as a condition is taken or ResetTrigger clears it.
    SetBoolAt(Param(name, AnimatorParameterType::Trigger), true);
}

void Animator::ResetTrigger(const std::string& name) {
    Sync();
    SetBoolAt(Param(name, AnimatorParameterType::Trigger), false);
}

// Through a key

void Animator::SetFloat(const AnimatorParameterKey& key, float value) {
    Sync();
    SetFloatAt(Param(key, AnimatorParameterType::Float), value);
}

void Animator::SetFloat(const AnimatorParameterKey& key, float value, float dampTime, float deltaTime) {
    if (dampTime <= 0.f) return SetFloat(key, value);
    Sync();
    SetFloatAt(Param(key, AnimatorParameterType::Float), value, dampTime, deltaTime);
}

float Animator::GetFloat(const AnimatorParameterKey& key) const { return FloatAt(Param(key, AnimatorParameterType::Float)); }

void Animator::SetInteger(const AnimatorParameterKey& key, int value) {
    Sync();
    SetIntegerAt(Param(key, AnimatorParameterType::Int), value);
}

int Animator::GetInteger(const AnimatorParameterKey& key) const { return IntegerAt(Param(key, AnimatorParameterType::Int)); }

void Animator::SetBool(const AnimatorParameterKey& key, bool value) {
    Sync();
    SetBoolAt(Param(key, AnimatorParameterType::Bool), value);
}

bool Animator::GetBool(const AnimatorParameterKey& key) const { return BoolAt(Param(key, AnimatorParameterType::Bool, true)); }

void Animator::SetTrigger(const AnimatorParameterKey& key) {
    Sync();
    SetBoolAt(Param(key, AnimatorParameterType::Trigger), true);
}

void Animator::ResetTrigger(const AnimatorParameterKey& key) {
    Sync();
    SetBoolAt(Param(key, AnimatorParameterType::Trigger), false);
}

// ---------------------------------------------------------------- layers and state

bool Animator::ValidLayer(int layer, const char* caller) const {
    if (layer >= 0 && layer < layerCount()) return true;
    // The key holds caller and layer number, so each method warns once for each bad index, apart
    // from the parameter names.
    WarnOnce(std::string("#layer ") + caller + std::to_string(layer),
             Owner() + ": " + caller + ": no layer " + std::to_string(layer));
    return false;
}

int Animator::GetLayerIndex(const std::string& layerName) const { return layout_ ? layout_->FindLayer(layerName) : -1; }

std::string Animator::GetLayerName(int layer) const {
    return ValidLayer(layer, "GetLayerName") ? layout_->layers[static_cast<size_t>(layer)].name : std::string();
}

float Animator::GetLayerWeight(int layer) const {
    if (!ValidLayer(layer, "GetLayerWeight")) return 0.f;
    return layer == 0 ? 1.f : layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Sync();
    // The first layer's weight cannot be changed, and such a call is ignored without a warning.
    // Other weights are limited to 0..1, so 1.5 becomes 1.
    if (ValidLayer(layer, "SetLayerWeight") && layer > 0)
        layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

ClipPtr Animator::CurrentClip(size_t layer) const {
    // Resolved through the controller at each call, so a swapped clip override takes effect
    // without a rebind. The result may be null, and a controller must be bound.
    return controller_->ResolveClip(layout_->layers[layer].states[static_cast<size_t>(layers_[layer].state)].clip);
}

AnimatorStateInfo Animator::StateInfo(size_t layer) const {
    const AnimatorState& st = layout_->layers[layer].states[static_cast<size_t>(layers_[layer].state)];
    const ClipPtr clip = CurrentClip(layer);
    AnimatorStateInfo info;
    info.name = st.name;
    info.tag = st.tag;
    info.shortNameHash = st.nameHash;
    info.fullPathHash = st.fullPathHash;
    info.tagHash = st.tagHash;
    // Not wrapped for loops: 2.25 means a quarter into the third pass.
    info.normalizedTime = static_cast<float>(layers_[layer].time);
    info.length = clip ? clip->length : 1.f;
    // The length as played at the state's speed, in either direction: 2 s at speed -2 gives 1 s.
    // The animator's overall speed is not included.
    if (st.speed != 0.f) info.length /= std::fabs(st.speed);
    info.speed = st.speed;
    info.loop = clip && clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return ValidLayer(layer, "GetCurrentAnimatorStateInfo") ? StateInfo(static_cast<size_t>(layer)) : AnimatorStateInfo{};
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (!ValidLayer(layer, "GetCurrentAnimatorClipInfo")) return {};
    ClipPtr clip = CurrentClip(static_cast<size_t>(layer));
    if (!clip) return {};
    // States are not blended, so there is at most one clip, at full weight.
    return {AnimatorClipInfo{std::move(clip), 1.f}};
}

bool Animator::IsInTransition(int layer) const {
    // Called just for its warning about a bad layer; the answer is the same either way.
    ValidLayer(layer, "IsInTransition");
    return false; // cross-fades and transitions switch at once
}

const AnimatorTransitionRecord& Animator::LastTransition(int layer) const {
    static const AnimatorTransitionRecord none;
    // The reference points into the layer's data: it changes with the next recorded transition and
    // must not be kept across a rebind. A bad layer gets a shared empty record.
    return ValidLayer(layer, "LastTransition") ? layers_[static_cast<size_t>(layer)].last : none;
}

} // namespace engine
