/*
 * Runs loader requests as queued jobs: a public call wraps its work in a lambda, and LoaderSystem
 * runs it on a later frame, settles its status and completes it. This delay gives the caller time
 * to set a completion callback on the returned handle. InitializeAsync has to succeed before keys
 * can be resolved, because NameOf fails until the catalogue is in place. The catalogue, the
 * downloaded keys and the created objects share one LoaderState. Scene loading adds a second
 * operation, which finishes with the scene and not with the queued lookup.
 */
#include "engine/Addressables.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/SessionState.h"

namespace engine::addressables {

namespace {

constexpr const char* kCatalogueName = "addressables";
// Applies to catalogue keys and to data names alike, counted in bytes.
constexpr size_t kMaxKeyLength = 256;
// 1 << 20 is 1,048,576 bytes. The limit is checked on the file before it is read and again on the
// text.
constexpr size_t kMaxCatalogueBytes = 1 << 20;
constexpr const char* kScenePrefix = "scenes/";
constexpr const char* kTemplatePrefix = "templates/";

// A data name stays below the data root: relative, no "..", no back-slashes.
bool SafeName(const std::string& name) {
    // A leading slash would make the path absolute, and a colon could introduce a drive such as
    // "C:".
    if (name.empty() || name.size() > kMaxKeyLength || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    // Compared part by part, so "a..b" is accepted while "scenes/../x" is refused.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

struct LoaderState {
    bool initialized = false;
    std::map<std::string, std::string> catalogue;
    std::set<std::string> downloaded; // keys whose dependencies are cached
    // What InstantiateAsync made; ReleaseInstance destroys only objects found here.
    std::vector<Ref<GameObject>> instances;
};

LoaderState& State() {
    static SessionValue<LoaderState> state{{}};
    return state.get();
}

// Completes queued operations one frame after they were made.
class LoaderSystem final : public EngineSystem {
public:
    struct Pending {
        Handle op;
        std::function<void(Operation&)> run;
        // The frame in which the operation was queued.
        long frame = 0;
    };
    void OnUpdate(float) override {
        const long now = Time::frameCount();
        // A job queued in frame 10 runs in frame 11 at the earliest. Jobs are appended in frame
        // order, so looking at the front is enough. The strict comparison also ends the loop when
        // a job or callback queues more work, since that carries the current frame.
        while (!pending_.empty() && pending_.front().frame < now) {
            // Taken off the queue before it runs, because the job and its callback may add to the
            // queue themselves.
            Pending p = std::move(pending_.front());
            pending_.pop_front();
            p.run(*p.op);
            // A job reports only failure; one that returns without setting a status counts as
            // succeeded.
            if (p.op->Status == AsyncOperationStatus::None) p.op->Status = AsyncOperationStatus::Succeeded;
            p.op->Complete();
        }
    }
    std::deque<Pending> pending_;
};

// The handle is shared between the queue and the caller, so the operation still runs if the caller
// drops it.
Handle Queue(std::function<void(Operation&)> run) {
    auto op = std::make_shared<Operation>();
    Engine::Get().System<LoaderSystem>().pending_.push_back({op, std::move(run), Time::frameCount()});
    return op;
}

// Sets the status but does not complete the operation; LoaderSystem does that once the job
// returns. A job must therefore return after calling this.
void Fail(Operation& op, const std::string& why) {
    op.Status = AsyncOperationStatus::Failed;
    op.OperationException = why;
}

// The data name of `key`, or none with the operation failed.
std::optional<std::string> NameOf(const std::string& key, Operation& op) {
    const LoaderState& s = State();
    if (!s.initialized) {
        Fail(op, "the loader is not initialised");
        return std::nullopt;
    }
    const auto it = s.catalogue.find(key);
    if (it == s.catalogue.end()) {
        Fail(op, "InvalidKeyException: no catalogue entry for key '" + key + "'");
        return std::nullopt;
    }
    // Checked on each request and not while parsing, so a catalogue with a missing file still
    // loads and only the keys that point to that file fail.
    if (Resources::FindAssetPath(it->second).empty()) {
        Fail(op, "no data file '" + it->second + "' for key '" + key + "'");
        return std::nullopt;
    }
    return it->second;
}

// The name after `prefix`, or none with the operation failed.
std::optional<std::string> KindOf(const std::string& key, const char* prefix, const char* kind, Operation& op) {
    auto name = NameOf(key, op);
    if (!name) return std::nullopt;
    // With the prefix "scenes/", the name "scenes/Arena" yields "Arena", while "templates/Arena"
    // fails the operation.
    if (!name->starts_with(prefix)) {
        Fail(op, "key '" + key + "' names no " + kind);
        return std::nullopt;
    }
    return name->substr(std::string_view(prefix).size());
}

} // namespace

const char* StatusName(AsyncOperationStatus status) {
    switch (status) {
        case AsyncOperationStatus::None: return "None";
        case AsyncOperationStatus::Succeeded: return "Succeeded";
        case AsyncOperationStatus::Failed: return "Failed";
    }
    // Reached only by a value outside the enumeration.
    return "None";
}

std::optional<std::map<std::string, std::string>> ParseCatalogue(std::string_view text, std::string& error) {
    if (text.size() > kMaxCatalogueBytes) {
        error = "the catalogue is larger than 1 MiB";
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the catalogue is not a JSON object";
        return std::nullopt;
    }
    // Filled locally and returned only when every entry has passed, so one bad entry rejects the
    // whole catalogue.
    std::map<std::string, std::string> out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key().empty() || it.key().size() > kMaxKeyLength) {
            error = "a catalogue key is empty or longer than 256 characters";
            return std::nullopt;
        }
        // The type is tested first because get<std::string>() throws on a value that is not a
        // string.
        if (!it.value().is_string() || !SafeName(it.value().get<std::string>())) {
            error = "key '" + it.key() + "': the value must be a data name below the data root";
            return std::nullopt;
        }
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

Handle InitializeAsync() {
    return Queue([](Operation& op) {
        LoaderState& s = State();
        const std::string path = Resources::FindAssetPath(kCatalogueName);
        if (path.empty()) return Fail(op, "no content catalogue (addressables.json)");
        std::error_code ec;
        // The size is tested before reading, so an oversized file is not pulled into memory. The
        // error code keeps a failed query from throwing and is tested as well.
        if (std::filesystem::file_size(path, ec) > kMaxCatalogueBytes || ec)
            return Fail(op, "the catalogue cannot be read or is larger than 1 MiB");
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto catalogue = ParseCatalogue(text, error);
        if (!catalogue) return Fail(op, "content catalogue: " + error);
        // State changes only after a complete parse, so a failed second initialisation leaves the
        // earlier catalogue in use.
        s.catalogue = std::move(*catalogue);
        s.initialized = true;
    });
}

bool IsInitialized() { return State().initialized; }

Handle LoadAssetAsync(const std::string& key, std::function<std::shared_ptr<void>(const std::string& name)> load) {
    // The key and the loader are captured by value, as the job runs after this call has returned.
    return Queue([key, load = std::move(load)](Operation& op) {
        const auto name = NameOf(key, op);
        if (!name) return;
        op.Result = load(*name);
        if (!op.Result) Fail(op, "the data file '" + *name + "' is not an asset of the asked type");
    });
}

Handle LoadSceneAsync(const std::string& key, LoadSceneMode mode, bool activateOnLoad, int /*priority*/) {
    // The caller receives this operation, which is not in the queue; the callbacks below have to
    // complete it themselves. They hold it by shared pointer, so it lives until one of them has
    // run.
    auto outer = std::make_shared<Operation>();
    Handle lookup = Queue([key, mode, activateOnLoad, outer](Operation& op) {
        const auto scene = KindOf(key, kScenePrefix, "scene", op);
        if (scene && mode == LoadSceneMode::Additive) Fail(op, "additive scene loads are not supported");
        // Covers both a failed lookup and the refused additive mode; the callback on the lookup
        // then passes the reason on.
        if (op.Status == AsyncOperationStatus::Failed) return;
        auto load = SceneManager::LoadSceneAsync(*scene);
        if (!load) return Fail(op, "the scene '" + *scene + "' cannot be loaded");
        load->allowSceneActivation = activateOnLoad;
        load->completed = [outer](AsyncOperation&) {
            // Set before Complete, so the caller's callback can already read the scene and the
            // status.
            outer->LoadedScene = &SceneManager::GetActiveScene();
            outer->Status = AsyncOperationStatus::Succeeded;
            outer->Complete();
        };
    });
    // The lookup's failure is the load's failure; its success waits for the scene.
    lookup->completed = [outer](AsyncOperation& done) {
        // The callback receives the base type; the cast holds because Queue creates an Operation.
        auto& op = static_cast<Operation&>(done);
        if (op.Status != AsyncOperationStatus::Failed) return;
        outer->Status = op.Status;
        outer->OperationException = op.OperationException;
        outer->Complete();
    };
    return outer;
}

Handle InstantiateAsync(const std::string& key, const glm::vec3& position, const glm::quat& rotation) {
    return Queue([key, position, rotation](Operation& op) {
        const auto name = KindOf(key, kTemplatePrefix, "template", op);
        if (!name) return;
        GameObject* made = Instantiate(*name, position, rotation);
        if (!made) return Fail(op, "the template '" + *name + "' cannot be built");
        op.Instance = Ref<GameObject>(made);
        // Recorded so that ReleaseInstance later accepts the object as one of the loader's own.
        State().instances.push_back(op.Instance);
    });
}

Handle ClearDependencyCacheAsync(const std::string& key) {
    // No catalogue lookup is made, so this succeeds for an unknown key and before initialisation
    // too.
    return Queue([key](Operation&) { State().downloaded.erase(key); });
}

Handle DownloadDependenciesAsync(const std::string& key) {
    return Queue([key](Operation& op) {
        const auto name = NameOf(key, op);
        if (!name) return;
        std::error_code ec;
        // The file is already local, so the byte count is its size on disk and nothing is
        // transferred.
        op.DownloadedBytes = static_cast<long long>(std::filesystem::file_size(Resources::FindAssetPath(*name), ec));
        if (ec) return Fail(op, "the data file '" + *name + "' cannot be read");
        // Reached only when the size could be read, so a failed request does not mark the key.
        State().downloaded.insert(key);
    });
}

void Release(const Handle& handle) {
    if (!handle) return;
    // Gives up this operation's share only; an asset held elsewhere stays alive. A created object
    // is not destroyed here but through ReleaseInstance.
    handle->Result.reset();
    handle->released = true;
}

bool ReleaseInstance(GameObject* instance) {
    auto& tracked = State().instances;
    const auto it = std::find_if(tracked.begin(), tracked.end(), [instance](const Ref<GameObject>& r) { return r.get() == instance; });
    // Null is refused separately, so it cannot match a tracked reference that yields null.
    if (!instance || it == tracked.end()) return false;
    // Forgotten before it is destroyed, so a second call for the same object returns false.
    tracked.erase(it);
    Destroy(instance);
    return true;
}

} // namespace engine::addressables
