/*
 * Holds the non-template half of JSON decoding: error reporting with field paths, the lookup of
 * component types, and the number checks behind the codecs. Registration fills two maps, name to
 * type record and type to name, which Add keeps in step. The codecs read numbers through the
 * detail functions, which either return a status or report to the DecodeContext. Errors are
 * collected rather than thrown, so decoding goes on with the next field.
 */
#include "engine/ComponentRegistry.h"

#include "engine/Debug.h"

#include <cmath>
#include <limits>

namespace engine {

// FieldTable::Property compares the size of `errors` before and after decoding to decide whether
// to call its setter, so a failed decode has to be recorded here.
void DecodeContext::Error(const std::string& message) {
    std::string line = where.empty() ? message : where + ": " + message;
    Debug::LogError(line);
    errors.push_back(std::move(line));
}

void DecodeContext::WrongType(const std::string& expected) {
    Error("wrong type for field '" + FieldPath() + "': expected " + expected);
}

std::string DecodeContext::FieldPath() const {
    std::string out;
    for (auto& [part, isIndex] : fieldPath_) {
        if (isIndex) {
            out += "[" + part + "]";
        } else {
            // Only a named part after another part gets a dot: "a", index 0, index 1, "x" gives
            // "a[0][1].x".
            if (!out.empty()) out += ".";
            out += part;
        }
    }
    return out;
}

// Matches the exact dynamic type, so a component of a derived class is not found under its base's
// name. Only an unknown name is an error; an object without the component just gives null.
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, DecodeContext& ctx) {
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!type) {
        ctx.Error("unknown component type '" + typeName + "'");
        return nullptr;
    }
    for (auto& c : go->components()) {
        const Component& component = *c;
        if (!component.IsPendingDestroy() && std::type_index(typeid(component)) == type->type) return c.get();
    }
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType info) {
    auto old = byType_.find(info.type);
    // Drops the former name of a type registered again under a new one. This comes before the next
    // line, which overwrites the string that old->second refers to.
    if (old != byType_.end() && old->second != info.name) byName_.erase(old->second);
    byType_[info.type] = info.name;
    byName_[info.name] = std::move(info);
}

// The pointer stays valid as other types are added, since std::map does not move its nodes.
const ComponentType* ComponentRegistry::Find(const std::string& typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : Find(it->second);
}

std::string ComponentRegistry::TypeNameOf(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? std::string() : it->second;
}

namespace detail {
// Fractions and non-numbers leave `whole` false. Unsigned is tested first because
// is_number_integer is also true for unsigned values, and one above the signed maximum would not
// survive the signed read.
WholeNumber ReadWhole(const Json& j) {
    WholeNumber w;
    if (j.is_number_unsigned()) {
        w.whole = true;
        w.magnitude = j.get<unsigned long long>();
    } else if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        w.whole = true;
        w.negative = v < 0;
        // -(v + 1) + 1 stays within range for the most negative value too.
        w.magnitude = w.negative ? static_cast<unsigned long long>(-(v + 1)) + 1 : static_cast<unsigned long long>(v);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // Below 2^64 in magnitude, so the conversion is defined; a larger one fits no integer.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 0x1p64) {
            w.whole = true;
            w.negative = d < 0;
            w.magnitude = static_cast<unsigned long long>(std::fabs(d));
        } else if (std::isfinite(d) && d == std::trunc(d)) {
            // Still counts as whole, so DecodeWhole can report 1e30 as out of range instead of as
            // a wrong type.
            w.whole = true;
            w.negative = d < 0;
            w.beyond64 = true;
        }
    }
    return w;
}

// `out` needs room for maxCount floats. Places past the array's end keep the caller's values,
// which is how a three-number Color gets its alpha of 1. After kOutOfRange, `out` may be partly
// written.
FloatsRead ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return FloatsRead::kNotNumbers;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return FloatsRead::kNotNumbers;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        const double d = j[i].get<double>();
        // Checked before the cast, as converting a double outside float's range is undefined.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return FloatsRead::kOutOfRange;
        out[i] = static_cast<float>(d);
    }
    return FloatsRead::kOk;
}

// `out` is untouched on failure. `limit` is the target type's maximum and also picks the width in
// the message: float's own maximum gives 32, double's gives 64.
bool FiniteNumber(const Json& j, double limit, double& out, DecodeContext& ctx) {
    if (!j.is_number()) {
        ctx.WrongType("number");
        return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        ctx.Error("field '" + ctx.FieldPath() + "': " + j.dump() + " is out of range for a " +
                  (limit > std::numeric_limits<float>::max() ? "64" : "32") + "-bit number");
        return false;
    }
    out = d;
    return true;
}

// For failed reads only: kOk would be reported as a wrong type.
void ReportFloats(FloatsRead result, const std::string& expected, DecodeContext& ctx) {
    if (result == FloatsRead::kOutOfRange)
        ctx.Error("field '" + ctx.FieldPath() + "': a number is out of range for a 32-bit number");
    else
        ctx.WrongType(expected);
}
} // namespace detail

} // namespace engine
