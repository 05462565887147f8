/*
 * Turns JSON object descriptions into live objects. Expander replaces template references by their
 * contents and merges overrides into them; Builder creates objects and components from the result
 * and gathers references given as paths; ResolveRefs fills those in once the whole tree stands, so
 * a reference may point to something described later. Building and resolving run between the
 * engine's BeginBuild and EndBuild. Errors are gathered along the way, and many bad parts are
 * skipped while the rest is built. The expanded description of each built object is remembered by
 * instance id, and cloning builds from that description.
 */
#include "engine/SceneLoader.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace engine {

// Where reference paths are looked up: below a template root, or from the roots of a
// scene file; an unresolved path goes on to the enclosing scope.
struct RefScope {
    // Set for a template or a copy, where paths start below this object. It is null for a scene
    // file, where the first part of a path names one of `roots`. Resolve picks the kind of lookup
    // by this field.
    Ref<GameObject> root;
    // A copy of a built object also answers the paths its original was referred to by.
    std::string prefix;
    std::vector<Ref<GameObject>> roots;
    // Null for the outermost scope, after which Resolve turns to the loaded scenes.
    std::shared_ptr<RefScope> parent;
};

namespace {

// Internal markers left on expanded template roots.
constexpr const char* kTemplateKey = "$template";
// Names the file a template root came from. Build passes it down to the children, so errors inside
// a template name the template's file and not the scene's.
constexpr const char* kFileKey = "$file";

const std::string kTemplateFolder = "templates/";

std::string TemplateFile(const std::string& name) { return kTemplateFolder + name + ".json"; }

// j[key] when it is a string, else "" (descriptions are unchecked while being merged).
std::string StringAt(const Json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// ---------------------------------------------------------------- template expansion

struct Expander {
    DecodeContext& ctx;
    // Holds just the chain of templates now open, so siblings may use the same template while one
    // that contains itself is refused.
    std::vector<std::string> stack; // templates being expanded, to catch cycles
    std::string root;               // the file being built, for the limit's message
    // Counts over the whole run of the expander, so many small roots reach the limit just as one
    // large tree does.
    size_t objects = 0;             // expanded so far, against SceneLoader::kMaxObjects
    // Once set, further Expand calls fail at once. Callers have to test it themselves, because a
    // parent still succeeds when one of its children was refused.
    bool full = false;              // the object limit was reached (reported once)

    // For messages about nodes not yet expanded. A node that uses a template often has no name of
    // its own, so the template's name stands in.
    static std::string NameOf(const Json& node) {
        if (node.is_object() && node.contains("name") && node["name"].is_string()) return node["name"].get<std::string>();
        if (node.is_object() && node.contains("template") && node["template"].is_string())
            return node["template"].get<std::string>();
        return "?";
    }

    // A plain object description with every template reference replaced by its contents.
    // `depth` is the object's level (1 for a root). Each node is copied once, without its
    // children, which are expanded into the copy: the work is linear in the output.
    bool Expand(const Json& node, const std::string& file, Json& out, int depth = 1) {
        if (!node.is_object()) {
            ctx.Error(file + ": expected an object description, got " + std::string(node.type_name()));
            return false;
        }
        if (depth > SceneLoader::kMaxNesting) {
            ctx.Error(file + ": object '" + NameOf(node) + "': objects nested deeper than " +
                      std::to_string(SceneLoader::kMaxNesting) + " levels");
            return false;
        }
        if (full) return false;
        // Templates can multiply: if each one uses the next twice, ten levels already give 1024
        // objects at the bottom. Counting while expanding stops this before the output gets large.
        if (++objects > SceneLoader::kMaxObjects) {
            full = true;
            ctx.Error(root + ": more than " + std::to_string(SceneLoader::kMaxObjects) +
                      " objects once templates are expanded");
            return false;
        }
        if (!node.contains("template")) {
            // A "children" value that is not an array is copied as it is, so that Build can report
            // its type.
            out = Json::object();
            for (auto it = node.begin(); it != node.end(); ++it)
                if (it.key() != "children" || !it->is_array()) out[it.key()] = *it;
            if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
                out["children"] = ExpandChildren(*kids, file, depth + 1);
            return true;
        }
        const std::string where = file + ": object '" + NameOf(node) + "'";
        if (!node["template"].is_string()) {
            ctx.Error(where + ": wrong type for 'template': expected string");
            return false;
        }
        const std::string name = node["template"].get<std::string>();
        if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
            ctx.Error(where + ": template '" + name + "' includes itself");
            return false;
        }
        auto doc = Resources::LoadJson(kTemplateFolder + name);
        if (!doc) {
            ctx.Error(where + ": unknown template '" + name + "'");
            return false;
        }
        // Without this the node would count twice. A template with no children takes the count
        // from 0 to 1 above, back to 0 here, and to 1 again when its root is expanded.
        --objects; // the template's root stands for this node
        if (!ExpandTemplate(*doc, name, out, depth)) return false;
        // Merged after the template is expanded, so the keys of the referring node win over the
        // template's own.
        Merge(out, node, file, where, depth);
        return true;
    }

    Json ExpandChildren(const Json& kids, const std::string& file, int depth) {
        Json out = Json::array();
        for (auto& child : kids) {
            Json expanded;
            // A child that fails is left out, its error already reported, and its siblings stay.
            if (Expand(child, file, expanded, depth)) out.push_back(std::move(expanded));
        }
        return out;
    }

    bool ExpandTemplate(const Json& doc, const std::string& name, Json& out, int depth = 1) {
        // The name is on the stack only while the template's own contents are expanded. Children
        // that the referring node adds are merged after the pop, so they may use the same template
        // again.
        stack.push_back(name);
        const bool ok = Expand(doc, TemplateFile(name), out, depth);
        stack.pop_back();
        if (!ok) return false;
        // The file name serves as the object's name only when the template, or one it builds on,
        // has given none.
        if (!out.contains("name")) out["name"] = name;
        // When a template's root itself uses another template, the inner call has already set both
        // markers. The outer call overwrites them, so the outer template's name and file stand.
        out[kTemplateKey] = name;
        out[kFileKey] = TemplateFile(name);
        return true;
    }

    // Follows child names down from `node`, whose own name is not part of the path. For "Body/Arm"
    // the first pass takes "Body" and moves start to 5; the second finds no slash, takes "Arm" and
    // stops. Among children with the same name the first wins.
    static Json* FindDescendant(Json& node, const std::string& path) {
        Json* at = &node;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Json* next = nullptr;
            if (at->contains("children") && (*at)["children"].is_array())
                for (auto& child : (*at)["children"])
                    if (StringAt(child, "name") == part) {
                        next = &child;
                        break;
                    }
            if (!next) return nullptr;
            at = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }

    // Applies the override keys of `over` to the expanded description `base`.
    // `depth`: the level of `base`; added children are one below it.
    void Merge(Json& base, const Json& over, const std::string& file, const std::string& where, int depth) {
        for (auto it = over.begin(); it != over.end(); ++it) {
            const std::string& key = it.key();
            const Json& value = it.value();
            // Already dealt with by Expand. Inside an "overrides" entry the key has no effect, as
            // those entries are merged without being expanded.
            if (key == "template") continue;
            if (key == "transform" && value.is_object() && base.contains("transform") && base["transform"].is_object()) {
                // Merged field by field: an override that gives only a position keeps the
                // template's rotation and scale. If the base has no transform object, the last
                // branch copies the value whole.
                for (auto t = value.begin(); t != value.end(); ++t) base["transform"][t.key()] = t.value();
            } else if (key == "components" && value.is_array()) {
                if (!base.contains("components") || !base["components"].is_array()) base["components"] = Json::array();
                // Counts the entries of each type met so far in the override list, so that the
                // second "Light" there pairs with the second "Light" of the template.
                std::map<std::string, int> seen;
                for (auto& oc : value) {
                    Json* target = nullptr;
                    if (oc.is_object() && oc.contains("type") && oc["type"].is_string()) {
                        const std::string type = oc["type"].get<std::string>();
                        // The nth match is found by counting down, and only on entries of the same
                        // type. With Light, Door, Light in the base and nth 1, the first Light
                        // lowers it to 0, Door leaves it alone and the second Light is the target.
                        int nth = seen[type]++;
                        for (auto& bc : base["components"])
                            if (StringAt(bc, "type") == type && nth-- == 0) {
                                target = &bc;
                                break;
                            }
                    }
                    if (target) {
                        // Each field given replaces the old value whole, nested objects included;
                        // fields not given keep the template's value.
                        for (auto f = oc.begin(); f != oc.end(); ++f) (*target)[f.key()] = f.value();
                    } else {
                        // An entry with no partner becomes an additional component. Malformed
                        // entries land here too and are reported by BuildComponents.
                        base["components"].push_back(oc);
                    }
                }
            } else if (key == "children" && value.is_array()) {
                if (!base.contains("children") || !base["children"].is_array()) base["children"] = Json::array();
                // Children are added and do not replace one of the same name. Changing a child
                // that the template already has takes an "overrides" path.
                for (auto& child : ExpandChildren(value, file, depth + 1)) base["children"].push_back(std::move(child));
            } else if (key == "overrides") {
                if (!value.is_object()) {
                    ctx.Error(where + ": wrong type for 'overrides': expected an object of paths");
                    continue;
                }
                // Each key is a path below `base` and each value is merged by the same rules, so
                // an override may itself hold components, children and further overrides.
                for (auto o = value.begin(); o != value.end(); ++o) {
                    Json* target = FindDescendant(base, o.key());
                    if (!target) {
                        ctx.Error(where + ": override path '" + o.key() + "' not found in the template");
                    } else if (!o.value().is_object()) {
                        ctx.Error(where + ": override '" + o.key() + "': expected an object");
                    } else {
                        // The depth must be the target's own level for the nesting limit to hold.
                        // With `base` at level 1, "Body/Arm" has one slash and gives 1 + 1 + 1 =
                        // 3.
                        Merge(*target, o.value(), file, where + " > '" + o.key() + "'",
                              depth + static_cast<int>(std::count(o.key().begin(), o.key().end(), '/')) + 1);
                    }
                }
            } else {
                // Wrong-typed keys land as they are: the builder reports them.
                base[key] = value;
            }
        }
    }
};

// ---------------------------------------------------------------- sources kept for cloning

struct SourceEntry {
    // Weak, so the entry does not keep the life block in memory. It also tells whether the entry
    // still belongs to a living object.
    std::weak_ptr<LifeBlock> life;
    // Points into the expanded document and shares its ownership, so the whole document stays in
    // memory while an entry for one of its objects does.
    std::shared_ptr<const Json> node;
    std::string file;
    // Empty for a template's root, since paths start anew there.
    std::string scopePath; // path of the object in the scope it was built in
};
std::map<int, SourceEntry>& Sources() {
    static std::map<int, SourceEntry> sources;
    return sources;
}
void RememberSource(GameObject* go, std::shared_ptr<const Json> node, const std::string& file,
                    const std::string& scopePath) {
    auto& sources = Sources();
    // Entries of dead objects are dropped only when the map reaches this size, not on each build.
    static size_t pruneAt = 1024;
    if (sources.size() >= pruneAt) {
        std::erase_if(sources, [](const auto& kv) {
            auto life = kv.second.life.lock();
            return !life || !life->alive;
        });
        // Doubling the number of survivors spreads the cost of the sweep: 900 left gives a next
        // sweep at 1800, while 300 left gives 1024.
        pruneAt = std::max<size_t>(1024, sources.size() * 2);
    }
    sources[go->GetInstanceID()] = SourceEntry{go->Life(), std::move(node), file, scopePath};
}
const SourceEntry* FindSource(const GameObject* go) {
    auto it = Sources().find(go->GetInstanceID());
    // The id alone is not trusted: the entry must also share its life block with this very object.
    if (it == Sources().end() || it->second.life.lock() != go->Life()) return nullptr;
    // The pointer stays valid while copies are built, because adding to a std::map does not move
    // its other nodes and the sweep removes only entries of dead objects. CloneObject relies on
    // this.
    return &it->second;
}

// ---------------------------------------------------------------- building

const std::vector<std::string> kObjectKeys = {"name", "tag", "layer", "active", "transform", "components", "children",
                                              kTemplateKey, kFileKey};
// Keys of a component entry that BuildComponents reads itself, as opposed to fields of the
// component.
const std::vector<std::string> kComponentReserved = {"type", "enabled"};

GameObject* FindByPath(const std::vector<GameObject*>& roots, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // Several roots may share a name. If the rest of the path is not found below one of them, the
    // search goes on to the next.
    for (GameObject* r : roots) {
        if (!r || r->name != first) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// Searches from the innermost scope outwards, then the loaded scenes, then the persistent scene.
// The first hit wins, so a name inside a template hides the same name further out.
GameObject* Resolve(const std::string& path, const std::shared_ptr<RefScope>& scope) {
    for (RefScope* s = scope.get(); s; s = s->parent.get()) {
        if (GameObject* root = s->root.get()) {
            if (!s->prefix.empty()) {
                // Keeps references inside a copy within the copy. If the original was at
                // "Level/Enemy", the path "Level/Enemy/Gun" loses its first 12 characters and
                // "Gun" is looked up below the copy.
                if (path == s->prefix) return root;
                if (path.starts_with(s->prefix + "/"))
                    if (Transform* t = root->transform()->Find(path.substr(s->prefix.size() + 1))) return t->gameObject();
            }
            // An empty path means the root of the nearest template or copy.
            if (path.empty()) return root;
            if (Transform* t = root->transform()->Find(path)) return t->gameObject();
        } else {
            std::vector<GameObject*> roots;
            for (auto& r : s->roots)
                if (r) roots.push_back(r.get());
            if (GameObject* go = FindByPath(roots, path)) return go;
        }
    }
    // Reached when no scope knows the path. Roots waiting to be destroyed are left out, so a
    // reference does not bind to an object about to go.
    std::vector<GameObject*> roots;
    for (Scene* sc : Engine::Get().LoadedScenes())
        for (GameObject* r : sc->GetRootGameObjects())
            if (!r->IsPendingDestroy()) roots.push_back(r);
    for (GameObject* r : Engine::Get().PersistentScene()->GetRootGameObjects())
        if (!r->IsPendingDestroy()) roots.push_back(r);
    return FindByPath(roots, path);
}

class Builder {
public:
    DecodeContext ctx;
    Scene* scene = nullptr;
    std::shared_ptr<const Json> doc; // owns every node handed to Build

    // A Builder can accept references because ResolveRefs settles them at the end of the build.
    Builder() { ctx.allowRefs = true; }

    // `parentPath`: the parent's path in the current scope ("" at the top of a file or template).
    GameObject* Build(const Json& node, const std::string& inheritedFile, Transform* parent,
                      std::shared_ptr<RefScope> scope, const std::string& parentPath,
                      const std::string* nameOverride = nullptr, const std::string& copyPrefix = {}) {
        // The marker sits on template roots; objects below one get the file through
        // `inheritedFile`.
        const std::string file =
            node.contains(kFileKey) && node[kFileKey].is_string() ? node[kFileKey].get<std::string>() : inheritedFile;
        std::string name = "GameObject";
        // Used for the root of a copy, whose name differs from the one in its description.
        if (nameOverride) {
            name = *nameOverride;
        } else if (node.contains("name")) {
            if (node["name"].is_string())
                name = node["name"].get<std::string>();
            else
                Fail(file + ": object '?': wrong type for 'name': expected string");
        }
        const std::string where = file + ": object '" + name + "'";

        GameObject* go = Engine::Get().CreateGameObject(name, scene);
        if (parent) go->transform()->SetParent(parent, false);
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (node.contains(kTemplateKey)) {
            // A template root opens its own scope, so paths written in the template are looked up
            // below this object before anything outside it.
            auto inner = std::make_shared<RefScope>();
            inner->root = Ref<GameObject>(go);
            inner->prefix = copyPrefix;
            inner->parent = scope;
            scope = inner;
            // Paths of the children start below this root: a child "Gun" is recorded as "Gun", not
            // "Enemy/Gun".
            path.clear();
        } else if (scope && !scope->root && !parent) {
            scope->roots.push_back(Ref<GameObject>(go));
        }
        // The pointer shares ownership with `doc` but points at this node, so `doc` must be set
        // before Build and must contain the node.
        RememberSource(go, std::shared_ptr<const Json>(doc, &node), file, path);

        ctx.where = where;
        // The context is shared by the whole recursion, so place and scope are set again for each
        // object before its values are decoded.
        ctx.scope = scope;
        for (auto it = node.begin(); it != node.end(); ++it)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
                ctx.Error("unknown key '" + it.key() + "'");
        Read(node, "tag", go->tag);
        // Read returns true only for a value that decoded, so the range test does not add a second
        // error to a wrong type. A layer of 40 is reported and becomes 0.
        if (Read(node, "layer", go->layer) && (go->layer < 0 || go->layer > 31)) {
            ctx.Error("layer " + std::to_string(go->layer.value()) + " out of range 0-31");
            go->layer = 0;
        }
        bool active = true;
        if (Read(node, "active", active) && !active) go->SetActive(false);
        if (node.contains("transform")) ReadTransform(node["transform"], *go->transform(), where);
        if (node.contains("components")) BuildComponents(node["components"], *go, where, scope);
        if (node.contains("children")) {
            const Json& kids = node["children"];
            if (!kids.is_array()) {
                // ReadTransform can return early and leave its own text here, so the place is set
                // again before the error.
                ctx.where = where;
                DecodeContext::FieldGuard guard(ctx, "children");
                ctx.WrongType("array");
            } else {
                for (auto& child : kids) {
                    if (!child.is_object()) {
                        Fail(where + ": child is not an object description");
                        continue;
                    }
                    // Passes on the scope and path as changed above. The depth of this recursion
                    // is bounded, because Expand refuses objects nested beyond kMaxNesting.
                    Build(child, file, go->transform(), scope, path);
                }
            }
        }
        return go;
    }

    // Has to run after the last Build call, since a path may name an object created late. A
    // reference that fails is reported and the others are still set.
    void ResolveRefs() {
        for (auto& ref : ctx.refs) {
            GameObject* target = Resolve(ref.path, ref.scope);
            if (!target) {
                // Two failures are told apart: nothing found at the path, or an object found that
                // lacks the component the field needs.
                Fail(ref.where + ": unresolved reference '" + ref.path + "' for field '" + ref.field + "'");
            } else if (!ref.assign(target)) {
                Fail(ref.where + ": reference '" + ref.path + "' for field '" + ref.field + "': object has no " +
                     (ref.componentType.empty() ? "component of the field's type" : "component '" + ref.componentType + "'"));
            }
        }
        // Drops the stored assignments, so a further call would not repeat them, and lets go of
        // the scopes they hold.
        ctx.refs.clear();
    }

    // For messages that spell out their place in full, independent of ctx.where.
    void Fail(const std::string& message) {
        Debug::LogError(message);
        ctx.errors.push_back(message);
    }

private:
    template <class T>
    bool Read(const Json& node, const char* key, T& out) {
        if (!node.contains(key)) return false;
        DecodeContext::FieldGuard guard(ctx, key);
        // Decoding reports failure through the error list, so an unchanged count means success. An
        // absent key returns false without an error and leaves `out` alone.
        const size_t before = ctx.errors.size();
        DecodeValue(node[key], out, ctx);
        return ctx.errors.size() == before;
    }

    void ReadTransform(const Json& t, Transform& tr, const std::string& where) {
        ctx.where = where + ": transform";
        if (!t.is_object()) return ctx.Error("expected an object");
        // Walks the keys that are present instead of asking for the three known ones, so that a
        // misspelt field is reported. Fields not given keep their current values.
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& key = it.key();
            if (key == "position") {
                Read(t, "position", tr.localPosition);
            } else if (key == "rotation") {
                Read(t, "rotation", tr.localRotation);
            } else if (key == "scale") {
                Read(t, "scale", tr.localScale);
            } else {
                ctx.Error("unknown field '" + key + "'");
            }
        }
        ctx.where = where;
    }

    void BuildComponents(const Json& list, GameObject& go, const std::string& where, const std::shared_ptr<RefScope>& scope) {
        ctx.where = where;
        if (!list.is_array()) {
            DecodeContext::FieldGuard guard(ctx, "components");
            return ctx.WrongType("array");
        }
        auto& registry = ComponentRegistry::Get();
        for (auto& cj : list) {
            // Set again for each entry, because the previous component left its own type in the
            // place text.
            ctx.where = where;
            ctx.scope = scope;
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                ctx.Error("component without a \"type\" name");
                // A bad entry costs only itself: the remaining components are still added.
                continue;
            }
            const std::string type = cj["type"].get<std::string>();
            const ComponentType* info = registry.Find(type);
            if (!info) {
                ctx.Error("unknown component type '" + type + "'");
                continue;
            }
            if (!info->create) {
                ctx.Error("component type '" + type + "' cannot be created (abstract)");
                continue;
            }
            Component* c = go.AddComponent(info->create());
            ctx.where = where + ": component '" + type + "'";
            bool enabled = true;
            // Only an explicit false changes anything; a missing or wrongly typed value leaves the
            // component as created.
            if (Read(cj, "enabled", enabled) && !enabled) c->SetEnabled(false);
            // Fields that refer to other objects may still be unset after this call, until
            // ResolveRefs runs.
            info->apply(*c, cj, ctx, kComponentReserved);
        }
        ctx.where = where;
    }
};

// Shared tail of every instantiation: build, place, resolve, wake. The root carries the
// template marker, so references inside the copy resolve below its root first.
GameObject* BuildCopy(std::shared_ptr<Json> doc, const std::string& file, const std::string& name,
                      const std::string& originalPath, Transform* parent, const glm::vec3* position,
                      const glm::quat* rotation,
                      const std::function<void(GameObject*)>& adjust, std::vector<std::string>& errors) {
    Engine& engine = Engine::Get();
    (*doc)[kFileKey] = file;
    (*doc)[kTemplateKey] = name;
    Builder b;
    // Must come before Build, which records nodes that share ownership of this document.
    b.doc = doc;
    // A copy under a parent goes into the parent's scene, whichever scene is active.
    b.scene = parent ? parent->gameObject()->scene() : engine.ActiveScene();
    engine.BeginBuild();
    // No outer scope is passed, so a path not found inside the copy goes straight to the loaded
    // scenes.
    GameObject* go = b.Build(*doc, file, parent, nullptr, {}, &name, originalPath);
    // Runs before the pose is set, so a position or rotation given by the caller wins over the one
    // a clone takes from its original.
    if (adjust) adjust(go);
    if (position) go->transform()->SetPosition(*position);
    if (rotation) go->transform()->SetRotation(*rotation);
    // Kept inside the build, so that references are filled in before EndBuild ends it.
    b.ResolveRefs();
    engine.EndBuild();
    errors.insert(errors.end(), b.ctx.errors.begin(), b.ctx.errors.end());
    return go;
}

} // namespace

std::vector<std::string> SceneLoader::BuildScene(const Json& doc, const std::string& file, Scene& scene) {
    Engine& engine = Engine::Get();
    Builder b;
    b.scene = &scene;
    if (!doc.is_object()) {
        b.Fail(file + ": expected an object with \"objects\"");
        return b.ctx.errors;
    }
    // Unknown keys are reported but do not stop the scene from being built.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") b.Fail(file + ": unknown key '" + it.key() + "'");
    // A document without "objects" is accepted as a scene with nothing in it.
    if (!doc.contains("objects")) return b.ctx.errors;
    if (!doc["objects"].is_array()) {
        b.Fail(file + ": wrong type for 'objects': expected array");
        return b.ctx.errors;
    }

    // Writes into the builder's own context, so errors from expanding and from building come back
    // in one list, in order.
    Expander expander{b.ctx, {}, file};
    auto expanded = std::make_shared<Json>(Json::array());
    for (auto& node : doc["objects"]) {
        Json out;
        // A top object that cannot be expanded is left out and the others are kept.
        if (expander.Expand(node, file, out)) expanded->push_back(std::move(out));
    }
    if (expander.full) return b.ctx.errors; // refused whole: its parts would not add up to the scene
    // The array must not change from here on, because the remembered sources point at its
    // elements.
    b.doc = expanded;

    // One scope for the whole file, filled as the top objects are built.
    auto scope = std::make_shared<RefScope>();
    engine.BeginBuild();
    for (auto& node : *expanded) b.Build(node, file, nullptr, scope, {});
    b.ResolveRefs();
    engine.EndBuild();
    return b.ctx.errors;
}

GameObject* SceneLoader::BuildObject(const Json& description, const std::string& name, const std::string& file,
                                     Transform* parent, const glm::vec3* position, const glm::quat* rotation,
                                     std::vector<std::string>* errors) {
    // Expansion has its own context here, since BuildCopy creates its own Builder later.
    DecodeContext ctx;
    Expander expander{ctx, {}, file};
    auto expanded = std::make_shared<Json>();
    GameObject* go = nullptr;
    std::vector<std::string> all;
    // Both tests are needed: the root expands successfully even when the object limit cut off
    // something below it. In either case no object is made and null is returned.
    if (expander.Expand(description, file, *expanded) && !expander.full)
        go = BuildCopy(expanded, file, name, {}, parent, position, rotation, nullptr, all);
    // Expansion came first, so its errors go in front of those from building.
    all.insert(all.begin(), ctx.errors.begin(), ctx.errors.end());
    // Replaces what the caller's list held before instead of adding to it.
    if (errors) *errors = std::move(all);
    return go;
}

std::shared_ptr<const Json> SceneLoader::SourceOf(const GameObject* go) {
    // Null for a null object and for one that was not built from a description.
    const SourceEntry* e = go ? FindSource(go) : nullptr;
    return e ? e->node : nullptr;
}

namespace {
GameObject* InstantiateNamed(const std::string& templateName, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation) {
    // The parsed file comes from the cache after the first use, but the template is expanded anew
    // for each instance.
    auto doc = Resources::LoadJson(kTemplateFolder + templateName);
    if (!doc) {
        Debug::LogError("Instantiate: unknown template '" + templateName + "'");
        return nullptr;
    }
    return SceneLoader::BuildObject(*doc, templateName + "(Clone)", TemplateFile(templateName), parent, position,
                                    rotation);
}

// Builds a second object from the original's description. Live values are taken over for the root
// alone: name, tag, layer, pose, scale and active state. Component fields changed since the build,
// and children added since, are not carried over.
GameObject* CloneObject(const GameObject* original, Transform* parent, const glm::vec3* position,
                        const glm::quat* rotation) {
    if (!original) {
        Debug::LogError("Instantiate: the object to copy is null");
        return nullptr;
    }
    const SourceEntry* src = FindSource(original);
    if (!src) {
        Debug::LogError("Instantiate: '" + original->name + "' was not built from a scene or template and cannot be copied");
        return nullptr;
    }
    // A deep copy, because BuildCopy writes its markers into the root node while the original's
    // document stays shared and unchanged.
    auto node = std::make_shared<Json>(*src->node);
    const Transform* ot = original->transform();
    const glm::vec3 worldPos = ot->position();
    const glm::quat worldRot = ot->rotation();
    // BuildCopy calls this before it returns, so capturing local variables by reference holds.
    auto adjust = [&](GameObject* go) {
        go->tag = original->tag;
        go->layer = original->layer;
        Transform* t = go->transform();
        t->localScale = ot->localScale;
        // Under a given parent the local pose is kept, otherwise the world pose. An original at
        // local x 1 below an unrotated, unscaled parent at x 5 stays at local x 1 in the first
        // case and lands at world x 6 in the second.
        if (parent) {
            t->localPosition = ot->localPosition;
            t->localRotation = ot->localRotation;
        } else {
            t->SetPosition(worldPos);
            t->SetRotation(worldRot);
        }
        // The description holds the state at build time, and the original may have been switched
        // on or off since.
        if (go->activeSelf() != original->activeSelf()) go->SetActive(original->activeSelf());
    };
    std::vector<std::string> errors;
    return BuildCopy(node, src->file, original->name + "(Clone)", src->scopePath, parent, position, rotation, adjust,
                     errors);
}
} // namespace

GameObject* Instantiate(const std::string& templateName, Transform* parent) {
    // Without a pose the transform in the template stands, relative to `parent` when there is one.
    return InstantiateNamed(templateName, parent, nullptr, nullptr);
}
GameObject* Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    // The pose is set in world space, even when a parent is given.
    return InstantiateNamed(templateName, parent, &position, &rotation);
}
GameObject* InstantiateFromJson(const Json& templateDocument, const std::string& templateName, Transform* parent) {
    // The name is used for the object and in messages; the contents come from the document passed
    // in, not from a file of that name.
    return SceneLoader::BuildObject(templateDocument, templateName + "(Clone)", TemplateFile(templateName), parent,
                                    nullptr, nullptr);
}
GameObject* InstantiateFromJson(const Json& templateDocument, const std::string& templateName,
                                const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    return SceneLoader::BuildObject(templateDocument, templateName + "(Clone)", TemplateFile(templateName), parent,
                                    &position, &rotation);
}
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return CloneObject(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    // The given pose replaces the one copied from the original, while the original's scale is
    // kept.
    return CloneObject(original, parent, &position, &rotation);
}

} // namespace engine
