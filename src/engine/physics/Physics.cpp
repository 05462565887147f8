/*
 * Static front for the engine's PhysicsWorld: settings and queries find the world on each call and
 * forward to it, with small adaptations such as turning a line segment into a ray. Layer names
 * live apart from the world, in one static table of 32 slots, so replacing the world does not
 * touch them. Masks decoded from JSON name lists read that table, so a game's own layer names must
 * be set before such data is decoded.
 */
#include "engine/physics/Physics.h"

#include <array>

#include <glm/geometric.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Filled on first use, so it is ready even when called during static initialisation. The slots not
// listed start empty, which means unnamed. The table is returned by reference, so SetLayerName's
// change is seen by every later lookup.
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// Looked up on each call, so no reference to a world is kept between calls.
PhysicsWorld& World() { return Engine::Get().System<PhysicsWorld>(); }

} // namespace

// ---------------------------------------------------------------- layers

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them, slot 3 at the start.
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    // When two layers share a name, the lower index wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return "";
    return LayerNames()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    // Built unsigned so that the shift for layer 31 is well defined. With the starting names,
    // "Water" and "UI" give (1 << 4) | (1 << 5) = 48.
    unsigned mask = 0;
    for (const std::string& name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << static_cast<unsigned>(layer);
    }
    return static_cast<int>(mask);
}

// A layer outside the range is logged and changes nothing. Names are not checked for duplicates;
// NameToLayer settles those.
void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is not between 0 and 31.");
        return;
    }
    LayerNames()[static_cast<size_t>(layer)] = name;
}

// Writes out only on success, so after an error it keeps the value it came in with.
void DecodeValue(const nlohmann::json& j, LayerMask& out, DecodeContext& ctx) {
    if (j.is_number_integer()) {
        // A mask is 32 bits: a signed or an unsigned 32-bit value.
        const detail::WholeNumber w = detail::ReadWhole(j);
        int bits = 0;
        unsigned int unsignedBits = 0;
        // Signed is tried first: -1 fits and sets every bit. 4294967295 does not fit an int but
        // fits the unsigned type, and the cast gives the same 32 bits.
        if (detail::FitWhole(w, bits)) out.value = bits;
        else if (detail::FitWhole(w, unsignedBits)) out.value = static_cast<int>(unsignedBits);
        else ctx.Error("field '" + ctx.FieldPath() + "': layer mask " + j.dump() + " does not fit in 32 bits");
        return;
    }
    if (!j.is_array()) return ctx.WrongType("layer mask (integer or list of layer names)");
    // Collected apart from out, so one bad entry late in the list leaves no half-built mask. An
    // empty list is valid and selects no layer.
    int mask = 0;
    for (const auto& item : j) {
        // Entries must be names: a number inside the list becomes -1 and is reported as unknown.
        // Unlike GetMask, which skips unknown names, decoding stops at the first one.
        const int layer = item.is_string() ? LayerMask::NameToLayer(item.get<std::string>()) : -1;
        if (layer < 0) {
            ctx.Error("unknown layer " + item.dump() + " in field '" + ctx.FieldPath() + "'");
            return;
        }
        mask |= static_cast<int>(1u << static_cast<unsigned>(layer));
    }
    out.value = mask;
}

// ---------------------------------------------------------------- hits

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// Resolved when called, not when the hit was made: if the collider has been disabled since,
// attachedRigidbody() is null and its own transform is returned. Null when there is no collider.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

// ---------------------------------------------------------------- Physics

glm::vec3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const glm::vec3& g) { World().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { World().SetQueriesHitTriggers(hit); }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    World().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return World().GetIgnoreLayerCollision(layer1, layer2);
}
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { World().IgnoreCollision(a, b, ignore); }
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return World().GetIgnoreCollision(a, b); }
void Physics::SyncTransforms() { World().Sync(); }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The null pointer stands for the hit record, which this overload's caller does not ask for.
    return World().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::RaycastMeetsFirst(const glm::vec3& origin, const glm::vec3& direction, const Transform* target,
                                float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().RaycastMeetsFirst(origin, direction, target, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask, QueryTriggerInteraction triggers) {
    // The direction is passed unnormalised with the segment's length as the limit, so the world
    // must measure maxDistance in world units, not in multiples of the direction. From (0, 0, 0)
    // to (0, 0, 5) both the direction's length and the limit are 5.
    return World().Raycast(start, end - start, nullptr, glm::length(end - start), layerMask, triggers);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    return World().Raycast(start, end - start, &hit, glm::length(end - start), layerMask, triggers);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return World().OverlapSphere(center, radius, layerMask, triggers);
}

bool Physics::CheckSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    // Gathers the full list just to see whether it is empty, so it costs as much as OverlapSphere.
    // The default masks differ: with defaults, a collider on layer 2 can be listed by
    // OverlapSphere but is left out here.
    return !World().OverlapSphere(center, radius, layerMask, triggers).empty();
}

} // namespace engine
