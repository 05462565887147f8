/*
 * Hands out copies of registered prefabs from fixed-size rings instead of creating one per
 * request. Awake registers the configured entries, and RegisterObject fills a ring with inactive
 * copies under this object. Instantiate then places and activates the next copy in turn, so once
 * the ring has gone round, the oldest copy is reused even if it is still in use.
 */
#include "framework/match/kv_ObjectPooling.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "framework/utils/DecalDestroyer.h"

namespace {
engine::Ref<kv_ObjectPooling> g_instance;

bool TemplateExists(const std::string& prefab) {
    return !prefab.empty() && !engine::Resources::FindAssetPath("templates/" + prefab).empty();
}
} // namespace

kv_ObjectPooling* kv_ObjectPooling::Instance() {
    if (!g_instance) g_instance = engine::Ref<kv_ObjectPooling>(engine::FindObjectOfType<kv_ObjectPooling>());
    return g_instance.get();
}

void kv_ObjectPooling::Awake() {
    // Pooled decals return under this object.
    Velqo::Utils::DecalDestroyer::PoolRoot() = [] {
        // Looks the pool up on each call instead of capturing this, so the function holds no
        // pointer to a destroyed pool.
        kv_ObjectPooling* pool = Instance();
        return pool ? pool->transform() : nullptr;
    };
    for (const PreRegister& entry : RegistreOnStart) RegisterObject(entry.Name, entry.Prefab, entry.Lenght);
}

void kv_ObjectPooling::OnDestroy() {
    if (g_instance.get() == this) g_instance.reset();
}

engine::GameObject* kv_ObjectPooling::MakeCopy(const std::string& prefab) {
    engine::GameObject* copy = engine::Instantiate(prefab, transform());
    if (copy) copy->SetActive(false);
    return copy;
}

void kv_ObjectPooling::RegisterObject(const std::string& name, const std::string& prefab, int count) {
    if (!TemplateExists(prefab)) {
        engine::Debug::LogWarning("Can't pooled the prefab for: " + name + " because the prefab has not been assigned.");
        return;
    }
    if (count < 1) {
        // An empty ring has no copy to hand out (and no ring index to advance).
        engine::Debug::LogWarning("Can't pooled the prefab for: " + name + " because its pool size is " +
                                  std::to_string(count) + ".");
        return;
    }
    PoolObject pool;
    pool.Name = name;
    pool.Prefab = prefab;
    // Failed copies are skipped, so the ring can be smaller than count.
    for (int i = 0; i < count; ++i)
        if (engine::GameObject* copy = MakeCopy(prefab)) pool.PoolList.emplace_back(copy);
    // An empty ring is never stored; Instantiate relies on this when it indexes PoolList and
    // divides by its size.
    if (pool.PoolList.empty()) {
        engine::Debug::LogWarning("Can't pooled the prefab for: " + name + " because no copy could be made.");
        return;
    }
    PoolObjectList.push_back(std::move(pool));
}

engine::GameObject* kv_ObjectPooling::Instantiate(const std::string& name, const glm::vec3& position,
                                                  const glm::quat& rotation) {
    // The first pool with the name is used, so a second registration under the same name is not
    // reached.
    for (PoolObject& pool : PoolObjectList) {
        if (pool.Name != name) continue;
        engine::Ref<engine::GameObject>& slot = pool.PoolList[pool.CurrentPool];
        if (!slot || slot.IsPendingDestroy()) {
            // Destroyed by other code meanwhile: a fresh copy takes its place.
            slot = engine::Ref<engine::GameObject>(MakeCopy(pool.Prefab));
            // CurrentPool has not moved yet, so the next request tries this slot again.
            if (!slot) return nullptr;
        }
        engine::GameObject* copy = slot.get();
        // The copy is placed before it is activated, so code that runs on activation sees the new
        // position.
        copy->transform()->SetPositionAndRotation(position, rotation);
        copy->SetActive(true);
        // With three copies the index runs 0, 1, 2 and back to 0.
        pool.CurrentPool = (pool.CurrentPool + 1) % static_cast<int>(pool.PoolList.size());
        return copy;
    }
    engine::Debug::LogError("Object " + name + " has not been register for pooling.");
    return nullptr;
}
