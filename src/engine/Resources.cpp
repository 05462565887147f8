/*
 * Resolves asset names to JSON files under a data root, reads and parses them, and keeps the
 * results. A name is tried first as a direct path, then through an index of file names built by
 * one walk of the root. Text passes a size check and a nesting check before it is parsed, and a
 * failure comes back as null with a logged error. The root, the parsed documents and the index
 * share one state, which has to be cleared together when the root changes.
 */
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
    // Files under the root by file name, from one walk; walked again when a name is not
    // found or a file it lists has gone.
    std::map<std::string, std::vector<fs::path>> byFileName;
    // Kept apart from the map being empty, so that a root without files still counts as walked.
    bool indexed = false;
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
    // Cached documents and indexed paths belong to the old root, and keeping them would answer
    // names with its files.
    ClearCache();
}

void Resources::ClearCache() {
    State().json.clear();
    State().byFileName.clear();
    State().indexed = false;
    // Typed assets are built from the JSON dropped above, so they go too. Callers that hold a
    // shared pointer keep their old instance, and the next load makes a new one.
    TypedCache().clear();
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Resources::TypedCache() {
    // The type is part of the key, so one file loaded as two types gives two instances, and Load
    // can cast the void pointer back to the type it was stored as.
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    return cache;
}

namespace {
// Rebuilds the index from nothing. Errors go to the error code instead of throwing, so a missing
// root simply leaves the index empty.
void IndexRoot(ResourceState& state, const fs::path& root) {
    state.byFileName.clear();
    state.indexed = true;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) state.byFileName[it->path().filename().string()].push_back(it->path());
    }
}

// Every "<root>/**/<name>.json" (bare names only reach here).
std::vector<fs::path> FindByName(const fs::path& root, const std::string& name) {
    auto& state = State();
    const std::string wanted = name + ".json";
    // The index is keyed by the last part of a path, so "ui/Menu" is looked up as "Menu.json" and
    // its folder is compared afterwards.
    const std::string fileName = fs::path(wanted).filename().string();
    auto lookup = [&](bool& stale) {
        std::vector<fs::path> out;
        std::error_code ec;
        auto it = state.byFileName.find(fileName);
        if (it == state.byFileName.end()) return out;
        for (const auto& path : it->second) {
            // The index may be older than the disk. A listed file that has gone is skipped and
            // marks the index stale, which makes the code below walk again.
            if (!fs::is_regular_file(path, ec)) {
                stale = true;
                continue;
            }
            // A name with folders must match the tail of the relative path.
            const std::string rel = fs::relative(path, root, ec).generic_string();
            // The slash in front makes folders match whole: "ui/Menu.json" fits
            // "screens/ui/Menu.json" but not "screens/gui/Menu.json".
            if (rel == wanted || (rel.size() > wanted.size() && rel.ends_with("/" + wanted))) out.push_back(path);
        }
        return out;
    };
    bool stale = !state.indexed;
    std::vector<fs::path> out;
    if (!stale) out = lookup(stale);
    // One new walk covers a first use, a vanished file and a file added since the last walk. A
    // name that does not exist therefore costs a full walk on each request.
    if (stale || out.empty()) {
        IndexRoot(state, root);
        stale = false;
        out = lookup(stale);
    }
    // Directory order is unspecified, so sorting keeps the list in the ambiguity error the same
    // from run to run.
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
    // No match and several matches both give an empty string; LoadJson is the one that tells them
    // apart in its error.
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

std::shared_ptr<const Json> Resources::LoadJson(const std::string& name) { return LoadJson(name, nullptr); }

std::shared_ptr<const Json> Resources::LoadJson(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Json> {
        Debug::LogError(why);
        if (error) *error = why;
        return nullptr;
    };
    auto& state = State();
    // The key is the name as it was asked for, so a bare name and the same file's name with
    // folders are cached as two documents. Failures are not stored, and asking again tries the
    // disk again.
    if (auto it = state.json.find(name); it != state.json.end()) return it->second;

    const fs::path root(DataRoot());
    std::error_code ec;
    fs::path path = root / (name + ".json");
    if (!fs::is_regular_file(path, ec)) {
        auto found = FindByName(root, name);
        if (found.empty()) return fail("Resources.Load: no asset named '" + name + "' under " + root.string());
        if (found.size() > 1) {
            std::string list;
            for (auto& p : found) list += (list.empty() ? "" : ", ") + RelativeName(p);
            return fail("Resources.Load: asset name '" + name + "' is ambiguous: " + list);
        }
        path = found.front();
    }

    const std::string file = RelativeName(path);
    // The size is taken from the file system first, so that an oversized file is refused without
    // being read into memory.
    const auto size = fs::file_size(path, ec);
    if (ec) return fail("Resources.Load: cannot read " + file + ": " + ec.message());
    if (size > kMaxFileBytes)
        return fail("Resources.Load: " + file + " is " + std::to_string(size) + " bytes, above the limit of " +
                    std::to_string(kMaxFileBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("Resources.Load: cannot read " + file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // ParseJson has already logged the failure and filled `error`, so nothing is added here.
    auto shared = ParseJson(buffer.str(), file, error);
    if (!shared) return nullptr;
    state.json[name] = shared;
    return shared;
}

namespace {
// The deepest nesting of arrays and objects in JSON text (strings skipped), counted up to
// one past `limit`.
int NestingDepth(const std::string& text, int limit) {
    // A scan over characters without recursion. The text {"a":[1,"]"]} gives 2, because the
    // bracket inside the string is not counted.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit settles the answer, so the rest of the text need not be
            // scanned.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
} // namespace

std::shared_ptr<const Json> Resources::ParseJson(const std::string& text, const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Json> {
        Debug::LogError(file + ": " + why);
        if (error) *error = file + ": " + why;
        return nullptr;
    };
    // Checked here as well as in LoadJson, because this method also takes text that did not come
    // from a file.
    if (text.size() > kMaxFileBytes)
        return fail(std::to_string(text.size()) + " bytes, above the limit of " + std::to_string(kMaxFileBytes));
    // Checked before parsing: whatever reads the document may walk it recursively.
    if (NestingDepth(text, kMaxJsonNesting) > kMaxJsonNesting)
        return fail("arrays and objects nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    // Parse errors stay in here: a bad asset is a logged error, never an exception.
    try {
        return std::make_shared<const Json>(Json::parse(text));
    } catch (const Json::exception& e) {
        return fail(std::string("malformed JSON: ") + e.what());
    }
}

} // namespace engine
