#pragma once
// Designer assets by name: JSON files under the data root (the repo's data/ unless set).
//
// Lookup rule: "<root>/<name>.json" when it exists (a name may carry folders:
// "scenes/Boot", "templates/Enemy"); otherwise the one file "<root>/**/<name>.json".
// Two files matching a bare name is an error naming both. Results are cached until
// ClearCache() or SetDataRoot(); a miss or a parse error returns null with an error logged.
// Limits: a file above kMaxFileBytes, or with arrays and objects nested deeper than
// kMaxJsonNesting, is refused with an error; nothing past those limits is read.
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
#include <vector>

#include "engine/ComponentRegistry.h"

namespace engine {

class Resources {
public:
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr int kMaxJsonNesting = 256;

    static std::string DefaultDataRoot();
    static const std::string& DataRoot();
    // Also clears the cache.
    static void SetDataRoot(const std::string& directory);
    static void ClearCache();

    // Path of the file the name resolves to, or "" (nothing logged).
    static std::string FindAssetPath(const std::string& name);
    static std::shared_ptr<const Json> LoadJson(const std::string& name);
    // The same, with the error (as logged) also in `error`.
    static std::shared_ptr<const Json> LoadJson(const std::string& name, std::string* error);
    // Parses asset text under the limits above; null with the error logged, naming `file`
    // (the error also in `error` when given).
    static std::shared_ptr<const Json> ParseJson(const std::string& text, const std::string& file,
                                                 std::string* error = nullptr);

    // `errors`, when given, receives what was logged while this call read the file: why
    // it is missing or unreadable, or the fields that did not decode (none for an asset
    // already cached).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name, std::vector<std::string>* errors = nullptr) {
        const auto key = std::make_pair(std::type_index(typeid(T)), name);
        auto& cache = TypedCache();
        if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
        auto& table = FieldsOf<T>();
        if (!table.registered) {
            ReportUnregistered(name);
            return nullptr;
        }
        std::string error;
        auto json = LoadJson(name, &error);
        if (!json) {
            if (errors) errors->push_back(error);
            return nullptr;
        }
        DecodeContext ctx;
        ctx.where = DisplayPath(name);
        if (!json->is_object()) {
            ctx.Error("expected a JSON object for '" + table.typeName + "'");
            if (errors) errors->insert(errors->end(), ctx.errors.begin(), ctx.errors.end());
            return nullptr;
        }
        auto asset = std::make_shared<T>();
        table.Apply(*asset, *json, ctx);
        if (errors) errors->insert(errors->end(), ctx.errors.begin(), ctx.errors.end());
        cache[key] = asset;
        return asset;
    }

private:
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& TypedCache();
    static std::string DisplayPath(const std::string& name);
    static void ReportUnregistered(const std::string& name);
};

} // namespace engine
