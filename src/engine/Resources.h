#pragma once
// Designer assets by name: JSON files under the data root (the repo's data/ unless set).
//
// Lookup rule: "<root>/<name>.json" when it exists (a name may carry folders:
// "scenes/Boot", "templates/Enemy"); otherwise the one file "<root>/**/<name>.json".
// Two files matching a bare name is an error naming both. Results are cached until
// ClearCache() or SetDataRoot(); a miss or a parse error returns null with an error logged.
//
// Typed assets (Resources::Load<T>) are plain types registered with
// ComponentRegistry::RegisterStruct<T>: one shared instance per name, built from the file
// over the type's defaults. A field that fails to decode is logged (file and field) and
// keeps its default; the asset still loads.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/ComponentRegistry.h"

namespace engine {

class Resources {
public:
    static std::string DefaultDataRoot();
    static const std::string& DataRoot();
    // Also clears the cache.
    static void SetDataRoot(const std::string& directory);
    static void ClearCache();

    // Path of the file the name resolves to, or "" (nothing logged).
    static std::string FindAssetPath(const std::string& name);
    static std::shared_ptr<const Json> LoadJson(const std::string& name);

    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        const auto key = std::make_pair(std::type_index(typeid(T)), name);
        auto& cache = TypedCache();
        if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
        auto& table = FieldsOf<T>();
        if (!table.registered) {
            ReportUnregistered(name);
            return nullptr;
        }
        auto json = LoadJson(name);
        if (!json) return nullptr;
        DecodeContext ctx;
        ctx.where = DisplayPath(name);
        if (!json->is_object()) {
            ctx.Error("expected a JSON object for '" + table.typeName + "'");
            return nullptr;
        }
        auto asset = std::make_shared<T>();
        table.Apply(*asset, *json, ctx);
        cache[key] = asset;
        return asset;
    }

private:
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& TypedCache();
    static std::string DisplayPath(const std::string& name);
    static void ReportUnregistered(const std::string& name);
};

} // namespace engine
