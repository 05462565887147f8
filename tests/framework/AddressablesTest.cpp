// Loading by key through the content catalogue: initialisation first, completions on a later
// frame and only on success, failures logged with their status, and the catalogue's checks.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "MatchTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneManager.h"
#include "engine/media/VideoPlayer.h"
#include "framework/addressables/AddressableAssetLoader.h"
#include "framework/match/MatchRegistration.h"

namespace {

namespace al = engine::addressables;
// The key has the form of a file path, but the loader looks it up in the catalogue like any other
// key.
const std::string kVideo = "Assets/CutSceneAssets/sampleVideo.mp4";

class Addressables : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        engine::RegisterEngineTypes();
        RegisterMatchTypes();
        engine::Engine::Get().CreateScene("Level", 1);
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    // Use this at the start of tests that need a ready loader. A failed ASSERT leaves only this
    // helper, not the test that called it, so a later logic_error in such a test may be a
    // consequence of a failure here.
    void InitializeNow() {
        AddressableAssetLoader::Initialize();
        Frames(2);
        ASSERT_TRUE(AddressableAssetLoader::Initialized());
    }
    // Matches the status as part of the captured error text. The capture keeps growing until it is
    // cleared, so clear it first when an earlier failure could match as well.
    static bool LoggedStatus(const char* status) {
        return engine::Debug::CapturedContains(std::string("Async Operation Status: ") + status, engine::LogType::Error, false);
    }
};

TEST_F(Addressables, LoadingBeforeTheLoaderReportsItsInitialisationThrows) {
    AddressableAssetLoader::Initialize();
    // Caught by hand because EXPECT_THROW checks the type but not the message. The other three
    // entry points must refuse in the same way, with no frame stepped since Initialize.
    try {
        AddressableAssetLoader::LoadAsset<engine::VideoClip>(kVideo, [](std::shared_ptr<engine::VideoClip>) {});
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "We haven't init'd yet!");
    }
    EXPECT_THROW(AddressableAssetLoader::DownloadAsset(kVideo, nullptr), std::logic_error);
    EXPECT_THROW(AddressableAssetLoader::InstantiateObject("KillCam", {}, nullptr), std::logic_error);
    EXPECT_THROW(AddressableAssetLoader::LoadScene("Level_08", al::LoadSceneMode::Single, true, nullptr), std::logic_error);
    Frames(2);
    EXPECT_TRUE(AddressableAssetLoader::Initialized());
}

TEST_F(Addressables, AnAssetOfTheShippedCatalogueArrivesOnALaterFrame) {
    InitializeNow();
    std::shared_ptr<engine::VideoClip> clip;
    auto handle = AddressableAssetLoader::LoadAsset<engine::VideoClip>(kVideo, [&](std::shared_ptr<engine::VideoClip> c) { clip = c; });
    // Callers may rely on the callback running after LoadAsset has returned, so they can store the
    // handle first.
    EXPECT_EQ(clip, nullptr) << "never inside the call";
    Frames(2);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "sampleVideo");
    EXPECT_FLOAT_EQ(clip->length, 12.5f);
    EXPECT_EQ(handle->Status, al::AsyncOperationStatus::Succeeded);
    AddressableAssetLoader::ReleaseHandle(handle, false);
    // Releasing empties the handle's result. The test's own shared pointer to the clip is separate
    // from it.
    EXPECT_EQ(handle->Result, nullptr);
}

TEST_F(Addressables, AKeyedTemplateIsCreatedAtItsPositionAndReleasedWithItsHandle) {
    InitializeNow();
    engine::GameObject* made = nullptr;
    auto handle = AddressableAssetLoader::InstantiateObject("KillCam", {1.f, 2.f, 3.f}, [&](engine::GameObject* go) { made = go; });
    Frames(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->position(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(made->transform()->parent(), nullptr);
    // Passing true marks the handle as one that created an object. The object goes by the next
    // frame, after which the raw pointer is dangling, so the check reads the handle's own
    // reference.
    AddressableAssetLoader::ReleaseHandle(handle, true);
    Frames(1);
    EXPECT_EQ(handle->Instance.get(), nullptr) << "the created object went with its handle";
}

TEST_F(Addressables, FailuresLogTheirStatusAndCallNothing) {
    matchtest::DataRoot data;
    // The data files are written before InitializeNow, so that the catalogue read during
    // initialisation is this one. "present" and "notAScene" point to a file that exists, "gone" to
    // one that does not.
    data.Write("addressables.json", R"({"present": "content/here", "gone": "content/missing", "notAScene": "content/here"})");
    data.Write("content/here.json", R"({"name": "here", "length": 1})");
    InitializeNow();
    struct Case {
        const char* name;
        std::function<AddressableAssetLoader::Handle(bool& called)> start;
    } cases[] = {
        {"unknown key", [](bool& called) { return AddressableAssetLoader::LoadAsset<engine::VideoClip>("nobody", [&called](auto) { called = true; }); }},
        {"missing file", [](bool& called) { return AddressableAssetLoader::LoadAsset<engine::VideoClip>("gone", [&called](auto) { called = true; }); }},
        {"failed download", [](bool& called) { return AddressableAssetLoader::DownloadAsset("gone", [&called](auto&) { called = true; }); }},
        {"no such scene", [](bool& called) { return AddressableAssetLoader::LoadScene("notAScene", al::LoadSceneMode::Single, true, [&called](auto&) { called = true; }); }},
        {"additive scene", [](bool& called) { return AddressableAssetLoader::LoadScene("present", al::LoadSceneMode::Additive, true, [&called](auto&) { called = true; }); }},
    };
    for (const Case& c : cases) {
        // Without clearing, the error logged by the previous case would satisfy the status check
        // of this one.
        engine::Debug::ClearCapture();
        // The callbacks hold a reference to this flag, so it has to live until the frames below
        // have run.
        bool called = false;
        auto handle = c.start(called);
        Frames(2);
        EXPECT_FALSE(called) << c.name;
        EXPECT_EQ(handle->Status, al::AsyncOperationStatus::Failed) << c.name;
        EXPECT_FALSE(handle->OperationException.empty()) << c.name;
        EXPECT_TRUE(LoggedStatus("Failed")) << c.name;
    }
    long long bytes = 0;
    // The counterpart to the failed download: the same call with a working key does run its
    // callback, so the silence above is not just a callback that never fires.
    AddressableAssetLoader::DownloadAsset("present", [&](const al::Operation& op) { bytes = op.DownloadedBytes; });
    Frames(2);
    EXPECT_GT(bytes, 0) << "a download that works passes its result";
}

TEST_F(Addressables, AKeyedSceneLoadsAndIsHandedOver) {
    matchtest::DataRoot data;
    // The scene has to be in the build list as well as in the catalogue. The catalogue entry names
    // its path without the .json ending.
    data.Write("scenes/build.json", R"({"scenes": ["Level_A"]})");
    data.Write("scenes/Level_A.json", R"({"objects": [{"name": "Marker"}]})");
    data.Write("addressables.json", R"({"level": "scenes/Level_A"})");
    InitializeNow();
    std::string loaded;
    AddressableAssetLoader::LoadScene("level", al::LoadSceneMode::Single, true, [&](engine::Scene& s) { loaded = s.name; });
    // More frames than the asset tests use, to leave room for the scene load that follows the key
    // lookup.
    Frames(10);
    EXPECT_EQ(loaded, "Level_A");
    EXPECT_NE(engine::GameObject::Find("Marker"), nullptr);
}

TEST_F(Addressables, ABadCatalogueLeavesTheLoaderUninitialised) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"a": "content/a", "b": "scenes/B"})", true},
        {R"([1, 2])", false},
        {R"({"a": 3})", false},
        {R"({"a": "../outside"})", false},
        {R"({"a": "content/../../outside"})", false},
        {R"({"a": "/etc/passwd"})", false},
        {R"({"a": "c:\\x"})", false},
        {R"({"": "content/a"})", false},
        {R"({"a": "content/a")", false},
    };
    // The first text is the one valid catalogue. The others fail for a wrong top-level type, a
    // value that is not a string, a path that climbs out of the data folder at its start or
    // further in, an absolute or drive path, an empty key, and broken JSON. An error text must be
    // present exactly when no catalogue is returned.
    for (const Case& c : cases) {
        std::string error;
        const auto catalogue = al::ParseCatalogue(c.text, error);
        EXPECT_EQ(catalogue.has_value(), c.ok) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
    matchtest::DataRoot data;
    data.Write("addressables.json", R"({"a": "../../etc/passwd"})");
    // The same rule seen through the loader: a rejected catalogue does not throw, it logs a
    // failure and leaves the loader refusing work.
    AddressableAssetLoader::Initialize();
    Frames(2);
    EXPECT_FALSE(AddressableAssetLoader::Initialized());
    EXPECT_TRUE(LoggedStatus("Failed"));
}

} // namespace
