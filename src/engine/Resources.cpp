#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Debug.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct ResourceState {
    std::string root = Resources::DefaultDataRoot();
    std::map<std::string, std::shared_ptr<const Json>> json;
};
ResourceState& State() {
    static ResourceState state;
    return state;
}
} // namespace

std::string Resources::DefaultDataRoot() { return BRAWLER_SOURCE_DIR "/data"; }

const std::string& Resources::DataRoot() { return State().root; }

void Resources::SetDataRoot(const std::string& directory) {
    State().root = directory;
    ClearCache();
}

void Resources::ClearCache() {
    State().json.clear();
    TypedCache().clear();
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Resources::TypedCache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    return cache;
}

namespace {
// Every "<root>/**/<name>.json" (bare names only reach here).
std::vector<fs::path> FindByName(const fs::path& root, const std::string& name) {
    std::vector<fs::path> out;
    std::error_code ec;
    const std::string wanted = name + ".json";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // A name with folders must match the tail of the relative path.
        const std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (rel == wanted || (rel.size() > wanted.size() && rel.ends_with("/" + wanted))) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

std::string Resources::FindAssetPath(const std::string& name) {
    if (name.empty()) return {};
    const fs::path root(DataRoot());
    std::error_code ec;
    const fs::path direct = root / (name + ".json");
    if (fs::is_regular_file(direct, ec)) return direct.string();
    auto found = FindByName(root, name);
    return found.size() == 1 ? found.front().string() : std::string();
}

namespace {
// Files are named relative to the data root in messages: "scenes/Boot.json".
std::string RelativeName(const fs::path& path) {
    std::error_code ec;
    auto rel = fs::relative(path, Resources::DataRoot(), ec);
    return ec || rel.empty() ? path.string() : rel.generic_string();
}
} // namespace

std::string Resources::DisplayPath(const std::string& name) {
    const std::string path = FindAssetPath(name);
    return path.empty() ? name + ".json" : RelativeName(path);
}

void Resources::ReportUnregistered(const std::string& name) {
    Debug::LogError("Resources.Load: asset '" + name + "' requested as a type with no registered field table");
}

std::shared_ptr<const Json> Resources::LoadJson(const std::string& name) {
    auto& state = State();
    if (auto it = state.json.find(name); it != state.json.end()) return it->second;

    const fs::path root(DataRoot());
    std::error_code ec;
    fs::path path = root / (name + ".json");
    if (!fs::is_regular_file(path, ec)) {
        auto found = FindByName(root, name);
        if (found.empty()) {
            Debug::LogError("Resources.Load: no asset named '" + name + "' under " + root.string());
            return nullptr;
        }
        if (found.size() > 1) {
            std::string list;
            for (auto& p : found) list += (list.empty() ? "" : ", ") + RelativeName(p);
            Debug::LogError("Resources.Load: asset name '" + name + "' is ambiguous: " + list);
            return nullptr;
        }
        path = found.front();
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Resources.Load: cannot read " + RelativeName(path));
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Parse errors stay in here: a bad asset is a logged error, never an exception.
    Json doc;
    try {
        doc = Json::parse(buffer.str());
    } catch (const Json::exception& e) {
        Debug::LogError(RelativeName(path) + ": malformed JSON: " + e.what());
        return nullptr;
    }
    auto shared = std::make_shared<const Json>(std::move(doc));
    state.json[name] = shared;
    return shared;
}

} // namespace engine
