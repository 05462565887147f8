#pragma once
// A static facade over the addressable-asset loader: it initialises the loader once and
// loads assets, scenes, keyed templates and an asset's dependencies, each with a completion
// callback that is called only on success. Any load before the loader reports itself
// initialised throws "We haven't init'd yet!"; an operation that fails logs
// "Async Operation Status: " with the status name.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/Addressables.h"

class AddressableAssetLoader {
public:
    using Handle = engine::addressables::Handle;
    using LoadSceneMode = engine::addressables::LoadSceneMode;

    static constexpr const char* NotInitialized = "We haven't init'd yet!";
    static constexpr const char* StatusLog = "Async Operation Status: ";
    static constexpr int ScenePriority = 100;

    // True once the loader reported its initialisation complete.
    static bool& Initialized();

    static void Initialize();

    template <class T>
    static Handle LoadAsset(const std::string& key, std::function<void(std::shared_ptr<T>)> onLoadingComplete) {
        EnsureInitialized();
        Handle op = engine::addressables::LoadAssetAsync<T>(key);
        OnSuccess(op, [onLoadingComplete = std::move(onLoadingComplete)](engine::addressables::Operation& done) {
            if (onLoadingComplete) onLoadingComplete(std::static_pointer_cast<T>(done.Result));
        });
        return op;
    }
    static Handle LoadScene(const std::string& key, LoadSceneMode mode, bool activeOnLoad,
                            std::function<void(engine::Scene&)> callback);
    // No rotation, no parent; the loader tracks the object.
    static Handle InstantiateObject(const std::string& key, const glm::vec3& worldPosition,
                                    std::function<void(engine::GameObject*)> callback);
    // Clears the key's cached dependencies, then downloads them.
    static Handle DownloadAsset(const std::string& key, std::function<void(const engine::addressables::Operation&)> callback);
    static void ReleaseHandle(const Handle& handle, bool releaseObjectInstance);

private:
    static void EnsureInitialized();
    // Calls `then` when `op` succeeds; logs its status when it does not.
    static void OnSuccess(const Handle& op, std::function<void(engine::addressables::Operation&)> then);
};
