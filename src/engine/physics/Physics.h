#pragma once
// Physics settings and queries: named layers and their collision matrix, gravity, and the
// ray, sphere and overlap queries. Every query first brings the world up to date with the
// transforms, so it sees colliders where they are now, even when moved this frame. Casts
// report the nearest hit first; overlaps list colliders in creation order.
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"

namespace engine {

class Collider;
class DecodeContext;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// A set of layers, one bit per layer (0-31).
struct LayerMask {
    int value = 0;

    LayerMask() = default;
    LayerMask(int bits) : value(bits) {}
    operator int() const { return value; }

    // Layer index of a name, or -1.
    static int NameToLayer(const std::string& name);
    // Name of a layer, or "" when it has none.
    static std::string LayerToName(int layer);
    // Bits of the named layers; unknown names add nothing.
    static int GetMask(const std::vector<std::string>& names);
    template <class... Names>
    requires(sizeof...(Names) > 0 &&
             (std::is_convertible_v<const Names&, std::string> && ...)) static int GetMask(const Names&... names) {
        return GetMask(std::vector<std::string>{std::string(names)...});
    }
    // Names a layer (a project setting that outlives engine resets). The built-in layers
    // "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4 and "UI" 5 are named
    // from the start; the game names its own. An empty name clears the layer's name.
    static void SetLayerName(int layer, const std::string& name);
};

// Designer data gives a mask as its bits (an integer) or as a list of layer names.
void DecodeValue(const nlohmann::json& j, LayerMask& out, DecodeContext& ctx);

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
    int triangleIndex = -1; // mesh colliders only
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    // The rigidbody's transform when the collider is attached to one, else the collider's.
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // settings (reset with the engine)
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    // What QueryTriggerInteraction::UseGlobal means; true by default.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Also stops trigger messages between the two. A pair that stops counting this way
    // (or by a layer change, disabling or destruction) is dropped without an exit message.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(Collider* a, Collider* b);
    // Pushes moved transforms into the world; queries and physics steps do it themselves.
    static void SyncTransforms();

    // queries: a collider whose volume contains the origin is not hit by rays or casts
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether the nearest hit along the ray is on `target`, as Raycast's hit.transform() names
    // it; it stops looking once something else is sure to be nearer.
    static bool RaycastMeetsFirst(const glm::vec3& origin, const glm::vec3& direction, const Transform* target,
                                  float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray (one per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere; colliders it overlaps at the start are not reported.
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const glm::vec3& center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

} // namespace engine
