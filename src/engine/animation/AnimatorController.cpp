/*
 * Builds animator controllers from JSON assets, answers the name lookups on them and swaps clips
 * for override controllers. LoadAnimatorController gets the JSON from Resources and reuses a
 * cached controller while that same JSON object is alive; otherwise FromJson fills a new
 * controller through ControllerLoader. The loader works in a fixed order, parameters, clips,
 * states, then transitions, because each step turns names into what earlier steps stored. Problems
 * are reported to the DecodeContext and usually cost only the part they occur in; a controller
 * left without layers becomes null.
 */
#include "engine/animation/AnimatorController.h"

#include <cstdint>

#include "engine/Resources.h"
#include "engine/animation/AnimationJson.h"

namespace engine {

int AnimatorStringToHash(const std::string& text) {
    // FNV-1a: stable across runs and platforms, so hashes may be stored in data.
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned char matters: where char is signed, a byte above 127 would
    // sign-extend and flip the upper 24 bits of h, so non-ASCII names would hash differently
    // between platforms.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    // Hashes with the top bit set come out negative: "a" hashes to 0xE40C292C, which is returned
    // as -468965076. Negative values are therefore ordinary hashes, not errors.
    return static_cast<int>(h);
}

// Linear and case-sensitive. Transitions store the returned index, so states must not be reordered
// or removed once a layer is loaded.
int AnimatorControllerLayer::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(const std::string& layerName) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

// Conditions keep this index rather than the name, so the parameter list must keep its order after
// loading.
int AnimatorController::FindParameter(const std::string& paramName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return static_cast<int>(i);
    return -1;
}

// Null erases instead of being stored, since ResolveClip would hand a stored null back as the clip
// to play. Erasing a name that has no override does nothing.
void AnimatorOverrideController::SetOverride(const std::string& originalClipName, ClipPtr clip) {
    if (clip) overrides_[originalClipName] = std::move(clip);
    else overrides_.erase(originalClipName);
}

ClipPtr AnimatorOverrideController::GetOverride(const std::string& originalClipName) const {
    auto it = overrides_.find(originalClipName);
    return it == overrides_.end() ? nullptr : it->second;
}

// The key is the clip's own name, not the state's, and the lookup happens once. With "Idle" mapped
// to a clip named "Walk" and "Walk" mapped to "Run", a state using "Idle" gets "Walk", not "Run".
ClipPtr AnimatorOverrideController::ResolveClip(const ClipPtr& clip) const {
    if (!clip || overrides_.empty()) return clip;
    auto it = overrides_.find(clip->name);
    return it == overrides_.end() ? clip : it->second;
}

// ---------------------------------------------------------------- loading

namespace {

using namespace animjson;

// Joins the context's current path and an optional key for error texts: path "a" with key "b"
// gives "field 'a.b'", and an empty path leaves just the key.
std::string Field(DecodeContext& ctx, const std::string& key = "") {
    const std::string path = ctx.FieldPath();
    if (key.empty()) return "field '" + path + "'";
    return "field '" + (path.empty() ? key : path + "." + key) + "'";
}

// Calls fn(item, ctx) for each element of the array j[key], with the element's path set.
template <class Fn>
void ForEachItem(const Json& j, const char* key, DecodeContext& ctx, Fn fn) {
    // A missing key counts as an empty list without any report, so callers that need the array
    // must check for that themselves.
    auto it = j.find(key);
    if (it == j.end()) return;
    DecodeContext::FieldGuard guard(ctx, key);
    if (!it->is_array()) {
        ctx.WrongType("array");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        DecodeContext::FieldGuard item(ctx, std::to_string(i), true);
        // The index counts every JSON element, including ones the callback rejects, which lets a
        // second pass over the same array line up with the first.
        fn((*it)[i], i);
    }
}

// Use a new instance for each Load: stateIndex_ only grows, so a second Load would read the rows
// of the first. The controller and context are held by reference and must outlive the loader.
class ControllerLoader {
public:
    ControllerLoader(AnimatorController& c, DecodeContext& ctx) : c_(c), ctx_(ctx) {}

    void Load(const Json& j) {
        if (!CheckObject(j, {"name", "parameters", "clips", "layers"}, ctx_)) return;
        Read(j, "name", c_.name, ctx_);
        // Parameters must be in place before any transition is read, because ReadCondition
        // resolves them by name; likewise the clip list must precede the states that refer to it.
        ForEachItem(j, "parameters", ctx_, [&](const Json& p, size_t) { ReadParameter(p); });
        ForEachItem(j, "clips", ctx_, [&](const Json& cj, size_t) {
            auto clip = AnimationClip::FromJson(cj, ctx_);
            if (!clip) return;
            if (clips_.count(clip->name)) ctx_.Error(Field(ctx_) + ": a second clip named '" + clip->name + "'");
            else clips_[clip->name] = clip;
        });
        if (!j.contains("layers")) {
            ctx_.Error("missing field 'layers'");
            return;
        }
        // States first: transitions may point at states listed after them.
        ForEachItem(j, "layers", ctx_, [&](const Json& l, size_t) { ReadLayerStates(l); });
        // Counts kept layers, while i counts JSON layers. If the second of three layers was
        // dropped, i = 0 goes to layers[0], i = 1 is skipped and i = 2 goes to layers[1].
        size_t layer = 0;
        ForEachItem(j, "layers", ctx_, [&](const Json& l, size_t i) {
            if (!stateIndex_[i].empty()) ReadLayerTransitions(l, c_.layers[layer++], stateIndex_[i]);
        });
        // Also reached when "layers" is present but empty, not an array, or had all its entries
        // rejected.
        if (c_.layers.empty()) ctx_.Error("field 'layers': a controller needs at least one layer");
    }

private:
    void ReadParameter(const Json& j) {
        if (!CheckObject(j, {"name", "type", "default"}, ctx_)) return;
        AnimatorParameter p;
        std::string type;
        if (!Require(j, "name", p.name, ctx_) || !Require(j, "type", type, ctx_)) return;
        if (type == "Float") p.type = AnimatorParameterType::Float;
        else if (type == "Int") p.type = AnimatorParameterType::Int;
        else if (type == "Bool") p.type = AnimatorParameterType::Bool;
        else if (type == "Trigger") p.type = AnimatorParameterType::Trigger;
        else {
            ctx_.Error(Field(ctx_, "type") + ": unknown parameter type '" + type + "' (Float, Int, Bool or Trigger)");
            return;
        }
        if (c_.FindParameter(p.name) >= 0) {
            ctx_.Error(Field(ctx_, "name") + ": a second parameter named '" + p.name + "'");
            return;
        }
        switch (p.type) {
        case AnimatorParameterType::Float: Read(j, "default", p.defaultFloat, ctx_); break;
        case AnimatorParameterType::Int: Read(j, "default", p.defaultInt, ctx_); break;
        case AnimatorParameterType::Bool: Read(j, "default", p.defaultBool, ctx_); break;
        case AnimatorParameterType::Trigger:
            // Only the default is refused; the trigger itself is still added below.
            if (j.contains("default")) ctx_.Error(Field(ctx_, "default") + ": a trigger has no default");
            break;
        }
        c_.parameters.push_back(std::move(p));
    }

    // Accepts an inline clip object or a name, looking the name up in the file's clips before the
    // assets. On null the state is still kept, as an empty state, so transitions to it go on
    // resolving.
    ClipPtr ReadClipRef(const Json& j) {
        DecodeContext::FieldGuard guard(ctx_, "clip");
        if (j.is_object()) {
            auto clip = AnimationClip::FromJson(j, ctx_);
            // An inline clip can be used by name from states read after it. If its name is already
            // taken, the earlier clip keeps the name, but this state still plays its own inline
            // clip.
            if (clip && !clips_.count(clip->name)) clips_[clip->name] = clip;
            return clip;
        }
        if (!j.is_string()) {
            ctx_.WrongType("clip name or clip object");
            return nullptr;
        }
        const std::string name = j.get<std::string>();
        if (auto it = clips_.find(name); it != clips_.end()) return it->second;
        // Checking for the asset first lets a miss be reported with the path of the field that
        // named it.
        if (Resources::FindAssetPath("animation/clips/" + name).empty()) {
            ctx_.Error(Field(ctx_) + ": no clip '" + name + "' in the file's clips or under animation/clips");
            return nullptr;
        }
        return LoadAnimationClip(name);
    }

    void ReadLayerStates(const Json& j) {
        // The row is added before any check can return, so row i belongs to JSON layer i even when
        // that layer is rejected.
        stateIndex_.emplace_back();
        if (!CheckObject(j, {"name", "weight", "defaultState", "behaviours", "states", "anyState"}, ctx_)) return;
        AnimatorControllerLayer layer;
        if (!Require(j, "name", layer.name, ctx_)) return;
        if (c_.FindLayer(layer.name) >= 0) {
            ctx_.Error(Field(ctx_, "name") + ": a second layer named '" + layer.name + "'");
            return;
        }
        Read(j, "weight", layer.defaultWeight, ctx_);
        Read(j, "behaviours", layer.behaviours, ctx_);
        std::vector<int> indices; // JSON state -> kept state, -1 when left out
        ForEachItem(j, "states", ctx_, [&](const Json& sj, size_t) {
            // Pushed before the checks for the same reason: three states with a bad second one
            // give {0, -1, 1}.
            indices.push_back(-1);
            if (!CheckObject(sj, {"name", "clip", "speed", "tag", "behaviours", "transitions"}, ctx_)) return;
            AnimatorState s;
            if (!Require(sj, "name", s.name, ctx_)) return;
            if (layer.FindState(s.name) >= 0) {
                ctx_.Error(Field(ctx_, "name") + ": a second state named '" + s.name + "'");
                return;
            }
            if (auto it = sj.find("clip"); it != sj.end()) s.clip = ReadClipRef(*it);
            Read(sj, "speed", s.speed, ctx_);
            Read(sj, "tag", s.tag, ctx_);
            Read(sj, "behaviours", s.behaviours, ctx_);
            s.nameHash = AnimatorStringToHash(s.name);
            // State "Idle" in layer "Base" gets the hash of "Base.Idle", so equal state names in
            // different layers stay distinguishable.
            s.fullPathHash = AnimatorStringToHash(layer.name + "." + s.name);
            s.tagHash = AnimatorStringToHash(s.tag);
            indices.back() = static_cast<int>(layer.states.size());
            layer.states.push_back(std::move(s));
        });
        // Returning here leaves the layer's row in stateIndex_ empty, which makes the transition
        // pass skip it.
        if (layer.states.empty()) {
            ctx_.Error(Field(ctx_, "states") + ": a layer needs at least one state");
            return;
        }
        std::string defaultState;
        if (Read(j, "defaultState", defaultState, ctx_)) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) {
                ctx_.Error(Field(ctx_, "defaultState") + ": no state named '" + defaultState + "'");
                // Replaces the -1 of the failed lookup with a valid index; state 0 exists because
                // layers without states returned above.
                layer.defaultState = 0;
            }
        }
        // The layer and its non-empty row must be stored together: Load advances through the kept
        // layers by counting non-empty rows.
        c_.layers.push_back(std::move(layer));
        stateIndex_.back() = std::move(indices);
    }

    void ReadLayerTransitions(const Json& j, AnimatorControllerLayer& layer, const std::vector<int>& indices) {
        ForEachItem(j, "states", ctx_, [&](const Json& sj, size_t i) {
            // In range because the first pass pushed one entry for each element of this same
            // array.
            const int s = indices[i];
            if (s < 0) return; // left out above, already reported
            ForEachItem(sj, "transitions", ctx_, [&](const Json& tj, size_t) {
                AnimatorTransition t;
                if (ReadTransition(tj, layer, t, false)) layer.states[static_cast<size_t>(s)].transitions.push_back(std::move(t));
            });
        });
        ForEachItem(j, "anyState", ctx_, [&](const Json& tj, size_t) {
            AnimatorTransition t;
            if (ReadTransition(tj, layer, t, true)) layer.anyStateTransitions.push_back(std::move(t));
        });
    }

    bool ReadTransition(const Json& j, const AnimatorControllerLayer& layer, AnimatorTransition& t, bool anyState) {
        if (anyState) {
            if (!CheckObject(j, {"to", "conditions", "exitTime", "duration", "fixedDuration", "canTransitionToSelf"}, ctx_))
                return false;
            Read(j, "canTransitionToSelf", t.canTransitionToSelf, ctx_);
        } else if (!CheckObject(j, {"to", "conditions", "exitTime", "duration", "fixedDuration"}, ctx_)) {
            return false;
        }
        std::string to;
        if (!Require(j, "to", to, ctx_)) return false;
        // The search covers this layer only, so a transition cannot lead into another layer.
        t.destination = layer.FindState(to);
        if (t.destination < 0) {
            ctx_.Error(Field(ctx_, "to") + ": no state named '" + to + "' in layer '" + layer.name + "'");
            return false;
        }
        // Whether the field was read decides hasExitTime: "exitTime": 0.75 sets both members,
        // while leaving it out makes the transition depend on its conditions alone.
        t.hasExitTime = Read(j, "exitTime", t.exitTime, ctx_);
        Read(j, "duration", t.duration, ctx_);
        Read(j, "fixedDuration", t.fixedDuration, ctx_);
        // Collected in a flag so that the loop continues and reports every bad condition, not just
        // the first.
        bool ok = true;
        ForEachItem(j, "conditions", ctx_, [&](const Json& cj, size_t) {
            AnimatorCondition cond;
            if (ReadCondition(cj, cond)) t.conditions.push_back(cond);
            else ok = false;
        });
        if (!ok) return false; // a transition missing a condition would fire too eagerly
        // An empty condition list holds trivially, so without an exit time the transition would
        // have nothing to wait for.
        if (t.conditions.empty() && !t.hasExitTime) {
            ctx_.Error(Field(ctx_) + ": a transition needs conditions or an exit time");
            return false;
        }
        return true;
    }

    // The parameter's type decides which operator is accepted and which member of cond is filled,
    // so the parameter has to be resolved first.
    bool ReadCondition(const Json& j, AnimatorCondition& cond) {
        if (!CheckObject(j, {"parameter", "equals", "greater", "less"}, ctx_)) return false;
        std::string name;
        if (!Require(j, "parameter", name, ctx_)) return false;
        cond.parameter = c_.FindParameter(name);
        if (cond.parameter < 0) {
            ctx_.Error(Field(ctx_, "parameter") + ": no parameter named '" + name + "'");
            return false;
        }
        // Counting catches both a missing operator and a surplus one. A float range needs two
        // conditions, such as greater 0.1 and less 0.5, since one holding both counts 2 and is
        // rejected.
        const int ops = int(j.contains("equals")) + int(j.contains("greater")) + int(j.contains("less"));
        const auto type = c_.parameters[static_cast<size_t>(cond.parameter)].type;
        auto wrongOp = [&](const char* wanted) {
            ctx_.Error(Field(ctx_) + ": a condition on '" + name + "' takes " + wanted);
            return false;
        };
        switch (type) {
        case AnimatorParameterType::Trigger:
            if (ops != 0) return wrongOp("no operator (a trigger)");
            cond.mode = AnimatorCondition::Mode::TriggerSet;
            return true;
        case AnimatorParameterType::Bool:
            if (ops != 1 || !j.contains("equals")) return wrongOp("'equals': true or false");
            cond.mode = AnimatorCondition::Mode::BoolEquals;
            return Read(j, "equals", cond.boolValue, ctx_);
        case AnimatorParameterType::Int:
            if (ops != 1 || !j.contains("equals")) return wrongOp("'equals' with an integer");
            cond.mode = AnimatorCondition::Mode::IntEquals;
            return Read(j, "equals", cond.intValue, ctx_);
        case AnimatorParameterType::Float:
            if (ops != 1 || j.contains("equals")) return wrongOp("one of 'greater' or 'less'");
            // Exactly one operator is present and it is not "equals", so the absence of "greater"
            // means "less".
            cond.mode = j.contains("greater") ? AnimatorCondition::Mode::FloatGreater : AnimatorCondition::Mode::FloatLess;
            return Read(j, j.contains("greater") ? "greater" : "less", cond.threshold, ctx_);
        }
        return false;
    }

    AnimatorController& c_;
    DecodeContext& ctx_;
    std::map<std::string, ClipPtr> clips_;
    // Per JSON layer, its JSON states' indices among the kept states; empty when the layer was left out.
    std::vector<std::vector<int>> stateIndex_;
};

} // namespace

// The controller has to be owned by a shared_ptr from the start, as layout() calls
// shared_from_this. A non-null result does not mean an error-free file: parts may have been
// reported and left out.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, DecodeContext& ctx) {
    auto controller = std::make_shared<AnimatorController>();
    ControllerLoader(*controller, ctx).Load(j);
    return controller->layers.empty() ? nullptr : controller;
}

namespace {
// The source is held weakly so that this cache does not itself keep the JSON alive, which would
// stop the expiry that signals a rebuild.
struct CachedController {
    std::weak_ptr<const Json> source; // expires when Resources drops its copy
    std::shared_ptr<AnimatorController> controller;
};
std::map<std::string, CachedController>& ControllerCache() {
    static std::map<std::string, CachedController> cache;
    return cache;
}
} // namespace

// Callers with the same name share one controller, so changing it would affect every animator
// playing it. After a rebuild, holders of the earlier controller keep that object until they load
// again.
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& name) {
    const std::string asset = "animation/" + name;
    auto json = Resources::LoadJson(asset);
    if (!json) return nullptr;
    auto& cached = ControllerCache()[name];
    // An expired source locks to null and cannot equal the non-null json, so a new document at a
    // reused address is not mistaken for the old one. A failed build leaves a null controller and
    // is tried again on the next call.
    if (cached.controller && cached.source.lock() == json) return cached.controller;
    DecodeContext ctx;
    ctx.where = Resources::FindAssetPath(asset);
    cached.controller = AnimatorController::FromJson(*json, ctx);
    cached.source = json;
    // Falls back to the asset name when the file gives none; a name from the file is kept.
    if (cached.controller && cached.controller->name.empty()) cached.controller->name = name;
    return cached.controller;
}

} // namespace engine
