#include "engine/ComponentRegistry.h"

#include "engine/Debug.h"

namespace engine {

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
            if (!out.empty()) out += ".";
            out += part;
        }
    }
    return out;
}

Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, DecodeContext& ctx) {
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!type) {
        ctx.Error("unknown component type '" + typeName + "'");
        return nullptr;
    }
    for (auto& c : go->components())
        if (!c->IsPendingDestroy() && std::type_index(typeid(*c)) == type->type) return c.get();
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType info) {
    auto old = byType_.find(info.type);
    if (old != byType_.end() && old->second != info.name) byName_.erase(old->second);
    byType_[info.type] = info.name;
    byName_[info.name] = std::move(info);
}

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
bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
    }
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
    return true;
}
} // namespace detail

} // namespace engine
