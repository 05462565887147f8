/*
 * Loads scenes by name or build-list index through a queue of pending requests. The load calls
 * check the name or index and fetch the scene's JSON at once, so a bad request is reported to the
 * caller and never queued. OnFrameStart later takes at most one request from the front and passes
 * it to Load, which swaps the scenes, builds the objects and tells the listeners. Plain and
 * asynchronous loads share the queue and run strictly in request order.
 */
#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"

namespace engine {

namespace {
const char* const kBuildList = "scenes/build";
const std::string kSceneFolder = "scenes/";
// An asynchronous load reports this much more progress per frame, up to the 0.9 ceiling.
constexpr float kProgressPerFrame = 0.3f;
constexpr float kProgressCeiling = 0.9f;
} // namespace

SceneManager& SceneManager::Instance() { return Engine::Get().System<SceneManager>(); }

// Returns an empty list when the document is absent or malformed, so callers then see zero scenes
// and every lookup fails.
std::vector<std::string> SceneManager::BuildList() {
    std::vector<std::string> names;
    auto doc = Resources::LoadJson(kBuildList);
    if (!doc) return names;
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        Debug::LogError(std::string(kBuildList) + ".json: expected {\"scenes\": [names]}");
        return names;
    }
    for (auto& n : (*doc)["scenes"]) {
        if (!n.is_string()) {
            Debug::LogError(std::string(kBuildList) + ".json: scene names must be strings");
            // Drops the names gathered so far as well: a partial list would shift the build index
            // of each later scene.
            return {};
        }
        names.push_back(n.get<std::string>());
    }
    return names;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

// Returns -1 for an unlisted name; a name listed twice gives its first index.
int SceneManager::GetBuildIndexByName(const std::string& name) {
    auto list = BuildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    auto list = BuildList();
    return buildIndex >= 0 && buildIndex < static_cast<int>(list.size()) ? list[buildIndex] : std::string();
}

// A negative `buildIndex` means look up by `name`; otherwise `name` is ignored. `out` may be
// partly filled when this returns false, so use it only on success.
bool SceneManager::Prepare(const std::string& name, int buildIndex, Request& out) {
    auto list = BuildList();
    if (buildIndex < 0) {
        auto it = std::find(list.begin(), list.end(), name);
        if (it == list.end()) {
            Debug::LogError("SceneManager: scene '" + name + "' is not in the build list (scenes/build.json)");
            return false;
        }
        buildIndex = static_cast<int>(it - list.begin());
    } else if (buildIndex >= static_cast<int>(list.size())) {
        Debug::LogError("SceneManager: no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                        std::to_string(list.size()) + ")");
        return false;
    }
    out.name = list[buildIndex];
    out.buildIndex = buildIndex;
    out.doc = Resources::LoadJson(kSceneFolder + out.name);
    if (!out.doc) {
        Debug::LogError("SceneManager: scene '" + out.name + "' cannot be loaded (scenes/" + out.name + ".json)");
        return false;
    }
    return true;
}

void SceneManager::LoadScene(const std::string& name) {
    Request r;
    if (Prepare(name, -1, r)) Instance().pending_.push_back(std::move(r));
}

void SceneManager::LoadScene(int buildIndex) {
    // Must be caught here, because Prepare would take a negative index as a request to search for
    // the empty name.
    if (buildIndex < 0) {
        Debug::LogError("SceneManager: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    Request r;
    if (Prepare({}, buildIndex, r)) Instance().pending_.push_back(std::move(r));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    Request r;
    if (!Prepare(name, -1, r)) return nullptr;
    r.op = std::make_shared<SceneLoadOperation>();
    r.op->sceneName = r.name;
    r.op->buildIndex = r.buildIndex;
    // Keeps a reference for the caller, since `r` is moved into the queue on the next line.
    auto op = r.op;
    Instance().pending_.push_back(std::move(r));
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0) {
        Debug::LogError("SceneManager: no scene at build index " + std::to_string(buildIndex));
        return nullptr;
    }
    const std::string name = GetSceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Request r;
        Prepare({}, buildIndex, r); // logs the error
        return nullptr;
    }
    return LoadSceneAsync(name);
}

Scene& SceneManager::GetActiveScene() {
    if (Scene* s = Engine::Get().ActiveScene()) return *s;
    static Scene none;
    // Reset on every call, because callers get a mutable reference to this shared placeholder and
    // may have changed it.
    none.name.clear();
    none.buildIndex = -1;
    none.isLoaded = false;
    return none;
}

int SceneManager::sceneCount() { return static_cast<int>(Engine::Get().LoadedScenes().size()); }

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    auto& self = Instance();
    const int token = self.nextToken_++;
    self.listeners_.emplace_back(token, std::move(listener));
    return token;
}

void SceneManager::RemoveSceneLoadedListener(int token) {
    auto& l = Instance().listeners_;
    std::erase_if(l, [token](const auto& p) { return p.first == token; });
}

// An asynchronous request at the front holds back everything behind it, plain loads included,
// until it activates. Starting from progress 0, it shows 0.3, 0.6 and 0.9 on three frames and
// loads on the fourth if `allowSceneActivation` is set.
void SceneManager::OnFrameStart() {
    // One load per frame, so every loaded scene gets at least one frame (its Start and
    // Update) before the next request replaces it.
    if (pending_.empty()) return;
    Request& head = pending_.front();
    if (head.op) {
        if (head.op->progress < kProgressCeiling) {
            head.op->progress = std::min(kProgressCeiling, head.op->progress + kProgressPerFrame);
            return;
        }
        if (!head.op->allowSceneActivation) return;
    }
    // Taken off the queue before loading, as listeners run inside Load and may queue further
    // scenes; `head` must not be used after the pop.
    Request request = std::move(head);
    pending_.pop_front();
    Load(request);
}

void SceneManager::Load(Request& request) {
    Engine& engine = Engine::Get();
    engine.UnloadNonPersistentScenes();
    Scene* scene = engine.CreateScene(request.name, request.buildIndex);
    scene->path = kSceneFolder + request.name + ".json";
    // Must precede BuildScene, which runs Awake: parentless copies instantiated there go to the
    // active scene.
    engine.SetActiveScene(scene);
    SceneLoader::BuildScene(*request.doc, scene->path, *scene);
    engine.NotifySceneLoaded(*scene);
    // Over the list as it was: a listener may remove itself or others without stopping the rest.
    auto listeners = listeners_;
    // A listener removed by an earlier one is still called this time, and one added during the
    // loop first hears of the next load.
    for (auto& entry : listeners) entry.second(*scene);
    if (request.op) request.op->Complete();
}

} // namespace engine
