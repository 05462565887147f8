#pragma once
// Component types by the game's type names: a factory and a field table (JSON key ->
// member), so scene files, templates and designer assets can build objects by field name.
//
//   ComponentRegistry::Get().Register<kv_Mover>("kv_Mover")
//       .Field("speed", &kv_Mover::speed)
//       .Field("target", &kv_Mover::target);          // Ref<GameObject>: {"ref": "Path/To/Object"}
//   ComponentRegistry::Get().RegisterStruct<StanceRecord>("StanceRecord")
//       .Field("damage", &StanceRecord::damage);      // nested records, designer assets
//   ComponentRegistry::Get().RegisterEnum<Mode>({{"Idle", Mode::Idle}, {"Run", Mode::Run}});
//
// Registration is an explicit call (Register<Folder>Types()); static initialisers are
// dropped by the static-library linker. Registering again is harmless: a field of the
// same name replaces the earlier one.
//
// Field codecs: bool, integers, float, double, std::string, enums (integer, or a name when
// a name table is registered), glm::vec2/3/4 ([x, y(, z(, w))]), glm::quat (Euler degrees
// [x, y, z]), Color ([r, g, b(, a)]), nlohmann::json (kept as is), std::vector<T> and
// std::map<std::string, T> of any codec, registered plain structs (a JSON object), and
// references Ref<GameObject> / Ref<SomeComponent> written {"ref": "Path", "component": "Type"}
// ("component" optional), resolved after every object of the scene or template exists.
// A field that fails to decode keeps its default; the error names file, object and field.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

using Json = nlohmann::json;

struct RefScope; // the loader's name space for reference paths

// Collects errors and deferred reference fix-ups while JSON is decoded.
class DecodeContext {
public:
    // Prefix of every message, e.g. "Level.json: object 'Door': component 'kv_Door'".
    std::string where;
    std::vector<std::string> errors;
    // Assets have no scene to resolve references in.
    bool allowRefs = false;

    // Records (and logs) "<where>: <message>".
    void Error(const std::string& message);
    // "<where>: wrong type for field '<path>': expected <what>"
    void WrongType(const std::string& expected);

    // Dotted path of the field being decoded ("stats.hp", "waves[2].count").
    std::string FieldPath() const;
    struct FieldGuard {
        DecodeContext& ctx;
        FieldGuard(DecodeContext& c, std::string part, bool isIndex = false) : ctx(c) {
            ctx.fieldPath_.push_back({std::move(part), isIndex});
        }
        ~FieldGuard() { ctx.fieldPath_.pop_back(); }
        FieldGuard(const FieldGuard&) = delete;
        FieldGuard& operator=(const FieldGuard&) = delete;
    };

    struct PendingRef {
        std::string where;
        std::string field;
        std::string path;
        std::string componentType; // empty: the first component of the field's type
        std::shared_ptr<RefScope> scope;
        // Stores the target; false when the object lacks the wanted component.
        std::function<bool(GameObject*)> assign;
    };
    std::vector<PendingRef> refs;
    std::shared_ptr<RefScope> scope; // set by the loader for the object being built

private:
    std::vector<std::pair<std::string, bool>> fieldPath_;
};

// First component of `go` registered under `typeName`, or null (with an error when the
// type name is unknown).
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, DecodeContext& ctx);

template <class T>
void DecodeValue(const Json& j, T& out, DecodeContext& ctx);
template <class T>
class FieldTable;
// The one field table of T.
template <class T>
FieldTable<T>& FieldsOf() {
    static FieldTable<T> table;
    return table;
}

// Name table of an enum; when present, JSON may give the value by name.
template <class E>
std::vector<std::pair<std::string, E>>& EnumNames() {
    static std::vector<std::pair<std::string, E>> names;
    return names;
}

// Field table of a component or plain struct type.
template <class T>
class FieldTable {
public:
    using Setter = std::function<void(T&, const Json&, DecodeContext&)>;

    template <class M, class C>
    FieldTable& Field(const std::string& key, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "member of another type");
        return Custom(key, [member](T& obj, const Json& j, DecodeContext& ctx) { DecodeValue(j, obj.*member, ctx); });
    }
    // Decodes a V and hands it to a setter (for state that must be applied, not just stored).
    template <class V, class F>
    FieldTable& Property(const std::string& key, F set) {
        return Custom(key, [set](T& obj, const Json& j, DecodeContext& ctx) {
            V value{};
            const size_t before = ctx.errors.size();
            DecodeValue(j, value, ctx);
            if (ctx.errors.size() == before) set(obj, value);
        });
    }
    FieldTable& Custom(const std::string& key, Setter setter) {
        for (auto& f : fields_)
            if (f.first == key) {
                f.second = std::move(setter);
                return *this;
            }
        fields_.emplace_back(key, std::move(setter));
        return *this;
    }
    // Also accepts the fields of base class B (looked up when decoding, so B may register later).
    template <class B>
    FieldTable& Base() {
        static_assert(std::is_base_of_v<B, T>);
        bases_.push_back([](T& obj, const std::string& key, const Json& j, DecodeContext& ctx) {
            return FieldsOf<B>().TryApply(static_cast<B&>(obj), key, j, ctx);
        });
        return *this;
    }

    bool TryApply(T& obj, const std::string& key, const Json& j, DecodeContext& ctx) const {
        for (auto& f : fields_)
            if (f.first == key) {
                DecodeContext::FieldGuard guard(ctx, key);
                f.second(obj, j, ctx);
                return true;
            }
        for (auto& b : bases_)
            if (b(obj, key, j, ctx)) return true;
        return false;
    }
    // Applies every key of a JSON object; keys in `skip` belong to the caller.
    void Apply(T& obj, const Json& j, DecodeContext& ctx, const std::vector<std::string>& skip = {}) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool skipped = false;
            for (auto& s : skip) skipped = skipped || s == it.key();
            if (skipped) continue;
            if (!TryApply(obj, it.key(), it.value(), ctx)) {
                const std::string prefix = ctx.FieldPath();
                ctx.Error("unknown field '" + (prefix.empty() ? "" : prefix + ".") + it.key() + "'");
            }
        }
    }

    bool registered = false;
    std::string typeName;

private:
    std::vector<std::pair<std::string, Setter>> fields_;
    std::vector<std::function<bool(T&, const std::string&, const Json&, DecodeContext&)>> bases_;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create; // null for abstract bases
    std::function<void(Component&, const Json&, DecodeContext&, const std::vector<std::string>&)> apply;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class T>
    FieldTable<T>& Register(const std::string& typeName) {
        static_assert(std::is_base_of_v<Component, T>, "Register is for components; use RegisterStruct");
        ComponentType info;
        info.name = typeName;
        info.type = std::type_index(typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] {
                auto c = std::make_unique<T>();
                c->SetPhysicsMessages(Component::PhysicsMessagesOf<T>());
                c->SetFrameCalls(Component::FrameCallsOf<T>());
                return std::unique_ptr<Component>(std::move(c));
            };
        info.apply = [](Component& c, const Json& j, DecodeContext& ctx, const std::vector<std::string>& skip) {
            FieldsOf<T>().Apply(static_cast<T&>(c), j, ctx, skip);
        };
        Add(std::move(info));
        auto& table = FieldsOf<T>();
        table.registered = true;
        table.typeName = typeName;
        return table;
    }
    // Plain structs: nested designer records and asset types (Resources::Load<T>).
    template <class T>
    FieldTable<T>& RegisterStruct(const std::string& typeName) {
        auto& table = FieldsOf<T>();
        table.registered = true;
        table.typeName = typeName;
        return table;
    }
    template <class E>
    void RegisterEnum(std::vector<std::pair<std::string, E>> names) {
        static_assert(std::is_enum_v<E>);
        EnumNames<E>() = std::move(names);
    }

    const ComponentType* Find(const std::string& typeName) const;
    const ComponentType* Find(std::type_index type) const;
    // The registered name of a component's dynamic type, or "" when unregistered.
    std::string TypeNameOf(const Component& c) const;

private:
    void Add(ComponentType info);
    std::map<std::string, ComponentType> byName_;
    std::map<std::type_index, std::string> byType_;
};

// ---------------------------------------------------------------- codecs

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class U, class C, class A>
struct IsStringMap<std::map<std::string, U, C, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};
template <class T>
struct IsGlmVec : std::false_type {};
template <glm::length_t L, glm::qualifier Q>
struct IsGlmVec<glm::vec<L, float, Q>> : std::true_type {};

// A JSON number that is a whole number (3 and 3.0, not 3.5), sign and magnitude apart so
// that every 64-bit value, signed or not, is held exactly.
struct WholeNumber {
    bool whole = false;
    bool negative = false;
    bool beyond64 = false; // too large for any 64-bit integer
    unsigned long long magnitude = 0;
};
WholeNumber ReadWhole(const Json& j);

// The whole number as a T; false when it does not fit T.
template <class T>
bool FitWhole(const WholeNumber& w, T& out) {
    static_assert(std::is_integral_v<T>);
    using Limits = std::numeric_limits<T>;
    if (w.beyond64) return false;
    if (w.negative) {
        if constexpr (std::is_unsigned_v<T>) {
            return false;
        } else {
            // |min| as an unsigned value, without overflowing the signed type.
            const unsigned long long limit = static_cast<unsigned long long>(-(Limits::min() + 1)) + 1;
            if (w.magnitude > limit) return false;
            out = w.magnitude == limit ? Limits::min() : static_cast<T>(-static_cast<long long>(w.magnitude));
            return true;
        }
    }
    if (w.magnitude > static_cast<unsigned long long>(Limits::max())) return false;
    out = static_cast<T>(w.magnitude);
    return true;
}

// Decodes a whole number into an integer of type T, or reports the field: not a whole
// number, or out of T's range (the range in the message).
template <class T>
bool DecodeWhole(const Json& j, T& out, DecodeContext& ctx, const char* expected) {
    const WholeNumber w = ReadWhole(j);
    if (!w.whole || (std::is_unsigned_v<T> && w.negative)) {
        ctx.WrongType(expected);
        return false;
    }
    if (!FitWhole(w, out)) {
        using Limits = std::numeric_limits<T>;
        ctx.Error("field '" + ctx.FieldPath() + "': " + j.dump() + " is out of range (" +
                  std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()) + ")");
        return false;
    }
    return true;
}

// Reads minCount..maxCount numbers into `out`; kNotNumbers for another shape, kOutOfRange
// for a number a float cannot hold.
enum class FloatsRead { kOk, kNotNumbers, kOutOfRange };
FloatsRead ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount);
// A number within the range of T (float or double); false, reported, otherwise.
bool FiniteNumber(const Json& j, double limit, double& out, DecodeContext& ctx);
void ReportFloats(FloatsRead result, const std::string& expected, DecodeContext& ctx);

template <class U>
void DecodeRef(const Json& j, Ref<U>& out, DecodeContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() ||
        (j.contains("component") && !j["component"].is_string())) {
        ctx.WrongType("{\"ref\": \"Path/To/Object\"}");
        return;
    }
    if (!ctx.allowRefs) {
        ctx.Error("field '" + ctx.FieldPath() + "': references are not allowed here");
        return;
    }
    DecodeContext::PendingRef pending;
    pending.where = ctx.where;
    pending.field = ctx.FieldPath();
    pending.path = j["ref"].get<std::string>();
    if (j.contains("component")) pending.componentType = j["component"].get<std::string>();
    pending.scope = ctx.scope;
    Ref<U>* target = &out;
    if constexpr (std::is_same_v<U, GameObject>) {
        pending.assign = [target](GameObject* go) {
            *target = Ref<GameObject>(go);
            return true;
        };
    } else {
        static_assert(std::is_base_of_v<Component, U>, "Ref fields hold objects or components");
        const std::string typeName = pending.componentType;
        pending.assign = [target, typeName](GameObject* go) {
            U* found = nullptr;
            if (typeName.empty()) {
                found = go->GetComponent<U>();
            } else {
                DecodeContext quiet;
                found = dynamic_cast<U*>(FindComponentByTypeName(go, typeName, quiet));
            }
            *target = Ref<U>(found);
            return found != nullptr;
        };
    }
    ctx.refs.push_back(std::move(pending));
}
} // namespace detail

template <class T>
void DecodeValue(const Json& j, T& out, DecodeContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return ctx.WrongType("boolean");
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<T>())
                if (name == j.get<std::string>()) {
                    out = value;
                    return;
                }
            ctx.Error("unknown value '" + j.get<std::string>() + "' for field '" + ctx.FieldPath() + "'");
            return;
        }
        if (!j.is_number_integer()) return ctx.WrongType(EnumNames<T>().empty() ? "integer" : "name or integer");
        std::underlying_type_t<T> v{};
        if (detail::DecodeWhole(j, v, ctx, "integer")) out = static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        // 3.0 is accepted as 3; 3.5 is not an integer.
        T v{};
        if (detail::DecodeWhole(j, v, ctx, std::is_unsigned_v<T> ? "non-negative integer" : "integer")) out = v;
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        if (detail::FiniteNumber(j, static_cast<double>(std::numeric_limits<T>::max()), v, ctx)) out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return ctx.WrongType("string");
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
    } else if constexpr (detail::IsGlmVec<T>::value) {
        constexpr size_t n = T::length();
        float v[4] = {};
        const auto read = detail::ReadFloats(j, v, n, n);
        if (read != detail::FloatsRead::kOk)
            return detail::ReportFloats(read, "array of " + std::to_string(n) + " numbers", ctx);
        for (size_t i = 0; i < n; ++i) out[static_cast<glm::length_t>(i)] = v[i];
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        float v[3] = {};
        const auto read = detail::ReadFloats(j, v, 3, 3);
        if (read != detail::FloatsRead::kOk) return detail::ReportFloats(read, "Euler angles [x, y, z]", ctx);
        out = EulerToQuat(glm::vec3(v[0], v[1], v[2]));
    } else if constexpr (std::is_same_v<T, Color>) {
        float v[4] = {0, 0, 0, 1};
        const auto read = detail::ReadFloats(j, v, 3, 4);
        if (read != detail::FloatsRead::kOk) return detail::ReportFloats(read, "colour [r, g, b] or [r, g, b, a]", ctx);
        out = Color{v[0], v[1], v[2], v[3]};
    } else if constexpr (watched_detail::IsWatched<T>::value) {
        typename T::value_type value = out;
        DecodeValue(j, value, ctx);
        out = value;
    } else if constexpr (detail::IsRef<T>::value) {
        detail::DecodeRef(j, out, ctx);
    } else if constexpr (detail::IsVector<T>::value) {
        using U = typename T::value_type;
        if (!j.is_array()) return ctx.WrongType("array");
        // Sized first and filled in place: pending references point into the elements.
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            DecodeContext::FieldGuard guard(ctx, std::to_string(i), true);
            if constexpr (std::is_same_v<U, bool>) {
                bool b = false;
                DecodeValue(j[i], b, ctx);
                out[i] = b;
            } else {
                DecodeValue(j[i], out[i], ctx);
            }
        }
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object()) return ctx.WrongType("object");
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            DecodeContext::FieldGuard guard(ctx, it.key());
            DecodeValue(it.value(), out[it.key()], ctx);
        }
    } else if constexpr (std::is_class_v<T>) {
        auto& table = FieldsOf<T>();
        if (!table.registered) {
            ctx.Error("field '" + ctx.FieldPath() + "': its type has no registered field table");
            return;
        }
        if (!j.is_object()) return ctx.WrongType("object");
        table.Apply(out, j, ctx);
    } else {
        static_assert(sizeof(T) == 0, "no JSON codec for this field type");
    }
}

} // namespace engine
