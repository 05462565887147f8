#pragma once
// A loaded scene: it owns its objects (a flat list in creation order; the transform
// tree links them). The persistent scene holds objects marked to survive loads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Scene {
public:
    std::string name;
    int buildIndex = -1;
    std::string path;
    bool isLoaded = true;

    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    int rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend class ComponentIndex;
    std::uint64_t order_ = 0; // creation order among scenes
    std::vector<std::unique_ptr<GameObject>> objects_;
};

} // namespace engine
