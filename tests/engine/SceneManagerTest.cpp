// Scene loading through the build list: when a load takes effect, what survives it,
// asynchronous progress, the sceneLoaded listeners, and requests that cannot load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The probes and the listener in the first test both write here, so one list gives the order of
// events from both.
std::vector<std::string> g_log;

// Scene files reach this type through the string registered in SetUp. Each line carries the
// object's name, so the log tells whose call it was.
class ManagerProbe : public Component {
public:
    void Awake() override { g_log.push_back("Awake " + gameObject()->name); }
    void Start() override { g_log.push_back("Start " + gameObject()->name); }
    void OnDestroy() override { g_log.push_back("OnDestroy " + gameObject()->name); }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name are part of the path, so test processes running side by
        // side do not overwrite each other's files.
        root_ = fs::temp_directory_path() / ("scene_manager_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        // The position in this list is the build index: Boot is 0, Menu 1, Level 2, up to Deep at
        // 5. The calls by number and the expected count of 6 rely on it. NoFile is listed but no
        // file is written for it, so it passes the list check and fails when its asset is looked
        // up.
        Write("build", R"({"scenes": ["Boot", "Menu", "Level", "NoFile", "Broken", "Deep"]})");
        Write("Boot", R"({"objects": []})");
        Write("Menu", R"({"objects": [{"name": "MenuThing", "components": [{"type": "ManagerProbe"}]}]})");
        Write("Level", R"({"objects": [{"name": "LevelThing", "components": [{"type": "ManagerProbe"}]}]})");
        // Cut off inside the array, so the file exists but does not parse.
        Write("Broken", R"({"objects": [)");
        // 20,000 objects each the child of the one before.
        std::string deep = R"({"objects": [)";
        // Each pass opens one object and one array, so with the outer pair the text is 40,002
        // levels deep, far past the limit of 256. The second loop closes both for each pass.
        for (int i = 0; i < 20000; ++i) deep += R"({"name": "L", "children": [)";
        for (int i = 0; i < 20000; ++i) deep += "]}";
        Write("Deep", deep + "]}");
        Resources::SetDataRoot(root_.string());
        Engine::Reset();
        Debug::echo() = false;
        Debug::ClearCapture();
        // Cleared after the reset, so lines written while leftover objects go away do not count
        // for this test.
        g_log.clear();
        ComponentRegistry::Get().Register<ManagerProbe>("ManagerProbe");
    }
    // The engine, the data root and the echo flag are shared by the whole process, so they are put
    // back for the tests that follow.
    void TearDown() override {
        Engine::Reset();
        Resources::SetDataRoot(Resources::DefaultDataRoot());
        Debug::echo() = true;
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "scenes" / (name + ".json")) << text;
    }
    static void Frame() { Engine::Get().Step(1.f / 60.f); }
    static bool Logged(const std::string& line) { return std::find(g_log.begin(), g_log.end(), line) != g_log.end(); }
    // An absent line gives g_log.size(), one past the last index, so it never compares below a
    // line that is present.
    static size_t IndexOf(const std::string& line) {
        return static_cast<size_t>(std::find(g_log.begin(), g_log.end(), line) - g_log.begin());
    }

    fs::path root_;
};

TEST_F(SceneManagerTest, LoadTakesEffectNextFrameReplacingTheSceneAndKeepingPersistentObjects) {
    EXPECT_EQ(SceneManager::GetActiveScene().name, "");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, -1);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 6);

    SceneManager::LoadScene("Menu");
    EXPECT_EQ(GameObject::Find("MenuThing"), nullptr) << "nothing happens before the next frame";
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    // A Ref tests false once its object is destroyed, so it can be checked after the next load,
    // when a raw pointer would dangle.
    Ref<GameObject> menuThing(GameObject::Find("MenuThing"));
    ASSERT_TRUE(menuThing);
    GameObject* keeper = CreateGameObject("Keeper");
    keeper->AddComponent<ManagerProbe>();
    // Keeper is created while Menu is active, so without this mark it would be replaced along with
    // Menu.
    DontDestroyOnLoad(keeper);

    std::vector<std::string> heard;
    const int token = SceneManager::AddSceneLoadedListener([&](Scene& s) {
        heard.push_back(s.name);
        g_log.push_back("loaded " + s.name);
    });
    SceneManager::LoadScene(2);
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_FALSE(menuThing);
    EXPECT_TRUE(Logged("OnDestroy MenuThing"));
    EXPECT_FALSE(Logged("OnDestroy Keeper"));
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(heard, std::vector<std::string>{"Level"});
    // Objects of the new scene are awake when listeners run, but their Start comes later, so a
    // listener can still prepare them.
    EXPECT_LT(IndexOf("Awake LevelThing"), IndexOf("loaded Level"));
    EXPECT_LT(IndexOf("loaded Level"), IndexOf("Start LevelThing"));

    SceneManager::RemoveSceneLoadedListener(token);
    SceneManager::LoadScene("Menu");
    Frame();
    EXPECT_EQ(heard, std::vector<std::string>{"Level"});
}

TEST_F(SceneManagerTest, ScenesThatCannotLoadAreErrorsAndChangeNothing) {
    SceneManager::LoadScene("Menu");
    Frame();
    Ref<GameObject> menuThing(GameObject::Find("MenuThing"));
    struct Case {
        std::function<void()> request;
        const char* error;
    };
    // The requests fail at different stages: unknown names and indices at the build list, NoFile
    // at the asset lookup, Broken and Deep in the parser. For a scene outside the list the async
    // call returns null instead of an operation.
    const std::vector<Case> cases = {
        {[] { SceneManager::LoadScene("Nope"); }, "scene 'Nope' is not in the build list"},
        {[] { SceneManager::LoadScene(9); }, "no scene at build index 9"},
        {[] { SceneManager::LoadScene(-1); }, "no scene at build index -1"},
        {[] { SceneManager::LoadScene("NoFile"); }, "no asset named 'scenes/NoFile'"},
        {[] { SceneManager::LoadScene("Broken"); }, "scenes/Broken.json: malformed JSON"},
        {[] { SceneManager::LoadScene("Deep"); }, "scenes/Deep.json: arrays and objects nested deeper than 256 levels"},
        {[] { EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr); }, "scene 'Nope' is not in the build list"},
        {[] { EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr); }, "no scene at build index 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Emptied before the request and checked after the frame, so the error counts whether the
        // call or the load raises it.
        Debug::ClearCapture();
        c.request();
        Frame();
        EXPECT_TRUE(Debug::CapturedContains(c.error, LogType::Error, false));
        EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
        EXPECT_TRUE(menuThing);
    }
}

TEST_F(SceneManagerTest, AsyncLoadClimbsToNinetyPercentOverFramesThenCompletes) {
    SceneManager::LoadScene("Menu");
    Frame();
    auto op = SceneManager::LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    bool completed = false;
    op->completed = [&](AsyncOperation&) { completed = true; };
    std::vector<float> progress;
    // The cap of ten frames ends the loop if the operation never finishes.
    while (!op->isDone && progress.size() < 10) {
        Frame();
        progress.push_back(op->progress);
        if (!op->isDone) {
            EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
        }
    }
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    EXPECT_FLOAT_EQ(progress[2], 0.9f);
    EXPECT_FLOAT_EQ(progress[3], 1.f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
}

TEST_F(SceneManagerTest, AsyncLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    // Set before the first frame, so the operation cannot complete earlier. Ten frames are well
    // over the four that a free load takes.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("MenuThing"), nullptr);

    // A later request waits behind the held one.
    SceneManager::LoadScene("Level");
    Frame();
    EXPECT_EQ(GameObject::Find("LevelThing"), nullptr);

    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    // Requests run in order, one activation per frame: the held Menu first, then Level.
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
}

TEST_F(SceneManagerTest, AListenerMayRemoveItselfWithoutStoppingTheOthers) {
    int first = 0, second = 0;
    // Declared ahead of the lambda and captured by reference, because the value is known only once
    // AddSceneLoadedListener has returned. The listener reads it later, during the load.
    int token = 0;
    token = SceneManager::AddSceneLoadedListener([&](Scene&) {
        ++first;
        SceneManager::RemoveSceneLoadedListener(token);
    });
    // Registered after the listener that removes itself, so this is the one that would be skipped
    // if the removal disturbed the walk.
    SceneManager::AddSceneLoadedListener([&](Scene&) { ++second; });
    SceneManager::LoadScene("Menu");
    Frame();
    SceneManager::LoadScene("Level");
    Frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

} // namespace
