#pragma once
// The addressable-asset loader: assets, scenes and templates loaded by key through a
// content catalogue (the data file "addressables.json": an object of key -> data name, the
// name of a data file under the data root as Resources takes it; a scene is named
// "scenes/<Scene>", a template "templates/<Template>"). Every operation completes on a
// later frame, as a real loader's do, with a status: a missing catalogue, key or file
// completes Failed with the reason in `OperationException`.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/AsyncOperation.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace engine {

class Scene;

namespace addressables {

enum class AsyncOperationStatus { None, Succeeded, Failed };
const char* StatusName(AsyncOperationStatus status);
enum class LoadSceneMode { Single, Additive };

class Operation : public AsyncOperation {
public:
    AsyncOperationStatus Status = AsyncOperationStatus::None;
    std::string OperationException; // why it failed
    std::shared_ptr<void> Result;    // a loaded asset
    Ref<GameObject> Instance;        // a created object
    Scene* LoadedScene = nullptr;
    long long DownloadedBytes = 0;
    bool released = false;
};
using Handle = std::shared_ptr<Operation>;

// Key -> data name; none (with `error` set) for text that is not such an object, or for a
// name that could leave the data root.
std::optional<std::map<std::string, std::string>> ParseCatalogue(std::string_view text, std::string& error);

Handle InitializeAsync();
bool IsInitialized();

// Loads the data file of `key` as a T (a type registered with RegisterStruct).
Handle LoadAssetAsync(const std::string& key, std::function<std::shared_ptr<void>(const std::string& name)> load);
template <class T>
Handle LoadAssetAsync(const std::string& key) {
    return LoadAssetAsync(key, [](const std::string& name) { return std::static_pointer_cast<void>(Resources::Load<T>(name)); });
}
// Single loads only: the engine keeps one scene loaded at a time.
Handle LoadSceneAsync(const std::string& key, LoadSceneMode mode, bool activateOnLoad, int priority);
Handle InstantiateAsync(const std::string& key, const glm::vec3& position, const glm::quat& rotation);
Handle ClearDependencyCacheAsync(const std::string& key);
Handle DownloadDependenciesAsync(const std::string& key);
// Drops what the operation holds.
void Release(const Handle& handle);
// Destroys an object the loader created; false for any other object.
bool ReleaseInstance(GameObject* instance);

} // namespace addressables
} // namespace engine
