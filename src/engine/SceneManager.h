#pragma once
// Scene loading by name or build index. The build list is data/scenes/build.json
// ({"scenes": ["Boot", ...]}, index = position); each scene is data/scenes/<Name>.json.
//
// A load requested in a frame takes effect at the start of the next one: every loaded
// scene is unloaded (objects marked DontDestroyOnLoad survive), the new scene is built,
// its Awake/OnEnable run, then the sceneLoaded listeners. An asynchronous load climbs to
// 0.9 progress over a few frames, waits there while allowSceneActivation is false, then
// loads and completes. Requests run one per frame in the order made. A request for
// an unknown or unreadable scene logs an error and changes nothing.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AsyncOperation.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

class SceneLoadOperation : public AsyncOperation {
public:
    bool allowSceneActivation = true;
    std::string sceneName;
    int buildIndex = -1;
};

class SceneManager final : public EngineSystem {
public:
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    // Null (with an error logged) for an unknown scene.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

    // The active scene; an empty scene (name "", build index -1) when none is loaded.
    static Scene& GetActiveScene();
    // Loaded scenes, not counting the one holding DontDestroyOnLoad objects.
    static int sceneCount();
    static int sceneCountInBuildSettings();
    // -1 / "" when not in the build list.
    static int GetBuildIndexByName(const std::string& name);
    static std::string GetSceneNameByBuildIndex(int buildIndex);

    // Called after a scene was built and woken. Returns a token for removal.
    static int AddSceneLoadedListener(std::function<void(Scene&)> listener);
    static void RemoveSceneLoadedListener(int token);

    // Frame hook: runs pending loads before anything else in the frame.
    void OnFrameStart() override;
    int Order() const override { return -1000; }

private:
    struct Request {
        std::string name;
        int buildIndex = -1;
        std::shared_ptr<const nlohmann::json> doc;
        std::shared_ptr<SceneLoadOperation> op; // null for a synchronous load
        int framesWaited = 0;
    };
    static SceneManager& Instance();
    // Looks the scene up and reads its file; false (error logged) when it cannot load.
    static bool Prepare(const std::string& name, int buildIndex, Request& out);
    static std::vector<std::string> BuildList();
    void Load(Request& request);

    std::deque<Request> pending_;
    std::vector<std::pair<int, std::function<void(Scene&)>>> listeners_;
    int nextToken_ = 1;
};

} // namespace engine
