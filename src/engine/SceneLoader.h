#pragma once
// Builds scene files and templates (prefabs) into objects through the ComponentRegistry.
//
// Scene file, data/scenes/<Name>.json:
//   {"objects": [<object>, ...]}
// Template, data/templates/<Name>.json: one <object>, the root ("name" defaults to <Name>).
// <object>:
//   {"name": "Door", "tag": "Untagged", "layer": 0, "active": true,
//    "transform": {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z]},
//    "components": [{"type": "kv_Door", "enabled": true, "<field>": <value>, ...}],
//    "children": [<object>, ...]}
//   Every key is optional; the transform is local to the parent.
// A placed template: {"template": "Enemy", <object keys as overrides>,
//                     "overrides": {"Child/Path": {<object keys>}, ...}}
//   name/tag/layer/active and transform keys replace the template's; the n-th override
//   component of a type merges its fields into the n-th component of that type (appended
//   when there is none); children are appended; "overrides" does the same for descendants.
// References {"ref": "A/B"}: in a scene, a path of names from a root object of the file;
// inside a template, a path below the template root ("" is the root itself). A path not
// found there is looked up in the enclosing template or scene, then among the root
// objects of every loaded scene.
//
// Errors name the file, object and field, are logged, and skip only the faulty part.
// Limits: objects nested deeper than kMaxNesting levels (templates counted as the levels
// they add) are refused, and a file that would expand to more than kMaxObjects objects
// is refused whole; the files themselves are held to Resources' size and nesting limits.
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"

namespace engine {

class Scene;

class SceneLoader {
public:
    static constexpr int kMaxNesting = 64;
    static constexpr size_t kMaxObjects = 100000;

    // Creates every object of `doc` in `scene`, resolves references, then runs Awake and
    // OnEnable in file order. `file` names the document in errors. Returns the errors.
    static std::vector<std::string> BuildScene(const Json& doc, const std::string& file, Scene& scene);

    // Builds a copy of an object description (a template document). `name` names the
    // root; `parent` may be null (the copy goes to the active scene). When `position`
    // and `rotation` are given they are the root's world pose; otherwise the
    // description's pose is local to `parent`. Returns null when nothing was built.
    static GameObject* BuildObject(const Json& description, const std::string& name, const std::string& file,
                                   Transform* parent, const glm::vec3* position, const glm::quat* rotation,
                                   std::vector<std::string>* errors = nullptr);

    // The (template-expanded) description an object was built from; null for objects
    // made in code.
    static std::shared_ptr<const Json> SourceOf(const GameObject* go);
};

// Copies of data/templates/<templateName>.json, named "<templateName>(Clone)".
GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
GameObject* Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// Copies of a template document already in hand (e.g. from Resources::LoadJson).
GameObject* InstantiateFromJson(const Json& templateDocument, const std::string& templateName,
                                Transform* parent = nullptr);
GameObject* InstantiateFromJson(const Json& templateDocument, const std::string& templateName,
                                const glm::vec3& position, const glm::quat& rotation, Transform* parent = nullptr);
// Copies of an object built from a scene or template, named "<name>(Clone)": rebuilt from
// the description it was made from, with the original's current name, tag, layer,
// active flag and pose; field values changed at run time and components added in code
// are not copied. An object made in code cannot be copied (error, null).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

} // namespace engine
