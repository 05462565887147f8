/*
 * Filters the scene's flat object list down to objects without a parent, keeping list order.
 */
#include "engine/Scene.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (!go->transform()->parent()) out.push_back(go.get());
    return out;
}

} // namespace engine
