#pragma once
// The level's object pool: rings of ready, inactive copies per template name (hit
// effects, blood, decals), handed out in turn. A copy still in use when its turn comes
// again is taken back and moved: the ring never grows. Copies return by deactivating.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"

class kv_ObjectPooling : public engine::Component {
public:
    struct PreRegister {
        std::string Name;
        std::string Prefab; // template name
        int Lenght = 0;     // copies to make
    };
    struct PoolObject {
        std::string Name;
        std::string Prefab;
        std::vector<engine::Ref<engine::GameObject>> PoolList;
        int CurrentPool = 0; // ring index of the next copy
    };

    std::vector<PreRegister> RegistreOnStart;
    std::vector<PoolObject> PoolObjectList;

    static kv_ObjectPooling* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Makes `count` inactive copies of `prefab` under the pool. A missing template, or a
    // count below 1, is reported and registers nothing.
    void RegisterObject(const std::string& name, const std::string& prefab, int count);
    // The next copy of `name`, moved to the pose and activated; null (logged) when the
    // name was never registered.
    engine::GameObject* Instantiate(const std::string& name, const glm::vec3& position, const glm::quat& rotation);

private:
    engine::GameObject* MakeCopy(const std::string& prefab);
};
