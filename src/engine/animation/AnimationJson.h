#pragma once
// Small readers shared by the clip and controller loaders: every problem is reported
// through the DecodeContext with the file and the dotted field path.
#include <initializer_list>
#include <string>

#include "engine/ComponentRegistry.h"

namespace engine::animjson {

inline bool IsKnown(const std::string& key, std::initializer_list<const char*> known) {
    for (const char* k : known)
        if (key == k) return true;
    return false;
}

// False (reported) when `j` is not an object; unknown keys are reported and ignored.
inline bool CheckObject(const Json& j, std::initializer_list<const char*> known, DecodeContext& ctx) {
    if (!j.is_object()) {
        ctx.WrongType("object");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!IsKnown(it.key(), known)) {
            const std::string prefix = ctx.FieldPath();
            ctx.Error("unknown field '" + (prefix.empty() ? "" : prefix + ".") + it.key() + "'");
        }
    return true;
}

// Reads j[key] into `out` when present. False when absent or malformed (`out` unchanged then).
template <class T>
bool Read(const Json& j, const char* key, T& out, DecodeContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    DecodeContext::FieldGuard guard(ctx, key);
    T value = out;
    const size_t before = ctx.errors.size();
    DecodeValue(*it, value, ctx);
    if (ctx.errors.size() != before) return false;
    out = value;
    return true;
}

// Like Read, but a missing key is an error too.
template <class T>
bool Require(const Json& j, const char* key, T& out, DecodeContext& ctx) {
    if (!j.contains(key)) {
        const std::string prefix = ctx.FieldPath();
        ctx.Error("missing field '" + (prefix.empty() ? "" : prefix + ".") + key + "'");
        return false;
    }
    return Read(j, key, out, ctx);
}

} // namespace engine::animjson
