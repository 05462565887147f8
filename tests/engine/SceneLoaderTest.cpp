// Scene files and templates: field decoding and its errors, references, wake order,
// template placement, overrides and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Wake-up calls in the order they happen, written by each LoaderProbe. SetUp empties it, but Build
// does not, so a test that builds twice sees both runs in one list.
std::vector<std::string> g_log;

// The order counts as well as the names: a scene file may give the number instead, and one test
// expects 2 to load as Fly.
enum class Mode { Idle, Run, Fly };

struct Stats {
    int hp = 10;
    std::vector<std::string> tags;
};

// A second component type, so that typed references have something other than the probe to find,
// and so that a placed template can gain a component it did not have.
class LoaderTarget : public Component {
public:
    int id = 0;
};

// Carries fields of many kinds for the loader to decode, and notes in Awake what it could see at
// that moment. The initialisers are the values a field keeps when the file leaves it out or gets
// it wrong.
class LoaderProbe : public Component {
public:
    // designer fields
    int count = 0;
    unsigned limit = 0;
    float speed = 1.f;
    double weight = 0.0;
    bool flag = false;
    std::string label;
    Mode mode = Mode::Idle;
    glm::vec2 size{0.f};
    glm::vec3 offset{0.f};
    glm::vec4 rect{0.f};
    // glm takes w first, so this is no rotation. In a scene file the field is written as three
    // angles in degrees, not as four quaternion parts.
    glm::quat turn{1.f, 0.f, 0.f, 0.f};
    Color tint;
    std::vector<int> values;
    std::vector<bool> switches;
    std::map<std::string, float> table;
    Stats stats;
    std::vector<Stats> waves;
    // Kept as raw JSON, so its content may have any shape and is not checked against a struct.
    Json extra;
    // The file writes a reference as an object such as {"ref": "Later/Deep"}, and a bare string is
    // refused. The path can name an object that comes later in the file, so it is resolved once
    // the objects exist.
    Ref<GameObject> target;
    Ref<LoaderTarget> other;
    Ref<Transform> anchor;
    std::vector<Ref<GameObject>> list;

    // what Awake saw
    bool targetSetAtAwake = false;
    size_t objectsAtAwake = 0;

    // Takes its notes here because a test that looks after the build cannot tell whether the
    // references were set before or after the component woke.
    void Awake() override {
        targetSetAtAwake = static_cast<bool>(target);
        objectsAtAwake = gameObject()->scene()->objects().size();
        g_log.push_back("Awake " + gameObject()->name);
    }
    void OnEnable() override { g_log.push_back("OnEnable " + gameObject()->name); }
};

// The names given here are the ones used as "type" and as keys in the scene text, and they also
// appear in the expected error messages. A rename must be carried through to both.
void RegisterLoaderTypes() {
    auto& r = ComponentRegistry::Get();
    r.RegisterEnum<Mode>({{"Idle", Mode::Idle}, {"Run", Mode::Run}, {"Fly", Mode::Fly}});
    r.RegisterStruct<Stats>("Stats").Field("hp", &Stats::hp).Field("tags", &Stats::tags);
    r.Register<LoaderTarget>("LoaderTarget").Field("id", &LoaderTarget::id);
    r.Register<LoaderProbe>("LoaderProbe")
        .Field("count", &LoaderProbe::count)
        .Field("limit", &LoaderProbe::limit)
        .Field("speed", &LoaderProbe::speed)
        .Field("weight", &LoaderProbe::weight)
        .Field("flag", &LoaderProbe::flag)
        .Field("label", &LoaderProbe::label)
        .Field("mode", &LoaderProbe::mode)
        .Field("size", &LoaderProbe::size)
        .Field("offset", &LoaderProbe::offset)
        .Field("rect", &LoaderProbe::rect)
        .Field("turn", &LoaderProbe::turn)
        .Field("tint", &LoaderProbe::tint)
        .Field("values", &LoaderProbe::values)
        .Field("switches", &LoaderProbe::switches)
        .Field("table", &LoaderProbe::table)
        .Field("stats", &LoaderProbe::stats)
        .Field("waves", &LoaderProbe::waves)
        .Field("extra", &LoaderProbe::extra)
        .Field("target", &LoaderProbe::target)
        .Field("other", &LoaderProbe::other)
        .Field("anchor", &LoaderProbe::anchor)
        .Field("list", &LoaderProbe::list);
}

// Gives each test an empty data root with a templates folder, a fresh engine and one empty scene.
// Templates are read from disk, while scenes are passed in as text through Build.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("scene_loader_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "templates");
        Resources::SetDataRoot(root_.string());
        Engine::Reset();
        Debug::echo() = false;
        Debug::ClearCapture();
        g_log.clear();
        RegisterLoaderTypes();
        // Created after Engine::Reset, since Build writes into this scene. Tests that reset the
        // engine again for each case must also point scene_ at a new scene.
        scene_ = Engine::Get().CreateScene("Test", 0);
    }
    void TearDown() override {
        Engine::Reset();
        Resources::SetDataRoot(Resources::DefaultDataRoot());
        Debug::echo() = true;
        fs::remove_all(root_);
    }

    // The name is the one a scene or another template uses in its "template" key, without folder
    // or extension.
    void WriteTemplate(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "templates" / (name + ".json")) << text;
    }
    // Wraps an array of objects into a whole scene document and returns the errors of the build.
    // No file scenes/Test.json is written: the path is only the label that the messages begin
    // with.
    std::vector<std::string> Build(const std::string& objectsJson) {
        return SceneLoader::BuildScene(Json::parse("{\"objects\": " + objectsJson + "}"), "scenes/Test.json", *scene_);
    }
    static GameObject* Find(const std::string& path) { return GameObject::Find(path); }
    // Gives the first probe on the object, or null when either the object or the component is
    // missing, so a test should assert on it before it reads fields.
    static LoaderProbe* Probe(const std::string& path) {
        GameObject* go = Find(path);
        return go ? go->GetComponent<LoaderProbe>() : nullptr;
    }
    // Compares whole messages, so the file, the object and the wording must all match. The capture
    // checks elsewhere accept a fragment.
    static bool HasError(const std::vector<std::string>& errors, const std::string& text) {
        for (auto& e : errors)
            if (e == text) return true;
        return false;
    }

    fs::path root_;
    Scene* scene_ = nullptr;
};

TEST_F(SceneLoaderTest, FaultyEntriesAreReportedWithFileObjectAndFieldAndTheRestStillLoads) {
    struct Case {
        const char* fields; // inside the component, beside "label": "ok"
        const char* message;
    };
    // The range cases cover different number forms. -3000000000 is a plain integer too small for
    // 32 bits, 18446744073709551615 is the largest unsigned 64-bit value, and 1e39 lies above the
    // largest 32-bit float, about 3.4e38. Paths in messages combine indexes and dots: in
    // 'waves[1].tags' the first wave {} is valid and the second has the bad tags.
    const std::vector<Case> cases = {
        {R"("bogus": 1)", "component 'LoaderProbe': unknown field 'bogus'"},
        {R"("count": "three")", "component 'LoaderProbe': wrong type for field 'count': expected integer"},
        {R"("count": 2.5)", "component 'LoaderProbe': wrong type for field 'count': expected integer"},
        {R"("limit": -1)", "component 'LoaderProbe': wrong type for field 'limit': expected non-negative integer"},
        // Numbers that do not fit their field are refused, never converted.
        {R"("count": 1e30)", "component 'LoaderProbe': field 'count': 1e+30 is out of range (-2147483648 to 2147483647)"},
        {R"("count": -3000000000)",
         "component 'LoaderProbe': field 'count': -3000000000 is out of range (-2147483648 to 2147483647)"},
        {R"("limit": 18446744073709551615)",
         "component 'LoaderProbe': field 'limit': 18446744073709551615 is out of range (0 to 4294967295)"},
        {R"("values": [1, 1e19])", "component 'LoaderProbe': field 'values[1]': 1e+19 is out of range (-2147483648 to 2147483647)"},
        {R"("mode": 99999999999)",
         "component 'LoaderProbe': field 'mode': 99999999999 is out of range (-2147483648 to 2147483647)"},
        {R"("speed": 1e300)", "component 'LoaderProbe': field 'speed': 1e+300 is out of range for a 32-bit number"},
        {R"("offset": [0, 1e39, 0])",
         "component 'LoaderProbe': field 'offset': a number is out of range for a 32-bit number"},
        {R"("speed": true)", "component 'LoaderProbe': wrong type for field 'speed': expected number"},
        {R"("flag": 1)", "component 'LoaderProbe': wrong type for field 'flag': expected boolean"},
        {R"("offset": [1, 2])", "component 'LoaderProbe': wrong type for field 'offset': expected array of 3 numbers"},
        {R"("tint": [1, 2])", "component 'LoaderProbe': wrong type for field 'tint': expected colour [r, g, b] or [r, g, b, a]"},
        {R"("mode": "Swim")", "component 'LoaderProbe': unknown value 'Swim' for field 'mode'"},
        {R"("values": [1, "x"])", "component 'LoaderProbe': wrong type for field 'values[1]': expected integer"},
        {R"("stats": {"hp": "full"})", "component 'LoaderProbe': wrong type for field 'stats.hp': expected integer"},
        {R"("stats": {"mana": 3})", "component 'LoaderProbe': unknown field 'stats.mana'"},
        {R"("waves": [{}, {"tags": "a"}])", "component 'LoaderProbe': wrong type for field 'waves[1].tags': expected array"},
        {R"("target": "Other")", "component 'LoaderProbe': wrong type for field 'target': expected {\"ref\": \"Path/To/Object\"}"},
        {R"("target": {"ref": "Nowhere"})", "component 'LoaderProbe': unresolved reference 'Nowhere' for field 'target'"},
        {R"("other": {"ref": "Obj"})",
         "component 'LoaderProbe': reference 'Obj' for field 'other': object has no component of the field's type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Every case names its object Obj, so the engine starts afresh and Probe cannot find the
        // object of an earlier case.
        Engine::Reset();
        scene_ = Engine::Get().CreateScene("Test", 0);
        // The faulty field goes in after a good label. The first case becomes a LoaderProbe with
        // "label": "ok", "bogus": 1.
        auto errors = Build(std::string(R"([{"name": "Obj", "components": [{"type": "LoaderProbe", "label": "ok", )") +
                            c.fields + "}]}]");
        EXPECT_TRUE(HasError(errors, std::string("scenes/Test.json: object 'Obj': ") + c.message))
            << (errors.empty() ? "no error" : errors.front());
        // One fault gives exactly one error, so a bad field must not set off follow-up messages.
        // The same text is both returned and logged.
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(Debug::CapturedContains(c.message, LogType::Error, false));
        // The component survives its bad field and keeps the good one beside it.
        ASSERT_NE(Probe("Obj"), nullptr);
        EXPECT_EQ(Probe("Obj")->label, "ok");
    }
}

TEST_F(SceneLoaderTest, FaultyObjectsAndComponentsAreReported) {
    struct Case {
        const char* objects;
        const char* message;
    };
    // These cases also fix what an object is called in a message: its name, else the name of its
    // template, and '?' when the one it has is not a string.
    const std::vector<Case> cases = {
        {R"([{"name": "A", "components": [{"type": "Nope"}]}])", "scenes/Test.json: object 'A': unknown component type 'Nope'"},
        {R"([{"name": "A", "components": [{"speed": 1}]}])", "scenes/Test.json: object 'A': component without a \"type\" name"},
        {R"([{"name": "A", "colour": 1}])", "scenes/Test.json: object 'A': unknown key 'colour'"},
        {R"([{"name": "A", "layer": 40}])", "scenes/Test.json: object 'A': layer 40 out of range 0-31"},
        {R"([{"name": "A", "layer": 1e30}])", "scenes/Test.json: object 'A': field 'layer': 1e+30 is out of range (-2147483648 to 2147483647)"},
        {R"([{"name": "A", "active": "yes"}])", "scenes/Test.json: object 'A': wrong type for field 'active': expected boolean"},
        {R"([{"name": "A", "transform": {"spin": [0, 0, 0]}}])", "scenes/Test.json: object 'A': transform: unknown field 'spin'"},
        {R"([{"name": "A", "transform": {"position": [0, "up", 0]}}])",
         "scenes/Test.json: object 'A': transform: wrong type for field 'position': expected array of 3 numbers"},
        {R"([{"template": "Missing"}])", "scenes/Test.json: object 'Missing': unknown template 'Missing'"},
        {R"([{"template": 3}])", "scenes/Test.json: object '?': wrong type for 'template': expected string"},
        {R"([{"name": 5}])", "scenes/Test.json: object '?': wrong type for 'name': expected string"},
        {R"([{"name": "A", "children": 3}])", "scenes/Test.json: object 'A': wrong type for field 'children': expected array"},
        {R"([{"name": "A", "components": {}}])", "scenes/Test.json: object 'A': wrong type for field 'components': expected array"},
        {R"([{"template": "Odd", "overrides": {"5": {}}}])",
         "scenes/Test.json: object 'Odd': override path '5' not found in the template"},
    };
    // The children are awkward on purpose: one has a number as its name and one is not an object
    // at all. The search for override path '5' has to get past both, and the number 5 does not
    // count as the name "5".
    WriteTemplate("Odd", R"({"children": [{"name": 5}, 7]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        Engine::Reset();
        scene_ = Engine::Get().CreateScene("Test", 0);
        auto errors = Build(c.objects);
        // Only the presence of the message is checked, not the number of errors, so a case may
        // report more than the one listed.
        EXPECT_TRUE(HasError(errors, c.message)) << (errors.empty() ? "no error" : errors.front());
    }
    // The scene document itself.
    auto errors = SceneLoader::BuildScene(Json::parse(R"({"objects": {}})"), "scenes/Test.json", *scene_);
    // "objects" must be an array even when it is empty: {} is refused.
    EXPECT_TRUE(HasError(errors, "scenes/Test.json: wrong type for 'objects': expected array"));
}

TEST_F(SceneLoaderTest, FieldsDecodeIntoTheirMembers) {
    // Sets the fields that are plain values or nested data, in the forms a designer may write.
    // References have a test of their own.
    auto errors = Build(R"([{"name": "Obj", "components": [{"type": "LoaderProbe",
        "count": 3, "limit": 7, "speed": 2.5, "weight": 0.25, "flag": true, "label": "hi", "mode": "Run",
        "size": [1, 2], "offset": [1, 2, 3], "rect": [1, 2, 3, 4], "turn": [0, 90, 0], "tint": [0.5, 0.25, 0],
        "values": [4, 5.0], "switches": [true, false, true], "table": {"a": 1.5},
        "stats": {"tags": ["x"]}, "waves": [{"hp": 1}, {"hp": 2}], "extra": {"free": [1]}}]}])");
    ASSERT_TRUE(errors.empty()) << errors.front();
    LoaderProbe* p = Probe("Obj");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->limit, 7u);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_DOUBLE_EQ(p->weight, 0.25);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mode, Mode::Run);
    EXPECT_EQ(p->size, glm::vec2(1, 2));
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(p->rect, glm::vec4(1, 2, 3, 4));
    const glm::vec3 fwd = p->turn * glm::vec3(0, 0, 1); // 90 degrees about Y turns +Z to +X
    EXPECT_NEAR(fwd.x, 1.f, 1e-5f);
    EXPECT_NEAR(fwd.z, 0.f, 1e-5f);
    // Three numbers are enough for a colour. Alpha is then 1.
    EXPECT_EQ(p->tint, (Color{0.5f, 0.25f, 0.f, 1.f}));
    // 5.0 is accepted for an integer because it has no fraction, unlike the 2.5 that is refused
    // among the faulty entries.
    EXPECT_EQ(p->values, (std::vector<int>{4, 5}));
    EXPECT_EQ(p->switches, (std::vector<bool>{true, false, true}));
    EXPECT_FLOAT_EQ(p->table.at("a"), 1.5f);
    EXPECT_EQ(p->stats.hp, 10) << "unmentioned nested field keeps its default";
    EXPECT_EQ(p->stats.tags, std::vector<std::string>{"x"});
    ASSERT_EQ(p->waves.size(), 2u);
    EXPECT_EQ(p->waves[1].hp, 2);
    EXPECT_EQ(p->extra["free"][0], 1);

    // An enum by number; a component switched off by "enabled".
    Build(R"([{"name": "Num", "components": [{"type": "LoaderProbe", "mode": 2, "enabled": false}]}])");
    // 2 is the position of Fly in Mode. The object itself stays active, and only the component is
    // switched off.
    EXPECT_EQ(Probe("Num")->mode, Mode::Fly);
    EXPECT_FALSE(Probe("Num")->enabled());
}

TEST_F(SceneLoaderTest, ObjectsGetNameTagLayerActiveAndLocalTransform) {
    Build(R"([{"name": "Parent", "tag": "Player", "layer": 8, "transform": {"position": [10, 0, 0]},
               "children": [{"name": "Kid", "transform": {"position": [0, 1, 0], "scale": [2, 2, 2]}},
                            {"name": "Off", "active": false}]}])");
    GameObject* parent = Find("Parent");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->tag, "Player");
    EXPECT_EQ(parent->layer, 8);
    GameObject* kid = Find("Parent/Kid");
    ASSERT_NE(kid, nullptr);
    // Positions in the file are local to the parent: (10, 0, 0) plus (0, 1, 0) puts the child at
    // (10, 1, 0) in the world.
    EXPECT_EQ(kid->transform()->position(), glm::vec3(10, 1, 0));
    EXPECT_EQ(kid->transform()->localScale, glm::vec3(2));
    Transform* off = parent->transform()->Find("Off");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->gameObject()->activeSelf());
}

TEST_F(SceneLoaderTest, ReferencesResolveBeforeAwakeIncludingObjectsLaterInTheFile) {
    // Seeker comes first and points at objects that are read after it, so a loader that resolved
    // each reference as it met it would fail here. Naming the "component" is optional: anchor
    // finds the Transform from the field's own type.
    auto errors = Build(R"([
        {"name": "Seeker", "components": [{"type": "LoaderProbe",
            "target": {"ref": "Later/Deep"},
            "other": {"ref": "Later", "component": "LoaderTarget"},
            "anchor": {"ref": "Later/Deep"},
            "list": [{"ref": "Later"}, {"ref": "Seeker"}, null]}]},
        {"name": "Later", "components": [{"type": "LoaderTarget", "id": 7}],
         "children": [{"name": "Deep"}]}])");
    ASSERT_TRUE(errors.empty()) << errors.front();
    LoaderProbe* p = Probe("Seeker");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->target.get(), Find("Later/Deep"));
    ASSERT_TRUE(p->other);
    EXPECT_EQ(p->other->id, 7);
    EXPECT_EQ(p->anchor.get(), Find("Later/Deep")->transform());
    // A null entry keeps its place as an empty reference, so the list has three items and the
    // later indexes do not shift.
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].get(), Find("Later"));
    EXPECT_EQ(p->list[1].get(), Find("Seeker"));
    EXPECT_FALSE(p->list[2]);
    EXPECT_TRUE(p->targetSetAtAwake);
}

TEST_F(SceneLoaderTest, AwakeAndOnEnableRunInFileOrderOnceEveryObjectExists) {
    Build(R"([
        {"name": "A", "components": [{"type": "LoaderProbe"}], "children": [
            {"name": "A1", "components": [{"type": "LoaderProbe"}]},
            {"name": "A2", "active": false, "components": [{"type": "LoaderProbe"}]}]},
        {"name": "B", "components": [{"type": "LoaderProbe"}, {"type": "LoaderProbe", "enabled": false}]}])");
    // Parents come before children and siblings follow file order, and each component gets its
    // Awake and OnEnable together before the next one wakes. A2 is inactive, so it logs nothing.
    // The second probe on B is disabled: it gets Awake but no OnEnable, which is the lone last
    // entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Awake A", "OnEnable A", "Awake A1", "OnEnable A1", "Awake B", "OnEnable B",
                                               "Awake B"}));
    // A wakes first and yet counts A, A1, A2 and B, so all four objects, the inactive one
    // included, exist before the first Awake.
    EXPECT_EQ(Probe("A")->objectsAtAwake, 4u);
}

TEST_F(SceneLoaderTest, TemplateCopiesAreNamedCloneAndReferToTheirOwnParts) {
    // Inside a template a path starts at the template's root, so "Weapon" is a direct child and ""
    // is the root itself. That lets each copy refer to its own parts whatever name or parent it
    // gets.
    WriteTemplate("Enemy", R"({"components": [{"type": "LoaderProbe", "count": 5, "target": {"ref": "Weapon"},
                                "anchor": {"ref": ""}}],
                               "children": [{"name": "Weapon", "transform": {"position": [0, 0, 1]}}]})");
    GameObject* holder = Engine::Get().CreateGameObject("Holder");
    // Moved away from the origin so that a copy placed under it shows its parent's offset.
    holder->transform()->localPosition = glm::vec3(100, 0, 0);

    // The first copy gets a position and rotation of its own. The second gets only a parent and
    // keeps its local position of zero, so it ends up at (100, 0, 0).
    GameObject* a = Instantiate("Enemy", glm::vec3(1, 2, 3), EulerToQuat(glm::vec3(0, 90, 0)));
    GameObject* b = Instantiate("Enemy", holder->transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, "Enemy(Clone)");
    EXPECT_EQ(b->name, "Enemy(Clone)");
    EXPECT_EQ(a->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(b->transform()->parent(), holder->transform());
    EXPECT_EQ(b->transform()->position(), glm::vec3(100, 0, 0));

    auto* pa = a->GetComponent<LoaderProbe>();
    auto* pb = b->GetComponent<LoaderProbe>();
    EXPECT_EQ(pa->count, 5);
    // Both copies have a child called Weapon, so these two checks fail if either copy picks up the
    // other's.
    EXPECT_EQ(pa->target.get(), a->transform()->Find("Weapon")->gameObject());
    EXPECT_EQ(pb->target.get(), b->transform()->Find("Weapon")->gameObject());
    EXPECT_EQ(pa->anchor.get(), a->transform());
    EXPECT_TRUE(pa->targetSetAtAwake) << "a copy wakes after its references are set";
    // The first copy has finished waking by the time Instantiate returns, so its two entries stand
    // before those of the second.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Awake Enemy(Clone)", "OnEnable Enemy(Clone)", "Awake Enemy(Clone)",
                                               "OnEnable Enemy(Clone)"}));

    // From a document already in hand.
    GameObject* c = InstantiateFromJson(*Resources::LoadJson("templates/Enemy"), "Enemy");
    // The document carries no name, so the second argument supplies it, and the copy is named and
    // linked just as one made by template name.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "Enemy(Clone)");
    EXPECT_EQ(c->GetComponent<LoaderProbe>()->target.get(), c->transform()->Find("Weapon")->gameObject());

    // Cleared so that the error checked below can come only from the unknown template.
    Debug::ClearCapture();
    EXPECT_EQ(Instantiate("Ghost"), nullptr);
    EXPECT_TRUE(Debug::CapturedContains("Instantiate: unknown template 'Ghost'", LogType::Error, false));
}

TEST_F(SceneLoaderTest, PlacedTemplatesTakeOverrides) {
    // Two probes on one object show how overrides pair up: components of the same type are matched
    // in order, the first listed with the first in the template and the second with the second.
    WriteTemplate("Enemy", R"({"tag": "Enemy", "components": [{"type": "LoaderProbe", "count": 5, "label": "grunt"},
                                                              {"type": "LoaderProbe", "count": 6}],
                               "children": [{"name": "Weapon", "components": [{"type": "LoaderProbe", "label": "club"}]}]})");
    // Boss changes its root through its own keys and a part inside the template through
    // "overrides", keyed by the path below the root. LoaderTarget has no partner in the template,
    // so it is added, and Hat joins the template's own children. The second placement changes
    // nothing.
    auto errors = Build(R"([
        {"template": "Enemy", "name": "Boss", "transform": {"position": [0, 0, 9]},
         "components": [{"type": "LoaderProbe", "count": 50}, {"type": "LoaderProbe", "label": "second"},
                        {"type": "LoaderTarget", "id": 3}],
         "overrides": {"Weapon": {"components": [{"type": "LoaderProbe", "label": "axe"}]}},
         "children": [{"name": "Hat"}]},
        {"template": "Enemy"},
        {"name": "Spotter", "components": [{"type": "LoaderProbe", "target": {"ref": "Boss/Weapon"}}]}])");
    ASSERT_TRUE(errors.empty()) << errors.front();
    GameObject* boss = Find("Boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->tag, "Enemy");
    EXPECT_EQ(boss->transform()->position(), glm::vec3(0, 0, 9));
    auto probes = boss->GetComponents<LoaderProbe>();
    // Still two: the listed probes are merged into the template's and not added beside them. The
    // first takes its count from the scene and its label from the template, the second the other
    // way round.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->count, 50);
    EXPECT_EQ(probes[0]->label, "grunt") << "fields not overridden stay the template's";
    EXPECT_EQ(probes[1]->count, 6);
    EXPECT_EQ(probes[1]->label, "second");
    ASSERT_NE(boss->GetComponent<LoaderTarget>(), nullptr);
    EXPECT_EQ(boss->GetComponent<LoaderTarget>()->id, 3);
    EXPECT_EQ(Probe("Boss/Weapon")->label, "axe");
    EXPECT_NE(Find("Boss/Hat"), nullptr);
    EXPECT_EQ(Probe("Enemy/Weapon")->label, "club") << "a plain placement keeps the template's name and fields";
    // From outside, the path uses the name given at the placement, Boss, and goes on into the
    // template's children.
    EXPECT_EQ(Probe("Spotter")->target.get(), Find("Boss/Weapon"));

    // An override for a part that the template lacks is reported, so a misspelt path does not pass
    // unnoticed.
    errors = Build(R"([{"template": "Enemy", "overrides": {"Shield": {"active": false}}}])");
    EXPECT_TRUE(HasError(errors, "scenes/Test.json: object 'Enemy': override path 'Shield' not found in the template"));
}

TEST_F(SceneLoaderTest, TemplatesNestAndACycleIsAnError) {
    // The empty reference is what makes this template useful for nesting: once it is placed inside
    // Knight, it must lead to the sword and not to the knight.
    WriteTemplate("Weapon", R"({"components": [{"type": "LoaderProbe", "label": "blade", "target": {"ref": ""}}]})");
    WriteTemplate("Knight", R"({"children": [{"template": "Weapon", "name": "Sword"}]})");
    WriteTemplate("Loop", R"({"children": [{"template": "Loop"}]})");
    // The Sword name comes from the placement inside Knight, while the component comes from
    // Weapon.
    GameObject* knight = Instantiate("Knight");
    ASSERT_NE(knight, nullptr);
    Transform* sword = knight->transform()->Find("Sword");
    ASSERT_NE(sword, nullptr);
    auto* p = sword->gameObject()->GetComponent<LoaderProbe>();
    EXPECT_EQ(p->label, "blade");
    EXPECT_EQ(p->target.get(), sword->gameObject()) << "\"\" is the root of the template that holds the reference";

    Debug::ClearCapture();
    GameObject* loop = Instantiate("Loop");
    // A template that contains itself still gives an object. The repeated inclusion is reported
    // instead of being followed without end.
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(Debug::CapturedContains("template 'Loop' includes itself", LogType::Error, false));
}

// L1 > L2 > ... > L<levels>, the last one's children holding `innermost` when given.
std::string Nested(int levels, const std::string& innermost = "") {
    // Nested(2, X) gives {"name": "L1", "children": [{"name": "L2", "children": [X]}]}, so X sits
    // at level 3.
    std::string text;
    for (int i = 1; i <= levels; ++i) text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    text += innermost;
    for (int i = 1; i <= levels; ++i) text += "]}";
    return text;
}

TEST_F(SceneLoaderTest, ObjectsNestedDeeperThanTheLimitAreRefusedTemplatesIncluded) {
    // With the limit of 64 that the message states, half is 32: 32 levels holding a Tower of 32
    // make exactly 64 and pass, and 33 make 65 and fail. An odd limit would round half down, and
    // the 33-level style of case would then no longer exceed it.
    const int half = SceneLoader::kMaxNesting / 2;
    WriteTemplate("Tower", Nested(half));
    const std::string tower = R"({"template": "Tower"})";
    struct Case {
        std::string objects;
        bool refused;
    };
    const std::vector<Case> cases = {
        {Nested(SceneLoader::kMaxNesting), false},
        {Nested(half, tower), false}, // a template's levels count where it is placed
        {Nested(SceneLoader::kMaxNesting + 1), true},
        {Nested(half + 1, tower), true},
        {Nested(2000), true}, // refused at the limit, without walking the rest
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Engine::Reset();
        scene_ = Engine::Get().CreateScene("Test", 0);
        const auto errors = Build("[" + cases[i].objects + "]");
        if (!cases[i].refused) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // One error for the whole tree, however many levels lie below the limit. The number 64 is
        // written out in the text, so it must follow a change of kMaxNesting.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("objects nested deeper than 64 levels"), std::string::npos) << errors[0];
    }
}

TEST_F(SceneLoaderTest, TemplatesThatMultiplyPastTheObjectLimitAreRefused) {
    // Each level places the next template twenty times: 20^4 objects at the bottom.
    for (int level = 0; level < 4; ++level) {
        std::string kids;
        // T0 places T1 twenty times, T1 places T2, and so on down to T3, which places T4.
        for (int i = 0; i < 20; ++i)
            kids += std::string(i ? ", " : "") + R"({"template": "T)" + std::to_string(level + 1) + R"("})";
        WriteTemplate("T" + std::to_string(level), R"({"children": [)" + kids + "]}");
    }
    // An empty template is still an object. Counting every level gives 1 + 20 + 400 + 8000 +
    // 160000 = 168421. The first four levels are only 8421, so it is the last one that passes the
    // limit of 100000.
    WriteTemplate("T4", "{}");
    const auto errors = Build(R"([{"template": "T0"}])");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "scenes/Test.json: more than 100000 objects once templates are expanded");
    // A refused scene leaves no objects behind, not even those that came before the limit was
    // reached.
    EXPECT_EQ(scene_->objects().size(), 0u);
}

TEST_F(SceneLoaderTest, CopiesOfBuiltObjectsAreRebuiltFromTheirDescription) {
    // The reference starts from the scene, with Crate/Lid and not just Lid, because this object is
    // written in a scene and not in a template.
    Build(R"([{"name": "Crate", "components": [{"type": "LoaderProbe", "count": 2, "target": {"ref": "Crate/Lid"}}],
               "children": [{"name": "Lid"}]}])");
    GameObject* crate = Find("Crate");
    crate->transform()->SetPosition(glm::vec3(4, 0, 0));
    crate->GetComponent<LoaderProbe>()->count = 99; // run-time state is not copied
    // Unlike the fields, the current name and position do carry over. Renaming also shows that the
    // copy's reference does not depend on the old name still being found.
    crate->name = "Crate (open)";

    GameObject* copy = Instantiate(crate);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Crate (open)(Clone)");
    EXPECT_EQ(copy->transform()->position(), glm::vec3(4, 0, 0));
    auto* p = copy->GetComponent<LoaderProbe>();
    // 2 is the value from the scene text, not the 99 set since.
    EXPECT_EQ(p->count, 2);
    // The described path Crate/Lid is carried over to the copy, so it leads to the copy's own lid
    // and not to the original's.
    EXPECT_EQ(p->target.get(), copy->transform()->Find("Lid")->gameObject());

    Debug::ClearCapture();
    // An object made directly in code has no description to rebuild from, so copying it gives null
    // and an error that names it.
    GameObject* made = Engine::Get().CreateGameObject("Made");
    EXPECT_EQ(Instantiate(made), nullptr);
    EXPECT_TRUE(Debug::CapturedContains("'Made' was not built from a scene or template", LogType::Error, false));
}

} // namespace
