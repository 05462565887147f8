/*
 * Turns clip JSON into AnimationClip objects and caches them by name. LoadAnimationClip gets the
 * document from Resources and parses it again only when it is not the one the cached clip came
 * from. FromJson reads the fields, with ReadEvent decoding each event, and reports problems to the
 * DecodeContext. A bad event is dropped and a length that is not positive is replaced, so such
 * errors still yield a clip; a failed check of the top-level object yields null.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <map>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/animation/AnimationJson.h"

namespace engine {

MethodArgs AnimationEvent::Args() const {
    switch (arg) {
    case Arg::String: return {stringParameter};
    case Arg::Int: return {intParameter};
    case Arg::Float: return {floatParameter};
    case Arg::None: break;
    }
    return {};
}

namespace {

bool ReadEvent(const Json& j, AnimationEvent& ev, DecodeContext& ctx) {
    using namespace animjson;
    if (!CheckObject(j, {"time", "function", "string", "int", "float"}, ctx)) return false;
    bool ok = Require(j, "time", ev.time, ctx);
    if (ok && (ev.time < 0.f || ev.time > 1.f)) {
        ctx.Error("field '" + ctx.FieldPath() + ".time': must lie in 0..1 (normalised clip time)");
        ok = false;
    }
    // Require stands before `&& ok` so that it runs, and can report, even after a bad time.
    ok = Require(j, "function", ev.functionName, ctx) && ok;
    if (ok && ev.functionName.empty()) {
        ctx.Error("field '" + ctx.FieldPath() + ".function': must name a method");
        ok = false;
    }
    // Counted before reading, so an event with two arguments is refused rather than silently
    // taking the first.
    const int argCount = int(j.contains("string")) + int(j.contains("int")) + int(j.contains("float"));
    if (argCount > 1) {
        ctx.Error("field '" + ctx.FieldPath() + "': an event passes at most one of 'string', 'int', 'float'");
        return false;
    }
    if (Read(j, "string", ev.stringParameter, ctx)) ev.arg = AnimationEvent::Arg::String;
    else if (Read(j, "int", ev.intParameter, ctx)) ev.arg = AnimationEvent::Arg::Int;
    else if (Read(j, "float", ev.floatParameter, ctx)) ev.arg = AnimationEvent::Arg::Float;
    else if (argCount == 1) ok = false; // malformed argument, already reported
    return ok;
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, DecodeContext& ctx, const std::string& fallbackName) {
    using namespace animjson;
    if (!CheckObject(j, {"name", "length", "loop", "events", "velocity", "yawRate"}, ctx)) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = fallbackName;
    // With a fallback name the field is optional, but a name in the file replaces the fallback.
    if (fallbackName.empty()) Require(j, "name", clip->name, ctx);
    else Read(j, "name", clip->name, ctx);
    // Written as a negation so that NaN is refused too. The clip is still returned, so 1 second
    // stands in to keep its length positive.
    if (Require(j, "length", clip->length, ctx) && !(clip->length > 0.f)) {
        DecodeContext::FieldGuard guard(ctx, "length");
        ctx.Error("field '" + ctx.FieldPath() + "': must be above 0 seconds");
        clip->length = 1.f;
    }
    Read(j, "loop", clip->loop, ctx);
    Read(j, "velocity", clip->rootVelocity, ctx);
    Read(j, "yawRate", clip->rootYawRate, ctx);
    if (auto it = j.find("events"); it != j.end()) {
        DecodeContext::FieldGuard guard(ctx, "events");
        if (!it->is_array()) {
            ctx.WrongType("array");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                DecodeContext::FieldGuard item(ctx, std::to_string(i), true);
                AnimationEvent ev;
                if (ReadEvent((*it)[i], ev, ctx)) clip->events.push_back(std::move(ev));
            }
        }
    }
    // Firing walks events in time order; equal times keep their file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

namespace {
struct CachedClip {
    std::weak_ptr<const Json> source; // expires when Resources drops its copy
    ClipPtr clip;
};
std::map<std::string, CachedClip>& ClipCache() {
    static std::map<std::string, CachedClip> cache;
    return cache;
}
} // namespace

ClipPtr LoadAnimationClip(const std::string& name) {
    const std::string asset = "animation/clips/" + name;
    auto json = Resources::LoadJson(asset);
    if (!json) return nullptr;
    auto& cached = ClipCache()[name];
    // An expired source locks to null and cannot equal the document just loaded, so a stale clip
    // is not returned. A failed parse leaves clip null, and the next call tries again.
    if (cached.clip && cached.source.lock() == json) return cached.clip;
    DecodeContext ctx;
    ctx.where = Resources::FindAssetPath(asset);
    cached.clip = AnimationClip::FromJson(*json, ctx, name);
    cached.source = json;
    return cached.clip;
}

} // namespace engine
