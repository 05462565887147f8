/*
 * Starts addressable operations and hands their results to callers through completion callbacks. A
 * load first passes the initialised check, which throws before any operation is started, then gets
 * a handle and hangs its callback on it through OnSuccess. The one flag behind Initialized() is
 * shared by all callers, so Initialize has to run, and its operation has to succeed, before the
 * first load.
 */
#include "framework/addressables/AddressableAssetLoader.h"

#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "engine/Debug.h"
#include "engine/SessionState.h"

namespace al = engine::addressables;

bool& AddressableAssetLoader::Initialized() {
    static engine::SessionValue<bool> initialized{false};
    return initialized.get();
}

void AddressableAssetLoader::Initialize() {
    // The flag is raised from the completion callback, so a load requested before that callback
    // runs still throws; a failed initialisation leaves the flag false.
    OnSuccess(al::InitializeAsync(), [](al::Operation&) { Initialized() = true; });
}

void AddressableAssetLoader::EnsureInitialized() {
    if (!Initialized()) throw std::logic_error(NotInitialized);
}

void AddressableAssetLoader::OnSuccess(const Handle& op, std::function<void(al::Operation&)> then) {
    op->completed = [then = std::move(then)](engine::AsyncOperation& done) {
        auto& result = static_cast<al::Operation&>(done);
        if (result.Status != al::AsyncOperationStatus::Succeeded) {
            engine::Debug::LogError(std::string(StatusLog) + al::StatusName(result.Status));
            return;
        }
        then(result);
    };
}

AddressableAssetLoader::Handle AddressableAssetLoader::LoadScene(const std::string& key, LoadSceneMode mode, bool activeOnLoad,
                                                                 std::function<void(engine::Scene&)> callback) {
    EnsureInitialized();
    Handle op = al::LoadSceneAsync(key, mode, activeOnLoad, ScenePriority);
    OnSuccess(op, [callback = std::move(callback)](al::Operation& done) {
        if (callback && done.LoadedScene) callback(*done.LoadedScene);
    });
    return op;
}

AddressableAssetLoader::Handle AddressableAssetLoader::InstantiateObject(const std::string& key, const glm::vec3& worldPosition,
                                                                         std::function<void(engine::GameObject*)> callback) {
    EnsureInitialized();
    Handle op = al::InstantiateAsync(key, worldPosition, glm::quat(1.f, 0.f, 0.f, 0.f));
    OnSuccess(op, [callback = std::move(callback)](al::Operation& done) {
        if (callback) callback(done.Instance.get());
    });
    return op;
}

AddressableAssetLoader::Handle AddressableAssetLoader::DownloadAsset(const std::string& key,
                                                                     std::function<void(const al::Operation&)> callback) {
    EnsureInitialized();
    al::ClearDependencyCacheAsync(key);
    Handle op = al::DownloadDependenciesAsync(key);
    // The operation owns this callback through its completed member, so a strong handle captured
    // here would make a cycle and keep the operation alive; the weak one does not.
    OnSuccess(op, [callback = std::move(callback), op = std::weak_ptr<al::Operation>(op)](al::Operation& done) {
        if (callback) callback(done);
        // The download's handle releases itself once done.
        if (auto self = op.lock()) al::Release(self);
    });
    return op;
}

void AddressableAssetLoader::ReleaseHandle(const Handle& handle, bool releaseObjectInstance) {
    if (!handle) return;
    // The instance is read through the handle, so it is released first, while the handle is still
    // held.
    if (releaseObjectInstance) al::ReleaseInstance(handle->Instance.get());
    al::Release(handle);
}
