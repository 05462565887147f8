#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <glm/geometric.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;
using Kind = Collider::Geometry::Kind;

namespace {

constexpr float kContactOffset = 0.01f; // closer than this counts as touching
constexpr float kFriction = 0.6f;
constexpr float kSleepVelocity = 0.1f;
constexpr float kBoxMargin = 0.01f;
constexpr float kMinSize = 1e-3f;

// Bullet filters compound children through a global hook; it asks the active world.
PhysicsWorld::Impl* g_active = nullptr;
bool ChildPairHook(const btCollisionShape* a, const btCollisionShape* b);

enum class Motion { Static, Kinematic, Dynamic, Off };

unsigned LayerBit(int layer) { return 1u << static_cast<unsigned>(layer & 31); }

} // namespace

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->ProxiesMayPair(p0, p1);
        }
    };

    // Knows its world, so the near callback can decide trigger pairs itself.
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        Impl* impl = nullptr;
    };

    // Bullet's tree, but a proxy that moves and may pair with only a few others (by their
    // summaries) is tested against those few instead of searching the tree: a crowd's proxies
    // overlap one another by the dozen, and the filter turns every such pair down. The pairs
    // added are the same; only the order in which new ones are added differs.
    struct Broadphase : btDbvtBroadphase {
        Impl* impl = nullptr;
        void setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                     btDispatcher* dispatcher) override;
    };

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Bullet's world, with kinematic velocities taken from the last step's when a body's
    // poses and the step are bit for bit the same (most kinematic bodies stand still).
    // Every rigid body in it is one of `bodies` (in the world while `inWorld`); each one's save
    // stands alone, so their order does not matter.
    struct DynamicsWorld : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        const std::vector<Rigidbody*>* bodies = nullptr;
        void saveKinematicState(btScalar step) override {
            for (Rigidbody* b : *bodies) {
                BodyState& s = *b->state_;
                btRigidBody* body = s.body.get();
                if (!s.inWorld || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
                if (step == btScalar(0) || body->getMotionState()) {
                    body->saveKinematicState(step);
                    continue;
                }
                BodyState::KinematicVelocity& k = s.kinematicVelocity;
                const btTransform& from = body->getInterpolationWorldTransform();
                const btTransform& to = body->getWorldTransform();
                if (k.known && k.step == step && SameBits(k.from, from) && SameBits(k.to, to)) {
                    // What Bullet's own save writes.
                    body->setLinearVelocity(k.linear);
                    body->setAngularVelocity(k.angular);
                    body->setInterpolationLinearVelocity(k.linear);
                    body->setInterpolationAngularVelocity(k.angular);
                    body->setInterpolationWorldTransform(to);
                    continue;
                }
                k.from = from;
                k.to = to;
                k.step = step;
                body->saveKinematicState(step);
                k.linear = body->getLinearVelocity();
                k.angular = body->getAngularVelocity();
                k.known = true;
            }
        }
    };
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    glm::vec3 gravity{0.f, -9.81f, 0.f};
    bool queriesHitTriggers = true;
    unsigned layerCollides[32];            // bit j of entry i: layers i and j collide
    std::set<std::pair<int, int>> ignored; // instance ids, smaller first

    std::vector<Collider*> colliders; // registered, creation order
    std::vector<Rigidbody*> bodies;   // registered, creation order
    bool structureDirty = false;
    // The field generation the world last synced every collider and body against.
    unsigned long long syncedFields = ~0ull;
    unsigned long long syncedReceivers = ~0ull; // Component::triggerReceiversAdded, likewise
    // scratch of Sync
    std::vector<Transform*> moved;
    // With their instance ids beside them, so sorting them into creation order reads no object.
    std::vector<std::pair<int, Collider*>> movedColliders;
    std::vector<std::pair<int, Rigidbody*>> movedBodies;

    // Pairs touching after the last step, by instance ids (smaller first).
    struct Touch {
        Ref<Collider> a, b;
        bool trigger = false;
    };
    using IdPair = std::pair<int, int>;
    std::vector<std::pair<IdPair, Touch>> touching; // sorted by key
    // scratch of Dispatch
    std::vector<std::pair<IdPair, Touch>> touchingBefore;
    std::vector<char> stays;
    // While Dispatch sends messages, `touching` lines up with `contacts`: the pairs of
    // colliders leaving the world meanwhile are forgotten once it is done.
    bool dispatching = false;
    std::vector<int> leftWhileDispatching; // instance ids

    void ForgetTouching(int id) {
        std::erase_if(touching, [id](const auto& e) { return e.first.first == id || e.first.second == id; });
    }

    // What the near callback knows of a trigger pair, by broadphase pair (proxy ids, smaller
    // first; Bullet never reuses one): the colliders found overlapping in step `overlapStep`,
    // and the distance tests made in step `testStep`. A test whose shapes and poses are bit
    // for bit the same again gives the same answer, so one of the step before is kept (only
    // for pairs that step looked at; all are dropped when any shape or object goes, as a new
    // one could take its address). Records live on so a pair's step allocates nothing.
    using Overlaps = std::vector<std::pair<Collider*, Collider*>>;
    struct ShapeTest {
        const btConvexShape* s0;
        const btConvexShape* s1;
        btTransform t0, t1;
        float reach;
        bool touch;
        // what `reach` was found from: the objects' shapes and Bullet's threshold
        const btCollisionShape* objectShape0;
        const btCollisionShape* objectShape1;
        btScalar threshold;
    };
    using ShapeTests = std::vector<ShapeTest>;
    struct TriggerPair {
        unsigned long long seenStep = 0;    // last step that decided it
        unsigned long long overlapStep = 0; // `overlaps` were found then (never empty then)
        unsigned long long testStep = 0;    // `tests` were made then, in epoch `testEpoch`
        unsigned long long testEpoch = 0;
        bool carried = false; // `overlaps` are an earlier step's, kept as neither side was awake
        Overlaps overlaps;
        ShapeTests tests;
    };
    std::unordered_map<std::uint64_t, TriggerPair> triggerPairs;
    std::vector<const TriggerPair*> overlapsNow; // those overlapping in the last step
    // Steps begun (from 1, so a new record's zeros never name the step before).
    unsigned long long stepCount = 1;
    std::size_t pairsSeen = 0; // trigger pairs the last step looked at
    // The records of the pairs this step and the last one looked at, in the order they were
    // looked at (never pruned: they are of the last two steps).
    std::vector<std::pair<std::uint64_t, TriggerPair*>> visited, visitedBefore;
    std::size_t visitCursor = 0; // in visitedBefore
    unsigned long long testEpoch = 1;           // bumped when every kept test is dropped
    Overlaps foundScratch;
    ShapeTests testsScratch;

    Impl() {
        std::fill(std::begin(layerCollides), std::end(layerCollides), ~0u);
        filter.impl = this;
        dispatcher.impl = this;
        broadphase.impl = this;
        world.bodies = &bodies;
        dispatcher.setNearCallback(&NearCallback);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
        // Static objects are updated by hand when they move.
        world.setForceUpdateAllAabbs(false);
        g_active = this;
        gCompoundChildShapePairCallback = ChildPairHook;
        gCompoundCompoundChildShapePairCallback = ChildPairHook;
    }

    ~Impl() {
        for (Collider* c : colliders) {
            ColliderState& st = *c->state_;
            if (st.object) world.removeCollisionObject(st.object.get());
        }
        for (Rigidbody* b : bodies)
            if (b->state_->inWorld) world.removeRigidBody(b->state_->body.get());
        for (Collider* c : colliders) {
            c->state_.reset();
            c->world_ = nullptr;
            std::erase(c->transform()->physicsColliders_, c);
            c->transform()->MirrorsChanged();
        }
        for (Rigidbody* b : bodies) {
            b->state_.reset();
            b->world_ = nullptr;
            std::erase(b->transform()->physicsBodies_, b);
            b->transform()->MirrorsChanged();
        }
        if (g_active == this) {
            g_active = nullptr;
            gCompoundChildShapePairCallback = nullptr;
            gCompoundCompoundChildShapePairCallback = nullptr;
        }
    }

    // ------------------------------------------------------------ rules

    static Motion MotionOf(const ColliderState& st) {
        if (st.isCharacter) return Motion::Kinematic;
        if (!st.body) return Motion::Static;
        const BodyState& b = *st.body->state_;
        if (!b.detectCollisions) return Motion::Off;
        return b.kinematic ? Motion::Kinematic : Motion::Dynamic;
    }

    bool LayersCollide(int a, int b) const { return (layerCollides[a & 31] & LayerBit(b)) != 0; }

    bool IsIgnored(const Collider* a, const Collider* b) const {
        if (ignored.empty()) return false;
        const int x = a->GetInstanceID(), y = b->GetInstanceID();
        return ignored.count({std::min(x, y), std::max(x, y)}) > 0;
    }

    // May these two colliders touch (contact or trigger)?
    bool PairAllowed(const Collider* a, const Collider* b) const {
        if (a == b || !a->state_ || !b->state_) return false;
        const ColliderState& sa = *a->state_;
        const ColliderState& sb = *b->state_;
        // Every rule must hold; the motion rules come first as they turn most crowd pairs
        // (two kinematic solids) down from the states alone.
        const Motion ma = MotionOf(sa), mb = MotionOf(sb);
        if (ma == Motion::Off || mb == Motion::Off) return false;
        if (sa.trigger || sb.trigger) {
            if ((ma == Motion::Static && mb == Motion::Static) || (!sa.hearsTriggers && !sb.hearsTriggers))
                return false;
        } else if (ma != Motion::Dynamic && mb != Motion::Dynamic) {
            return false;
        }
        if (a->gameObject() == b->gameObject()) return false;
        if (sa.body && sa.body == sb.body) return false;
        return LayersCollide(sa.layer, sb.layer) && !IsIgnored(a, b);
    }

    // The colliders a Bullet object stands for.
    template <class F>
    static bool AnyCollider(const btCollisionObject* o, F&& f) {
        if (!o) return false;
        if (o->getUserIndex() == kStandaloneObject) return f(static_cast<Collider*>(o->getUserPointer()));
        if (o->getUserIndex() == kBodyObject) {
            auto* body = static_cast<Rigidbody*>(o->getUserPointer());
            for (Collider* c : body->state_->children)
                if (f(c)) return true;
        }
        return false;
    }

    // The collider behind a hit on `o`; `index` is the compound child for bodies.
    static Collider* ColliderAt(const btCollisionObject* o, int index) {
        if (!o) return nullptr;
        if (o->getUserIndex() == kStandaloneObject) return static_cast<Collider*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyObject) {
            const auto& children = static_cast<Rigidbody*>(o->getUserPointer())->state_->children;
            if (index >= 0 && index < static_cast<int>(children.size())) return children[static_cast<size_t>(index)];
            if (children.size() == 1) return children[0];
        }
        return nullptr;
    }

    // The collider a ray or sweep hit: compound hits name their child in the shape info.
    static Collider* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
        const int index = info ? info->m_triangleIndex : -1;
        return ColliderAt(o, o->getUserIndex() == kBodyObject ? index : -1);
    }
    static glm::vec3 HitNormal(const btCollisionObject* o, const btVector3& n, bool inWorldSpace) {
        const glm::vec3 w = ToGlm(inWorldSpace ? n : o->getWorldTransform().getBasis() * n);
        return glm::dot(w, w) > 0.f ? glm::normalize(w) : w;
    }

    // What every collider of a Bullet object shares, kept in its second user index so the
    // pair filter can turn most pairs down without reaching the colliders: characters and
    // static colliders keep theirs for the object's life, bodies are stamped whenever their
    // motion changes. Triggers on a body follow that body's motion, so they carry none.
    enum ObjectStamp : int { kStampKnown = 1, kStampTrigger = 2, kStampShift = 2 };
    static int Stamp(Motion m, bool trigger) {
        return kStampKnown | (trigger ? kStampTrigger : 0) | (static_cast<int>(m) << kStampShift);
    }
    static Motion BodyMotion(const BodyState& b) {
        if (!b.detectCollisions) return Motion::Off;
        return b.kinematic ? Motion::Kinematic : Motion::Dynamic;
    }
    static void StampBody(BodyState& b) { b.body->setUserIndex2(Stamp(BodyMotion(b), false)); }

    // False when the stamps alone show that no pair of the objects' colliders is allowed
    // (the motion rules of PairAllowed); true when it takes a look at the colliders.
    static bool StampsMayPair(int sa, int sb) {
        if (!(sa & kStampKnown) || !(sb & kStampKnown)) return true;
        const auto ma = static_cast<Motion>(sa >> kStampShift), mb = static_cast<Motion>(sb >> kStampShift);
        if (ma == Motion::Off || mb == Motion::Off) return false;
        if ((sa | sb) & kStampTrigger) return ma != Motion::Static || mb != Motion::Static;
        return ma == Motion::Dynamic || mb == Motion::Dynamic;
    }

    bool ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const {
        if (!a || !b || !StampsMayPair(a->getUserIndex2(), b->getUserIndex2())) return false;
        return AnyCollider(
            a, [&](Collider* ca) { return AnyCollider(b, [&](Collider* cb) { return PairAllowed(ca, cb); }); });
    }

    // ------------------------------------------------------------ pair filter summaries

    // What the rules of PairAllowed read of one side (motion, trigger, hearing, layer), kept by
    // broadphase proxy id (Bullet never reuses one) for objects whose colliders all share it:
    // the pair filter turns down most crowd pairs from two of these small words, without
    // reaching the objects and colliders. A summary holds for the epoch it was made in; any
    // change to what it reads begins a new epoch.
    std::vector<std::uint64_t> proxySummaries;
    std::uint32_t summaryEpoch = 1;
    void ForgetPairSummaries() { ++summaryEpoch; }

    enum SummaryBits : std::uint64_t {
        kSummaryShared = 1u << 0,  // every collider shares the fields below
        kSummaryTrigger = 1u << 1,
        kSummaryHears = 1u << 2,
        kSummaryMotionShift = 3,   // two bits
        kSummaryLayerShift = 5,    // five bits
    };

    std::uint64_t MakeSummary(const btCollisionObject* o) const {
        std::uint64_t word = 0;
        bool first = true, shared = true;
        AnyCollider(o, [&](Collider* c) {
            if (!c->state_) {
                shared = false;
                return true;
            }
            const ColliderState& st = *c->state_;
            const std::uint64_t w = (st.trigger ? std::uint64_t{kSummaryTrigger} : 0) | (st.hearsTriggers ? std::uint64_t{kSummaryHears} : 0) |
                                    (static_cast<std::uint64_t>(MotionOf(st)) << kSummaryMotionShift) |
                                    (static_cast<std::uint64_t>(st.layer & 31) << kSummaryLayerShift);
            if (first)
                word = w;
            else if (w != word)
                shared = false;
            first = false;
            return !shared;
        });
        // An object without colliders (a body whose only colliders are triggers of their own)
        // pairs with nothing: every pair of its colliders is none.
        if (first)
            return shared ? kSummaryShared | (static_cast<std::uint64_t>(Motion::Off) << kSummaryMotionShift) : 0;
        return shared ? word | kSummaryShared : 0;
    }

    std::uint64_t Summary(const btBroadphaseProxy* p) {
        const int uid = p->getUid();
        if (uid < 0) return 0;
        const auto at = static_cast<size_t>(uid);
        if (at >= proxySummaries.size()) proxySummaries.resize(std::max(at + 1, 2 * proxySummaries.size()), 0);
        std::uint64_t& e = proxySummaries[at];
        if ((e >> 32) != summaryEpoch)
            e = (static_cast<std::uint64_t>(summaryEpoch) << 32) |
                MakeSummary(static_cast<const btCollisionObject*>(p->m_clientObject));
        return e;
    }

    // The rules of PairAllowed that two shared summaries decide: true when they turn every
    // pair of the two objects' colliders down.
    bool SummariesRefuse(std::uint64_t a, std::uint64_t b) const {
        const auto ma = static_cast<Motion>((a >> kSummaryMotionShift) & 3);
        const auto mb = static_cast<Motion>((b >> kSummaryMotionShift) & 3);
        if (ma == Motion::Off || mb == Motion::Off) return true;
        if ((a | b) & kSummaryTrigger) {
            if ((ma == Motion::Static && mb == Motion::Static) || !((a | b) & kSummaryHears)) return true;
        } else if (ma != Motion::Dynamic && mb != Motion::Dynamic) {
            return true;
        }
        return !LayersCollide(static_cast<int>((a >> kSummaryLayerShift) & 31),
                              static_cast<int>((b >> kSummaryLayerShift) & 31));
    }

    // The proxies of the world by summary, made anew when a summary epoch begins or proxies
    // come or go (Bullet numbers each new proxy, and a removal changes the object count).
    // A census word: the summary's shared, trigger, hearing, motion and layer bits.
    static constexpr std::uint32_t kCensusWords = 1u << 10;
    static constexpr size_t kFewPartners = 64;
    struct Census {
        std::uint32_t epoch = 0;
        int proxiesMade = -1;
        int objects = -1;
        std::array<std::vector<btDbvtProxy*>, kCensusWords> byWord;
        std::vector<btDbvtProxy*> unshared;  // every pair of these is looked at
        std::array<std::uint8_t, kCensusWords> known{};  // 0 not yet, 1 few (in partners), 2 many
        std::array<std::vector<btDbvtProxy*>, kCensusWords> partners;
    };
    Census census;

    void RefreshCensus() {
        const int objects = world.getNumCollisionObjects();
        if (census.epoch == summaryEpoch && census.proxiesMade == broadphase.m_gid && census.objects == objects)
            return;
        for (auto& v : census.byWord) v.clear();
        census.unshared.clear();
        census.known.fill(0);
        const btCollisionObjectArray& all = world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            auto* proxy = static_cast<btDbvtProxy*>(all[i]->getBroadphaseHandle());
            if (!proxy) continue;
            const auto word = static_cast<std::uint32_t>(Summary(proxy)) & (kCensusWords - 1);
            (word & kSummaryShared ? census.byWord[word] : census.unshared).push_back(proxy);
        }
        census.epoch = summaryEpoch;
        census.proxiesMade = broadphase.m_gid;
        census.objects = objects;
    }

    // Every proxy the pair filter might let `p` pair with, when there are few; else null.
    const std::vector<btDbvtProxy*>* FewPartners(btDbvtProxy* p) {
        RefreshCensus();
        const auto word = static_cast<std::uint32_t>(Summary(p)) & (kCensusWords - 1);
        if (!(word & kSummaryShared)) return nullptr;
        std::uint8_t& known = census.known[word];
        if (known == 0) {
            std::vector<btDbvtProxy*>& list = census.partners[word];
            list = census.unshared;
            for (std::uint32_t w = 0; w < kCensusWords && list.size() <= kFewPartners; ++w)
                if (!census.byWord[w].empty() && !SummariesRefuse(word, w))
                    list.insert(list.end(), census.byWord[w].begin(), census.byWord[w].end());
            known = list.size() <= kFewPartners ? 1 : 2;
        }
        return known == 1 ? &census.partners[word] : nullptr;
    }

    bool ProxiesMayPair(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
        const std::uint64_t a = Summary(p0), b = Summary(p1);
        if ((a & b & kSummaryShared) && SummariesRefuse(a, b)) return false;
        return ObjectsMayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

    // Objects whose components hear a collider's messages: its own and its body's.
    static std::pair<GameObject*, GameObject*> Receivers(const Collider* c) {
        GameObject* own = c->gameObject();
        GameObject* body = c->state_ && c->state_->body ? c->state_->body->gameObject() : nullptr;
        return {own, body != own ? body : nullptr};
    }

    static bool HearsTriggers(const Collider* c) {
        const auto [own, body] = Receivers(c);
        for (const GameObject* go : {own, body}) {
            if (!go) continue;
            for (const auto& comp : go->components())
                if (comp->physicsMessages() & kTriggerMessages) return true;
        }
        return false;
    }

    // After a receiver joined an object or a collider changed body: pairs that may now form are decided anew.
    void RefreshHearing(Collider* c) {
        ColliderState& st = *c->state_;
        const bool hears = HearsTriggers(c);
        if (hears == st.hearsTriggers) return;
        st.hearsTriggers = hears;
        ForgetPairSummaries();
        RefreshPairs(c);
    }

    // ------------------------------------------------------------ structure

    Rigidbody* FindBody(const Collider* c) const {
        for (Transform* t = c->transform(); t; t = t->parent())
            for (const auto& comp : t->gameObject()->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->state_ && !rb->IsPendingDestroy())
                    return rb;
        return nullptr;
    }

    void BuildShape(Collider* c, const WorldShape& ws) {
        ColliderState& st = *c->state_;
        std::unique_ptr<btCollisionShape> shape;
        switch (ws.kind) {
        case Kind::Box: {
            const glm::vec3 he = glm::max(ws.halfExtents, glm::vec3(kMinSize));
            auto box = std::make_unique<btBoxShape>(ToBt(he));
            box->setMargin(std::min(kBoxMargin, 0.5f * std::min({he.x, he.y, he.z})));
            shape = std::move(box);
            break;
        }
        case Kind::Sphere:
            shape = std::make_unique<btSphereShape>(std::max(ws.radius, kMinSize));
            break;
        case Kind::Capsule: {
            const float r = std::max(ws.radius, kMinSize), h = 2.f * ws.halfSegment;
            if (ws.axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (ws.axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case Kind::Mesh:
            shape = BuildMesh(c, ws);
            break;
        }
        shape->setUserPointer(c);
        ForgetShapeTests();
        // The old shape may still be referenced by Bullet; callers re-add what used it.
        st.shape = std::move(shape);
        st.built = ws;
    }

    std::unique_ptr<btCollisionShape> BuildMesh(Collider* c, const WorldShape& ws) {
        ColliderState& st = *c->state_;
        st.meshVertices.clear();
        st.meshIndices.clear();
        st.meshArrays.reset();
        const MeshCollider* mesh = ws.mesh;
        if (mesh) {
            const auto& v = mesh->vertices();
            const auto& t = mesh->triangles();
            const int n = static_cast<int>(v.size());
            for (const glm::vec3& p : v) {
                const glm::vec3 s = p * ws.scale;
                st.meshVertices.insert(st.meshVertices.end(), {s.x, s.y, s.z});
            }
            bool bad = t.size() % 3 != 0;
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                if (t[i] < 0 || t[i] >= n || t[i + 1] < 0 || t[i + 1] >= n || t[i + 2] < 0 || t[i + 2] >= n) {
                    bad = true;
                    continue;
                }
                st.meshIndices.insert(st.meshIndices.end(), {t[i], t[i + 1], t[i + 2]});
            }
            if (bad)
                Debug::LogError("MeshCollider on '" + c->gameObject()->name +
                                "': triangles must be index triples within the vertex list; bad ones are skipped.");
        }
        if (st.meshIndices.empty()) return std::make_unique<btEmptyShape>();
        st.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(st.meshIndices.size() / 3), st.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(st.meshVertices.size() / 3), st.meshVertices.data(), static_cast<int>(3 * sizeof(float)));
        return std::make_unique<btBvhTriangleMeshShape>(st.meshArrays.get(), true, true);
    }

    void AddStandalone(Collider* c) {
        ColliderState& st = *c->state_;
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(st.shape.get());
        obj->setUserPointer(c);
        obj->setUserIndex(kStandaloneObject);
        obj->setUserIndex2(st.isCharacter ? Stamp(Motion::Kinematic, st.trigger)
                           : st.body      ? 0
                                          : Stamp(Motion::Static, st.trigger));
        obj->setFriction(kFriction);
        int flags = 0;
        bool alwaysActive = false;
        if (st.isCharacter) {
            flags = btCollisionObject::CF_KINEMATIC_OBJECT;
            alwaysActive = true;
        } else if (st.trigger && st.body) {
            flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            alwaysActive = true;
        } else {
            flags = btCollisionObject::CF_STATIC_OBJECT;
            if (st.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        obj->setCollisionFlags(flags);
        const btTransform t = ToBt(st.built.origin, st.built.rotation);
        obj->setWorldTransform(t);
        obj->setInterpolationWorldTransform(t);
        world.addCollisionObject(obj.get());
        // Static colliders sleep so they never run the narrow phase against each other.
        obj->forceActivationState(alwaysActive ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        st.object = std::move(obj);
    }

    void RemoveStandalone(ColliderState& st) {
        if (!st.object) return;
        ForgetShapeTests();
        world.removeCollisionObject(st.object.get());
        st.object.reset();
    }

    void AddBody(BodyState& s) {
        btRigidBody& rb = *s.body;
        world.addRigidBody(&rb);
        s.inWorld = true;
        ApplyGravity(s);
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        if (s.kinematic)
            rb.forceActivationState(DISABLE_DEACTIVATION);
        else
            rb.forceActivationState(ACTIVE_TAG);
    }

    void RemoveBody(BodyState& s) {
        if (!s.inWorld) return;
        ForgetShapeTests();
        world.removeRigidBody(s.body.get());
        s.inWorld = false;
    }

    void ApplyGravity(BodyState& s) {
        btRigidBody& rb = *s.body;
        if (s.useGravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(ToBt(gravity));
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    // Takes a body's shape apart without reading transforms (safe during teardown); it is
    // built again when the structure is next ensured.
    void DetachChildren(Rigidbody* b) {
        BodyState& s = *b->state_;
        RemoveBody(s);
        for (Collider* c : s.children)
            if (c->state_) c->state_->childIndex = -1;
        s.children.clear();
        ForgetPairSummaries();
        auto empty = std::make_unique<btCompoundShape>(false, 0);
        s.body->setCollisionShape(empty.get());
        s.compound = std::move(empty);
        s.structureDirty = true;
    }

    static btTransform RelativeTo(const BodyState& s, const WorldShape& ws) {
        const glm::quat inv = glm::inverse(s.writtenRotation);
        return ToBt(inv * (ws.origin - s.writtenPosition), glm::normalize(inv * ws.rotation));
    }

    void RebuildCompound(Rigidbody* b) {
        BodyState& s = *b->state_;
        s.structureDirty = false;
        RemoveBody(s);
        std::vector<Collider*> children;
        for (Collider* c : colliders) {
            ColliderState& st = *c->state_;
            if (st.body == b && !st.trigger && !st.object) children.push_back(c);
        }
        const Pose pose = WorldPose(b->transform());
        s.writtenPosition = pose.position;
        s.writtenRotation = pose.rotation;
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(children.size()));
        for (size_t i = 0; i < children.size(); ++i) {
            ColliderState& st = *children[i]->state_;
            compound->addChildShape(RelativeTo(s, st.built), st.shape.get());
            st.childIndex = static_cast<int>(i);
        }
        s.children = std::move(children);
        ForgetPairSummaries();
        btRigidBody& rb = *s.body;
        rb.setCollisionShape(compound.get());
        s.compound = std::move(compound);
        const btTransform t = ToBt(pose.position, pose.rotation);
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        ApplyMass(s, b->mass);
        // Fast small bodies (ragdoll limbs) sweep instead of tunnelling through floors.
        if (!s.children.empty()) {
            btVector3 lo, hi;
            s.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            const float smallest = std::max(0.f, static_cast<float>(std::min({size.x(), size.y(), size.z()})));
            rb.setCcdMotionThreshold(smallest * 0.5f);
            rb.setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            rb.setCcdMotionThreshold(0.f);
        }
        AddBody(s);
    }

    void ApplyMass(BodyState& s, float mass) {
        btRigidBody& rb = *s.body;
        s.mass = mass;
        if (s.kinematic) {
            rb.setMassProps(0.f, btVector3(0, 0, 0));
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            const float m = std::max(mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            if (!s.children.empty())
                s.compound->calculateLocalInertia(m, inertia);
            else
                inertia.setValue(0.004f * m, 0.004f * m, 0.004f * m); // a 10 cm ball
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setMassProps(m, inertia);
        }
        rb.updateInertiaTensor();
    }

    // Applies changed fields of a Rigidbody to its Bullet body.
    void ApplyFields(Rigidbody* b) {
        BodyState& s = *b->state_;
        btRigidBody& rb = *s.body;
        if (s.kinematic != b->isKinematic || s.mass != b->mass) {
            const bool was = s.inWorld;
            RemoveBody(s);
            s.kinematic = b->isKinematic;
            ForgetPairSummaries();
            StampBody(s);
            ApplyMass(s, b->mass);
            if (s.kinematic) {
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
            }
            if (was) AddBody(s);
        }
        if (s.useGravity != b->useGravity) {
            s.useGravity = b->useGravity;
            ApplyGravity(s);
        }
        if (s.drag != b->drag || s.angularDrag != b->angularDrag) {
            s.drag = b->drag;
            s.angularDrag = b->angularDrag;
            // per-second drag d becomes Bullet's damping: v *= (1 - damping)^dt = e^(-d dt)
            rb.setDamping(1.f - std::exp(-std::max(0.f, b->drag.value())),
                          1.f - std::exp(-std::max(0.f, b->angularDrag.value())));
        }
        if (s.constraints != b->constraints) {
            s.constraints = b->constraints;
            using C = RigidbodyConstraints;
            const auto keep = [&](C flag) { return HasFlag(b->constraints, flag) ? 0.f : 1.f; };
            rb.setLinearFactor(btVector3(keep(C::FreezePositionX), keep(C::FreezePositionY), keep(C::FreezePositionZ)));
            rb.setAngularFactor(
                btVector3(keep(C::FreezeRotationX), keep(C::FreezeRotationY), keep(C::FreezeRotationZ)));
        }
        if (s.detectCollisions != b->detectCollisions) {
            s.detectCollisions = b->detectCollisions;
            ForgetPairSummaries();
            StampBody(s);
            RefreshPairs(b);
        }
    }

    // Pairs are decided when they form; after a rule change the objects start over.
    void RefreshObject(btCollisionObject* o) {
        if (o && o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
    }
    void RefreshPairs(Rigidbody* b) {
        BodyState& s = *b->state_;
        if (s.inWorld) RefreshObject(s.body.get());
        for (Collider* c : colliders)
            if (c->state_->body == b) RefreshObject(c->state_->object.get());
    }
    void RefreshPairs(Collider* c) {
        ColliderState& st = *c->state_;
        if (st.object)
            RefreshObject(st.object.get());
        else if (st.body && st.body->state_->inWorld)
            RefreshObject(st.body->state_->body.get());
    }

    // Places every collider: alone (static, trigger, character, mesh) or inside its body's shape.
    void EnsureStructure() {
        if (!structureDirty) return;
        structureDirty = false;
        for (Collider* c : colliders) {
            ColliderState& st = *c->state_;
            const WorldShape ws = CurrentShape(*c);
            const bool trigger = c->isTrigger;
            Rigidbody* body = st.isCharacter || ws.kind == Kind::Mesh ? nullptr : FindBody(c);
            const bool wantChild = body && !trigger;
            const bool newShape = !st.shape || !ws.SameSize(st.built);
            // Leave the current place first: Bullet holds the shape until then.
            if (st.object && (newShape || wantChild || st.body != body || st.trigger != trigger)) RemoveStandalone(st);
            if (st.childIndex >= 0 && (newShape || !wantChild || st.body != body)) DetachChildren(st.body);
            if (newShape)
                BuildShape(c, ws);
            else
                st.built = ws;
            st.layer = c->gameObject()->layer;
            st.body = body;
            st.trigger = trigger;
            ForgetPairSummaries();
            if (wantChild) {
                if (st.childIndex < 0) body->state_->structureDirty = true;
            } else if (!st.object) {
                AddStandalone(c);
            }
        }
        for (Rigidbody* b : bodies)
            if (b->state_->structureDirty) RebuildCompound(b);
        for (Collider* c : colliders) RefreshHearing(c);
    }

    // ------------------------------------------------------------ sync

    // Everything after a field change or a structure change; otherwise only what sits on a
    // transform that moved (with its parents or by itself) since the last sync.
    void Sync() {
        Transform::TakeMoved(moved);
        if (syncedFields != PhysicsFieldNotice::generation || syncedReceivers != Component::triggerReceiversAdded ||
            structureDirty)
            return SyncAll();
        if (moved.empty()) return;
        movedColliders.clear();
        movedBodies.clear();
        for (const Transform* t : moved) {
            for (Collider* c : t->physicsColliders_) movedColliders.emplace_back(c->GetInstanceID(), c);
            for (Rigidbody* b : t->physicsBodies_) movedBodies.emplace_back(b->GetInstanceID(), b);
        }
        // In creation order, as a full pass visits them (ids are unique).
        const auto byId = [](const auto& x, const auto& y) { return x.first < y.first; };
        std::sort(movedBodies.begin(), movedBodies.end(), byId);
        std::sort(movedColliders.begin(), movedColliders.end(), byId);
        for (const auto& [id, b] : movedBodies) SyncBodyPose(b);
        for (const auto& [id, c] : movedColliders) SyncCollider(c);
        EnsureStructure();
    }

    void SyncAll() {
        syncedFields = PhysicsFieldNotice::generation;
        for (Collider* c : colliders)
            if (c->isTrigger != c->state_->trigger) structureDirty = true;
        EnsureStructure();
        if (syncedReceivers != Component::triggerReceiversAdded) {
            syncedReceivers = Component::triggerReceiversAdded;
            for (Collider* c : colliders) RefreshHearing(c);
        }
        for (Rigidbody* b : bodies) {
            ApplyFields(b);
            SyncBodyPose(b);
        }
        for (Collider* c : colliders) SyncCollider(c);
        // Children that changed size rebuilt their body's shape.
        EnsureStructure();
    }

    void SyncBodyPose(Rigidbody* b) {
        BodyState& s = *b->state_;
        const Pose pose = WorldPose(b->transform());
        if (SamePlace(pose.position, pose.rotation, s.writtenPosition, s.writtenRotation)) return;
        s.writtenPosition = pose.position;
        s.writtenRotation = pose.rotation;
        btRigidBody& rb = *s.body;
        const btTransform t = ToBt(pose.position, pose.rotation);
        rb.setWorldTransform(t);
        if (!s.kinematic) {
            // A teleport: no velocity from the jump.
            rb.setInterpolationWorldTransform(t);
            rb.activate(true);
        }
        if (s.inWorld) world.updateSingleAabb(&rb);
    }

    void SyncCollider(Collider* c) {
        ColliderState& st = *c->state_;
        const int layer = c->gameObject()->layer;
        if (layer != st.layer) {
            st.layer = layer;
            ForgetPairSummaries();
            RefreshPairs(c);
        }
        const WorldShape ws = CurrentShape(*c);
        if (!ws.SameSize(st.built)) {
            // Bullet lets go of the old shape before it is replaced.
            if (st.object) {
                RemoveStandalone(st);
                BuildShape(c, ws);
                AddStandalone(c);
            } else {
                if (st.childIndex >= 0) DetachChildren(st.body);
                BuildShape(c, ws);
                structureDirty = true;
            }
            return;
        }
        const bool moved = !SamePlace(ws.origin, ws.rotation, st.built.origin, st.built.rotation);
        st.built.origin = ws.origin;
        st.built.rotation = ws.rotation;
        if (!moved) return;
        if (st.object) {
            st.object->setWorldTransform(ToBt(ws.origin, ws.rotation));
            world.updateSingleAabb(st.object.get());
        } else if (st.body && st.childIndex >= 0) {
            BodyState& s = *st.body->state_;
            const btTransform rel = RelativeTo(s, ws);
            const btTransform& old = s.compound->getChildTransform(st.childIndex);
            if (!SamePlace(ToGlm(rel.getOrigin()), ToGlm(rel.getRotation()), ToGlm(old.getOrigin()),
                           ToGlm(old.getRotation()))) {
                s.compound->updateChildTransform(st.childIndex, rel, true);
                if (s.inWorld) world.updateSingleAabb(s.body.get());
            }
        }
    }

    // ------------------------------------------------------------ trigger overlaps

    // A trigger needs to know only whether it overlaps, never a contact manifold with a
    // penetration depth: trigger pairs of convex shapes skip Bullet's narrow phase and are
    // decided here, on the poses the step collides, by a GJK distance between the shapes'
    // cores (their margins taken off). Pairs with a mesh go through Bullet as solid ones do.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        if (!static_cast<Dispatcher&>(d).impl->DecideTriggerPair(pair))
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    static const Collider* StandaloneTrigger(const btCollisionObject* o) {
        if (o->getUserIndex() != kStandaloneObject) return nullptr;
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        return c->state_ && c->state_->trigger ? c : nullptr;
    }

    // Calls f(collider, convex shape, world transform) for each collider of `o`; false when
    // one of its shapes is not convex.
    template <class F>
    static bool ForConvexParts(const btCollisionObject* o, F&& f) {
        const btTransform& t = o->getWorldTransform();
        if (o->getUserIndex() == kStandaloneObject) {
            auto* c = static_cast<Collider*>(o->getUserPointer());
            const btCollisionShape* shape = o->getCollisionShape();
            if (!shape->isConvex()) return false;
            f(c, static_cast<const btConvexShape*>(shape), t);
            return true;
        }
        if (o->getUserIndex() != kBodyObject) return false;
        const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        const auto& children = static_cast<Rigidbody*>(o->getUserPointer())->state_->children;
        const int n = std::min(compound->getNumChildShapes(), static_cast<int>(children.size()));
        for (int i = 0; i < n; ++i)
            if (!compound->getChildShape(i)->isConvex()) return false;
        for (int i = 0; i < n; ++i)
            f(children[static_cast<size_t>(i)], static_cast<const btConvexShape*>(compound->getChildShape(i)),
              t * compound->getChildTransform(i));
        return true;
    }

    static bool ConvexParts(const btCollisionObject* o) {
        return ForConvexParts(o, [](Collider*, const btConvexShape*, const btTransform&) {});
    }

    // Closer than `reach`: the contact offset, or less where Bullet would keep no contact
    // point that far apart (its breaking threshold for the two objects).
    static bool ShapesTouch(const btConvexShape* s0, const btTransform& t0, const btConvexShape* s1,
                            const btTransform& t1, float reach) {
        btGjkEpaSolver2::sResults r;
        const btVector3 guess = t0.getOrigin() - t1.getOrigin();
        if (btGjkEpaSolver2::Distance(s0, t0, s1, t1, guess, r))
            return r.distance - s0->getMargin() - s1->getMargin() <= reach;
        if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
        // GJK gave up (degenerate simplex): the full solver with margins decides.
        return btGjkEpaSolver2::Penetration(s0, t0, s1, t1, guess, r);
    }

    static std::uint64_t PairKey(const btBroadphasePair& pair) {
        auto a = static_cast<std::uint32_t>(pair.m_pProxy0->getUid());
        auto b = static_cast<std::uint32_t>(pair.m_pProxy1->getUid());
        if (b < a) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }

    // True when the pair is a trigger pair this world decides (recorded in triggerPairs).
    bool DecideTriggerPair(const btBroadphasePair& pair) {
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!StandaloneTrigger(o0) && !StandaloneTrigger(o1)) return false;
        if (!ConvexParts(o0) || !ConvexParts(o1)) return false;
        TriggerPair& rec = FindTriggerPair(PairKey(pair));
        // A pair is looked at once a step; should it come again, the first look holds.
        if (rec.seenStep == stepCount) return true;
        rec.seenStep = stepCount;
        ++pairsSeen;
        if (!dispatcher.needsCollision(o0, o1)) {
            // Neither side is awake: Bullet would leave the pair's contacts as they were.
            if (rec.overlapStep + 1 == stepCount) {
                rec.overlapStep = stepCount;
                rec.carried = true;
                overlapsNow.push_back(&rec);
            }
            return true;
        }
        const ShapeTests* kept =
            rec.testStep + 1 == stepCount && rec.testEpoch == testEpoch && !rec.tests.empty() ? &rec.tests : nullptr;
        const btCollisionShape* os0 = o0->getCollisionShape();
        const btCollisionShape* os1 = o1->getCollisionShape();
        const btScalar threshold = gContactBreakingThreshold;
        // A compound's threshold follows its children's placement; other shapes never change.
        const float reach =
            kept && !os0->isCompound() && !os1->isCompound() && kept->front().objectShape0 == os0 &&
                    kept->front().objectShape1 == os1 && kept->front().threshold == threshold
                ? kept->front().reach
                : std::min({kContactOffset, static_cast<float>(os0->getContactBreakingThreshold(threshold)),
                            static_cast<float>(os1->getContactBreakingThreshold(threshold))});
        Overlaps& found = foundScratch;
        ShapeTests& tests = testsScratch;
        found.clear();
        tests.clear();
        const auto touch = [&](const btConvexShape* s0, const btTransform& t0, const btConvexShape* s1,
                               const btTransform& t1) {
            bool answer = false, known = false;
            if (kept)
                for (const ShapeTest& k : *kept)
                    if (k.s0 == s0 && k.s1 == s1 && k.reach == reach && SameBits(k.t0, t0) && SameBits(k.t1, t1)) {
                        answer = k.touch;
                        known = true;
                        break;
                    }
            if (!known) answer = ShapesTouch(s0, t0, s1, t1, reach);
            tests.push_back({s0, s1, t0, t1, reach, answer, os0, os1, threshold});
            return answer;
        };
        ForConvexParts(o0, [&](Collider* c0, const btConvexShape* s0, const btTransform& t0) {
            ForConvexParts(o1, [&](Collider* c1, const btConvexShape* s1, const btTransform& t1) {
                if (PairAllowed(c0, c1) && touch(s0, t0, s1, t1)) found.emplace_back(c0, c1);
            });
        });
        if (!found.empty()) {
            rec.overlaps.swap(found);
            rec.overlapStep = stepCount;
            rec.carried = false;
            overlapsNow.push_back(&rec);
        }
        if (!tests.empty()) {
            rec.tests.swap(tests);
            rec.testStep = stepCount;
            rec.testEpoch = testEpoch;
        }
        return true;
    }

    // The record of a pair: the broadphase visits its pairs in the same order step after
    // step, so the one after the last step's record of the pair before is the likely one.
    TriggerPair& FindTriggerPair(std::uint64_t key) {
        TriggerPair* rec = nullptr;
        for (size_t ahead = 0; ahead < 2 && !rec; ++ahead)
            if (visitCursor + ahead < visitedBefore.size() && visitedBefore[visitCursor + ahead].first == key) {
                rec = visitedBefore[visitCursor + ahead].second;
                visitCursor += ahead + 1;
            }
        if (!rec) rec = &triggerPairs[key];
        visited.emplace_back(key, rec);
        return *rec;
    }

    // Drops the records of pairs no step has looked at since the one before the last (they
    // can no longer be a pair's last step), once they outnumber the others.
    void PruneTriggerPairs() {
        if (triggerPairs.size() <= 2 * pairsSeen + 256) return;
        std::erase_if(triggerPairs, [&](const auto& e) { return e.second.seenStep + 1 < stepCount; });
    }

    static bool SameBits(const btVector3& a, const btVector3& b) {
        return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
    }
    static bool SameBits(const btTransform& a, const btTransform& b) {
        return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
               SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
    }
    // Forgets every kept distance test: a shape or object is about to go, and a new one could
    // take its address or broadphase id.
    void ForgetShapeTests() {
        ++testEpoch;
        sweepTests.clear();
        sweepTestsBefore.clear();
        moveTestsNow.clear();
        moveTestsBefore.clear();
    }

    // ------------------------------------------------------------ step

    static int Depth(const Transform* t) {
        int d = 0;
        for (; t; t = t->parent()) ++d;
        return d;
    }

    void Step(float dt) {
        Sync();
        for (Rigidbody* b : bodies) {
            BodyState& s = *b->state_;
            s.preStepVelocity = s.kinematic ? glm::vec3(0.f) : ToGlm(s.body->getLinearVelocity());
        }
        ++stepCount;
        PruneTriggerPairs();
        overlapsNow.clear();
        pairsSeen = 0;
        visitedBefore.swap(visited);
        visited.clear();
        visitCursor = 0;
        world.stepSimulation(dt, 0, dt);
        // Parents first, so a child bone's write is not moved again by its parent's.
        std::vector<std::pair<int, Rigidbody*>> moving;
        for (Rigidbody* b : bodies) {
            BodyState& s = *b->state_;
            if (s.kinematic) s.preStepVelocity = ToGlm(s.body->getLinearVelocity());
            if (s.inWorld && !s.kinematic && s.body->isActive()) moving.emplace_back(Depth(b->transform()), b);
        }
        std::stable_sort(moving.begin(), moving.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (auto& [depth, b] : moving) {
            const btTransform& t = b->state_->body->getWorldTransform();
            b->transform()->SetPositionAndRotation(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
        }
        for (auto& [depth, b] : moving) {
            const Pose pose = WorldPose(b->transform());
            b->state_->writtenPosition = pose.position;
            b->state_->writtenRotation = pose.rotation;
        }
        Dispatch();
    }

    glm::vec3 VelocityOf(const Collider* c) const {
        if (!c->state_) return glm::vec3(0.f);
        const ColliderState& st = *c->state_;
        if (st.isCharacter) return static_cast<const CharacterController*>(c)->velocity();
        if (st.body) return st.body->state_->preStepVelocity;
        return glm::vec3(0.f);
    }

    struct Contact {
        IdPair key;              // instance ids of a and b
        Collider* a = nullptr;   // the smaller instance id
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> points; // normals towards a
    };
    std::vector<Contact> contacts; // GatherContacts' answer (kept for its capacity)
    std::vector<Contact> contactsScratch;
    std::vector<std::pair<IdPair, std::uint32_t>> sortedPlaces;

    // The pairs touching now, one entry per pair sorted by key; a pair's points in the order
    // its manifolds hold them.
    void GatherContacts() {
        std::vector<Contact>& now = contacts;
        now.clear();
        const auto entryFor = [&now](Collider* c0, Collider* c1) -> Contact& {
            const IdPair key{c0->GetInstanceID(), c1->GetInstanceID()};
            if (now.empty() || now.back().key != key) {
                Contact& e = now.emplace_back();
                e.key = key;
                e.a = c0;
                e.b = c1;
            }
            return now.back();
        };
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() > kContactOffset) continue;
                Collider* c0 = ColliderAt(m->getBody0(), p.m_index0);
                Collider* c1 = ColliderAt(m->getBody1(), p.m_index1);
                if (!c0 || !c1 || !PairAllowed(c0, c1)) continue;
                // Bullet's normal points from body 1 towards body 0.
                glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
                if (c1->GetInstanceID() < c0->GetInstanceID()) {
                    std::swap(c0, c1);
                    normal = -normal;
                }
                Contact& entry = entryFor(c0, c1);
                entry.trigger = entry.trigger || c0->state_->trigger || c1->state_->trigger;
                ContactPoint cp;
                cp.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                cp.normal = normal;
                cp.separation = p.getDistance();
                cp.thisCollider = c0;
                cp.otherCollider = c1;
                entry.points.push_back(cp);
            }
        }
        // Pairs found this step were allowed when found, and no rule has changed since.
        for (const TriggerPair* rec : overlapsNow)
            for (auto [c0, c1] : rec->overlaps) {
                if (rec->carried && !PairAllowed(c0, c1)) continue;
                if (c1->GetInstanceID() < c0->GetInstanceID()) std::swap(c0, c1);
                entryFor(c0, c1).trigger = true;
            }
        // By key, entries of a pair in gathering order, so their points keep their order when
        // merged; the entries stay in place while their places are sorted.
        sortedPlaces.resize(now.size());
        for (std::uint32_t i = 0; i < sortedPlaces.size(); ++i) sortedPlaces[i] = {now[i].key, i};
        std::sort(sortedPlaces.begin(), sortedPlaces.end());
        std::vector<Contact>& merged = contactsScratch;
        merged.clear();
        for (const auto& [key, place] : sortedPlaces) {
            Contact& e = now[place];
            if (!merged.empty() && merged.back().key == key) {
                Contact& into = merged.back();
                into.trigger = into.trigger || e.trigger;
                into.points.insert(into.points.end(), e.points.begin(), e.points.end());
            } else {
                merged.push_back(std::move(e));
            }
        }
        now.swap(merged);
    }

    template <class V>
    static auto FindKey(V& sorted, const IdPair& key) {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                                   [](const auto& e, const IdPair& k) { return KeyOf(e) < k; });
        return it != sorted.end() && KeyOf(*it) == key ? it : sorted.end();
    }
    static const IdPair& KeyOf(const Contact& c) { return c.key; }
    static const IdPair& KeyOf(const std::pair<IdPair, Touch>& t) { return t.first; }

    enum class Phase { Enter, Stay, Exit };

    // Each side hears once: on its collider's object and, when different, its rigidbody's;
    // only components that handle messages of the `kind`, as listed when that object's turn
    // comes (handlers may add or destroy components).
    template <class F>
    static void ListAndCall(GameObject* go, unsigned char kind, F& call) {
        // The usual few fit on the stack.
        constexpr size_t kInline = 8;
        std::array<Ref<Component>, kInline> first;
        std::vector<Ref<Component>> rest;
        size_t count = 0;
        for (const auto& c : go->components())
            if (c->physicsMessages() & kind) {
                if (count < kInline)
                    first[count] = c.get();
                else
                    rest.emplace_back(c.get());
                ++count;
            }
        for (size_t i = 0; i < std::min(count, kInline); ++i)
            if (Component* c = first[i].get()) call(c);
        for (auto& ref : rest)
            if (Component* c = ref.get()) call(c);
    }

    // A list made at a structure version (bumped by any component attached, marked or
    // removed) is what listing anew would give for as long as the version holds. The lists of
    // colliders leaving the world while messages go out are kept until they have gone out.
    std::vector<std::unique_ptr<ReceiverLists>> retiredReceivers;

    template <class F>
    void ForReceivers(Collider* self, unsigned char kind, F&& call) {
        const auto [own, body] = Receivers(self);
        const std::array<GameObject*, 2> objects{own, body};
        ColliderState* st = self->state_.get();
        if (st && !st->receivers) st->receivers = std::make_unique<ReceiverLists>();
        if (!st || (kind == kTriggerMessages ? st->receivers->trigger : st->receivers->collision).busy) {
            for (GameObject* go : objects)
                if (go) ListAndCall(go, kind, call);
            return;
        }
        ReceiverList& h = kind == kTriggerMessages ? st->receivers->trigger : st->receivers->collision;
        h.busy = true;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            const std::uint64_t version = GameObject::StructureVersion();
            if (!h.listed || h.version != version || h.own != own || h.body != body) {
                h.listed = true;
                h.version = version;
                h.own = own;
                h.body = body;
                for (size_t j = 0; j < objects.size(); ++j) {
                    h.lists[j].clear();
                    if (objects[j])
                        for (const auto& c : objects[j]->components())
                            if (c->physicsMessages() & kind) h.lists[j].emplace_back(c.get());
                }
            }
            const std::vector<Ref<Component>>& list = h.lists[i];
            for (size_t k = 0; k < list.size(); ++k)
                if (Component* c = list[k].get()) call(c);
        }
        h.busy = false;
    }

    void SendTrigger(Phase phase, Collider* self, Collider* other) {
        ForReceivers(self, kTriggerMessages, [&](Component* c) {
            if (phase == Phase::Enter)
                c->OnTriggerEnter(other);
            else if (phase == Phase::Stay)
                c->OnTriggerStay(other);
            else
                c->OnTriggerExit(other);
        });
    }

    void SendCollision(Phase phase, Collider* self, Collider* other, const std::vector<ContactPoint>& points,
                       bool selfIsA) {
        Collision col;
        col.collider = other;
        col.rigidbody = other->state_ ? other->state_->body : nullptr;
        col.gameObject = other->gameObject();
        col.transform = col.rigidbody ? col.rigidbody->transform() : other->transform();
        if (phase != Phase::Exit) col.relativeVelocity = VelocityOf(self) - VelocityOf(other);
        for (ContactPoint p : points) {
            if (!selfIsA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
            col.contacts.push_back(p);
        }
        ForReceivers(self, kCollisionMessages, [&](Component* c) {
            if (phase == Phase::Enter)
                c->OnCollisionEnter(col);
            else if (phase == Phase::Stay)
                c->OnCollisionStay(col);
            else
                c->OnCollisionExit(col);
        });
    }

    void SendPair(Phase phase, const Ref<Collider>& a, const Ref<Collider>& b, bool trigger,
                  const std::vector<ContactPoint>& points) {
        if (trigger)
            SendTrigger(phase, a.get(), b.get());
        else
            SendCollision(phase, a.get(), b.get(), points, true);
        // The first side's handlers may have destroyed either collider.
        if (!a || !b) return;
        if (trigger)
            SendTrigger(phase, b.get(), a.get());
        else
            SendCollision(phase, b.get(), a.get(), points, false);
    }

    void Dispatch() {
        GatherContacts();
        const std::vector<Contact>& now = contacts;
        std::vector<std::pair<IdPair, Touch>>& before = touchingBefore;
        before.swap(touching);
        touching.clear();
        touching.reserve(now.size());
        stays.clear();
        // Both lists are sorted by key: a pair that stays takes its handles over from before
        // (the same colliders, as instance ids are never reused).
        auto was = before.begin();
        for (const Contact& contact : now) {
            while (was != before.end() && was->first < contact.key) ++was;
            const bool stay = was != before.end() && was->first == contact.key && was->second.trigger == contact.trigger;
            stays.push_back(stay);
            if (stay)
                touching.emplace_back(contact.key, Touch{std::move(was->second.a), std::move(was->second.b), contact.trigger});
            else
                touching.emplace_back(contact.key, Touch{contact.a, contact.b, contact.trigger});
        }
        struct Sending {
            Impl& w;
            explicit Sending(Impl& w) : w(w) { w.dispatching = true; }
            ~Sending() {
                w.dispatching = false;
                for (int id : w.leftWhileDispatching) w.ForgetTouching(id);
                w.leftWhileDispatching.clear();
                w.retiredReceivers.clear();
            }
        } sending(*this);
        // Exits first: a pair that separated. One that stopped counting is dropped quietly.
        static const std::vector<ContactPoint> kNone;
        for (auto& [key, touch] : before) {
            auto it = FindKey(now, key);
            if (it != now.end() && it->trigger == touch.trigger) continue;
            Collider* a = touch.a.get();
            Collider* b = touch.b.get();
            if (!a || !b || !a->world_ || !b->world_ || !PairAllowed(a, b)) continue;
            if ((a->state_->trigger || b->state_->trigger) != touch.trigger) continue;
            SendPair(Phase::Exit, touch.a, touch.b, touch.trigger, kNone);
        }
        before.clear();
        for (size_t i = 0; i < now.size(); ++i) {
            const Touch& touch = touching[i].second;
            Collider* a = touch.a.get();
            Collider* b = touch.b.get();
            if (!a || !b || !a->world_ || !b->world_) continue;
            SendPair(stays[i] ? Phase::Stay : Phase::Enter, touch.a, touch.b, now[i].trigger, now[i].points);
        }
    }

    // ------------------------------------------------------------ queries

    bool HitsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : q == QueryTriggerInteraction::Collide;
    }

    static bool Accept(const Collider* c, int mask, bool triggers) {
        const ColliderState& st = *c->state_;
        return (static_cast<unsigned>(mask) & LayerBit(st.layer)) != 0 && (triggers || !st.trigger);
    }

    static const btBvhTriangleMeshShape* Bvh(const ColliderState& st) {
        return st.built.kind == Kind::Mesh ? dynamic_cast<const btBvhTriangleMeshShape*>(st.shape.get()) : nullptr;
    }

    static bool Contains(const Collider* c, const glm::vec3& p) {
        const ColliderState& st = *c->state_;
        if (st.built.kind == Kind::Mesh) return false;
        const glm::vec3 d = ClosestPoint(st.built, nullptr, p, 0.f) - p;
        return glm::dot(d, d) < 1e-10f;
    }

    // Long enough to leave the world from `origin`.
    float ReachFrom(const glm::vec3& origin) {
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        const glm::vec3 far = glm::max(glm::abs(ToGlm(lo) - origin), glm::abs(ToGlm(hi) - origin));
        return glm::length(far) + 1.f;
    }

    struct RayHits : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        int mask = 0;
        bool triggers = true;
        bool all = false;
        glm::vec3 origin{0.f};
        glm::vec3 direction{0.f}; // unit
        float length = 0.f;
        struct Hit {
            Collider* collider;
            float fraction;
            glm::vec3 normal;
            int triangle;
        };
        std::vector<Hit> hits;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!AnyCollider(o, [&](Collider* c) { return Accept(c, mask, triggers); })) return false;
            if (!all && m_closestHitFraction < 1.f && Beyond(*o, m_closestHitFraction * length)) return false;
            if (Misses(*o, !all && m_closestHitFraction < 1.f ? m_closestHitFraction * length : length)) return false;
            // A ray passes out of a collider it starts in, so a lone one holding the origin is
            // not tested (a crowd standing on one spot holds many).
            return o->getUserIndex() != kStandaloneObject ||
                   !Contains(static_cast<const Collider*>(o->getUserPointer()), origin);
        }
        // How far from a shape Bullet's ray tests may place a hit on it (their tolerance, and
        // well past it).
        float Slack() const { return 0.05f + 1e-4f * length; }
        // How far from its origin the ray can first meet `o`'s shape: where it enters the
        // shape's own box (margins included) widened well past the tests' tolerance, so no hit
        // Bullet's test places on it lies nearer (infinity: the ray runs by the box).
        float Enter(const btCollisionObject& o) const {
            btVector3 lo, hi;
            o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
            const float slack = Slack();
            float enter = -std::numeric_limits<float>::infinity();
            for (int i = 0; i < 3; ++i) {
                const float a = lo[i] - slack - origin[i], b = hi[i] + slack - origin[i];
                if (direction[i] == 0.f) {
                    if (a > 0.f || b < 0.f) return std::numeric_limits<float>::infinity();
                    continue;
                }
                enter = std::max(enter, std::min(a / direction[i], b / direction[i]));
            }
            return enter;
        }
        // Whether the ray meets `o`'s shape only further than `distance` from its origin: then
        // Bullet's test of it reports nothing, as it reports only hits closer than the closest.
        bool Beyond(const btCollisionObject& o, float distance) const { return Enter(o) > distance; }
        // Whether the ray, up to `reach` from its origin, passes farther than the slack from
        // `o`'s shape, a sphere or a capsule (false for other shapes): Bullet's test places a
        // hit within the slack of the shape, so it reports none within that reach. A ray
        // through a crowd passes by most of the capsules whose boxes it crosses.
        bool Misses(const btCollisionObject& o, float reach) const {
            const btCollisionShape* shape = o.getCollisionShape();
            const btTransform& t = o.getWorldTransform();
            float radius = 0.f;
            btVector3 axis(0, 0, 0);
            if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
                radius = static_cast<const btSphereShape*>(shape)->getRadius();
            } else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                radius = capsule->getRadius();
                axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            } else {
                return false;
            }
            return SegmentDistance(ToBt(origin), ToBt(origin + direction * reach), t * -axis, t * axis) >
                   radius + Slack();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_collisionObject;
            Collider* c = HitCollider(o, r.m_localShapeInfo);
            if (!c || !Accept(c, mask, triggers)) return m_closestHitFraction;
            if (r.m_hitFraction * length < 1e-3f && Contains(c, origin)) return m_closestHitFraction;
            const glm::vec3 n = HitNormal(o, r.m_hitNormalLocal, normalInWorldSpace);
            const int tri =
                c->state_->built.kind == Kind::Mesh && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (all) {
                for (Hit& h : hits)
                    if (h.collider == c) {
                        if (r.m_hitFraction < h.fraction) h = Hit{c, r.m_hitFraction, n, tri};
                        return m_closestHitFraction;
                    }
                hits.push_back(Hit{c, r.m_hitFraction, n, tri});
                m_collisionObject = o;
                return m_closestHitFraction;
            }
            hits.assign(1, Hit{c, r.m_hitFraction, n, tri});
            m_collisionObject = o;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    };

    // Bullet's ray test gives the nearest hit, and of equal ones the first its walk meets (the
    // broadphase's two trees in turn, each depth first, a node's second child before its
    // first). This gives the same answer walking nearest box first, and stops once no box left
    // can hold a hit nearer than the nearest so far. Bullet's ray tests place a hit within
    // Beyond's slack of the shape, though along a grazing ray that may lie well before the
    // shape's box: so boxes are ordered and left out by where the ray meets them widened by
    // that slack. Each object is tested as Bullet tests it, but reporting a hit equal to the
    // nearest too, so that the one Bullet's walk meets first can be kept.
    struct RayNode {
        btScalar enter; // where the ray meets the node's widened box
        const btDbvtNode* node;
        int tree;
        bool operator>(const RayNode& o) const { return enter > o.enter; }
    };
    std::vector<RayNode> rayHeap;
    // Whether Bullet's walk meets leaf `a` of tree `ta` before leaf `b` of tree `tb`.
    static bool WalkedBefore(const btDbvtNode* a, int ta, const btDbvtNode* b, int tb) {
        if (ta != tb) return ta < tb;
        auto depth = [](const btDbvtNode* n) {
            int d = 0;
            for (; n->parent; n = n->parent) ++d;
            return d;
        };
        int da = depth(a), db = depth(b);
        for (; da > db; --da) a = a->parent;
        for (; db > da; --db) b = b->parent;
        while (a->parent != b->parent) {
            a = a->parent;
            b = b->parent;
        }
        return a->parent && a == a->parent->childs[1];
    }
    // A ray that asks only whether its nearest hit is on `transform` (as RaycastHit::transform()
    // names it): nothing of it can be hit nearer than `enter` along the ray.
    struct RayTarget {
        const Transform* transform = nullptr;
        float enter = 0.f;
    };
    // The nearest hit `cb` takes; with `target`, the search stops as soon as it holds a hit on
    // something else nearer than `target` can be met, and the hit it keeps is then not
    // always the nearest.
    void ClosestRayTest(const btVector3& from, const btVector3& to, RayHits& cb, const RayTarget* target = nullptr) {
        btTransform fromT, toT;
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        btVector3 dir = to - from;
        dir.normalize();
        btVector3 inverse;
        unsigned signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < btScalar(0);
        }
        const btScalar lambdaMax = dir.dot(to - from);
        const btScalar slack = cb.Slack();
        const btVector3 widen(slack, slack, slack);
        rayHeap.clear();
        // Whether the ray meets `node`'s box, and where it meets it widened.
        auto meet = [&](const btDbvtNode* node, int tree, RayNode& out) {
            const btVector3 box[2] = {node->volume.Mins(), node->volume.Maxs()};
            btScalar tmin = 1;
            if (!btRayAabb2(from, inverse, signs, box, tmin, 0, lambdaMax)) return false; // as Bullet's walk
            const btVector3 wide[2] = {box[0] - widen, box[1] + widen};
            btRayAabb2(from, inverse, signs, wide, tmin, 0, lambdaMax);
            out = RayNode{tmin, node, tree};
            return true;
        };
        auto push = [&](const RayNode& n) {
            rayHeap.push_back(n);
            std::push_heap(rayHeap.begin(), rayHeap.end(), std::greater<>());
        };
        for (int tree = 0; tree < 2; ++tree) {
            RayNode root;
            if (broadphase.m_sets[tree].m_root && meet(broadphase.m_sets[tree].m_root, tree, root)) push(root);
        }
        const btDbvtNode* nearest = nullptr; // the leaf of the nearest hit so far
        int nearestTree = 0;
        RayNode next;
        bool taken = false; // `next` is a child met no further than any box waiting
        while (taken || !rayHeap.empty()) {
            if (!taken) {
                std::pop_heap(rayHeap.begin(), rayHeap.end(), std::greater<>());
                next = rayHeap.back();
                rayHeap.pop_back();
            }
            taken = false;
            const btScalar closest = cb.m_closestHitFraction;
            if (nearest && next.enter >= closest * lambdaMax) break;
            if (target && nearest && closest * lambdaMax < target->enter &&
                HitTransform(cb.hits.front().collider) != target->transform)
                break;
            if (next.node->isinternal()) {
                // The nearer child met goes on at once when no waiting box is met before it.
                RayNode a, b;
                bool metA = meet(next.node->childs[0], next.tree, a);
                const bool metB = meet(next.node->childs[1], next.tree, b);
                if (metB && (!metA || b.enter < a.enter)) {
                    if (metA) push(a);
                    a = b;
                    metA = true;
                } else if (metB) {
                    push(b);
                }
                if (!metA) continue;
                if (rayHeap.empty() || a.enter <= rayHeap.front().enter) {
                    next = a;
                    taken = true;
                } else {
                    push(a);
                }
                continue;
            }
            if (nearest && closest == btScalar(0) && !WalkedBefore(next.node, next.tree, nearest, nearestTree))
                continue;
            const auto* proxy = static_cast<const btBroadphaseProxy*>(next.node->data);
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!cb.needsCollision(o->getBroadphaseHandle())) continue;
            const RayHits::Hit before = nearest ? cb.hits.front() : RayHits::Hit{};
            const btCollisionObject* beforeObject = cb.m_collisionObject;
            if (nearest) cb.m_closestHitFraction = std::nextafter(closest, btScalar(2));
            btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb);
            if (!nearest) {
                if (cb.m_collisionObject) {
                    nearest = next.node;
                    nearestTree = next.tree;
                }
            } else if (cb.m_closestHitFraction > closest) {
                cb.m_closestHitFraction = closest; // nothing reported
            } else if (cb.m_closestHitFraction == closest && WalkedBefore(nearest, nearestTree, next.node, next.tree)) {
                cb.hits.assign(1, before); // an equal hit: Bullet's walk keeps the one it met first
                cb.m_collisionObject = beforeObject;
            } else {
                nearest = next.node;
                nearestTree = next.tree;
            }
        }
    }

    // RaycastHit::transform() of a hit on `c`, read from the structure the query synced.
    static Transform* HitTransform(const Collider* c) {
        return c->state_->body ? c->state_->body->transform() : c->transform();
    }

    // Where the ray can first meet any shape whose hits name `target` as their transform:
    // every such collider and body lies on `target` or below it.
    float TargetEnter(const RayHits& cb, const Transform* target) const {
        float enter = std::numeric_limits<float>::infinity();
        const auto visit = [&](const Transform* t, const auto& self) -> void {
            for (const Collider* c : t->physicsColliders_)
                if (c->state_->object) enter = std::min(enter, cb.Enter(*c->state_->object));
            for (const Rigidbody* b : t->physicsBodies_)
                if (b->state_->body) enter = std::min(enter, cb.Enter(*b->state_->body));
            for (const Transform* child : t->children_) self(child, self);
        };
        visit(target, visit);
        return enter;
    }

    // Every hit, or the nearest; with `target`, only whether the nearest is on `target` is
    // asked, and the one hit returned is the nearest only when it is on `target`.
    std::vector<RaycastHit> Ray(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask,
                                QueryTriggerInteraction q, bool all, const Transform* target = nullptr) {
        std::vector<RaycastHit> out;
        const float dirLen = glm::length(direction);
        if (!(dirLen > 1e-12f) || !(maxDistance > 0.f)) return out;
        Sync();
        const glm::vec3 d = direction / dirLen;
        const float length = std::isfinite(maxDistance) ? maxDistance : ReachFrom(origin);
        const glm::vec3 to = origin + d * length;
        RayHits cb;
        cb.impl = this;
        cb.mask = mask;
        cb.triggers = HitsTriggers(q);
        cb.all = all;
        cb.origin = origin;
        cb.direction = d;
        cb.length = length;
        if (all) {
            world.rayTest(ToBt(origin), ToBt(to), cb);
        } else if (target) {
            const RayTarget aim{target, TargetEnter(cb, target)};
            ClosestRayTest(ToBt(origin), ToBt(to), cb, &aim);
        } else {
            ClosestRayTest(ToBt(origin), ToBt(to), cb);
        }
        std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RayHits::Hit& x, const RayHits::Hit& y) {
            if (x.fraction != y.fraction) return x.fraction < y.fraction;
            return x.collider->GetInstanceID() < y.collider->GetInstanceID();
        });
        for (const auto& h : cb.hits) {
            RaycastHit hit;
            hit.distance = h.fraction * length;
            hit.point = origin + d * hit.distance;
            hit.normal = h.normal;
            hit.triangleIndex = h.triangle;
            hit.collider = h.collider;
            out.push_back(hit);
        }
        return out;
    }

    struct AabbCollect : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    // Within `radius` of `center` (the shape's own test, once the broadphase found its object).
    static bool Within(const Collider* c, const glm::vec3& center, float radius) {
        const ColliderState& st = *c->state_;
        const glm::vec3 d = ClosestPoint(st.built, Bvh(st), center, radius) - center;
        return glm::dot(d, d) <= radius * radius + 1e-9f;
    }

    // Colliders within `radius` of `center`, in creation order (the world must be synced).
    std::vector<Collider*> Overlap(const glm::vec3& center, float radius, int mask, bool triggers) {
        std::vector<Collider*> out;
        if (!(radius >= 0.f)) return out;
        AabbCollect cb;
        broadphase.aabbTest(ToBt(center - glm::vec3(radius)), ToBt(center + glm::vec3(radius)), cb);
        for (const btCollisionObject* o : cb.objects)
            AnyCollider(o, [&](Collider* c) {
                if (Accept(c, mask, triggers) && Within(c, center, radius)) out.push_back(c);
                return false;
            });
        std::sort(out.begin(), out.end(),
                  [](Collider* x, Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Whether Overlap(center, radius) would list a collider it accepts: the broadphase volume
    // of its object meets `box` (the sphere's box, as the broadphase tests it) and the shape
    // lies within reach.
    bool StartsInside(const Collider* c, const btDbvtVolume& box, const glm::vec3& center, float radius) const {
        const ColliderState& st = *c->state_;
        const btCollisionObject* o = st.object ? st.object.get()
                                     : st.body && st.childIndex >= 0 && st.body->state_->inWorld
                                         ? st.body->state_->body.get()
                                         : nullptr;
        const auto* proxy = o ? static_cast<const btDbvtProxy*>(o->getBroadphaseHandle()) : nullptr;
        return proxy && Intersect(proxy->leaf->volume, box) && Within(c, center, radius);
    }
    std::vector<std::pair<const Collider*, bool>> insideKnown; // scratch of SphereCast

    // `accept(collider)` admits a collider to the sweep.
    template <class Accept>
    struct SweepHits : btCollisionWorld::ConvexResultCallback {
        explicit SweepHits(Accept a) : accept(std::move(a)) {}
        Accept accept;
        glm::vec3 direction{0.f};
        bool onlyInto = false; // ignore hits the motion does not run into
        Collider* collider = nullptr;
        glm::vec3 normal{0.f};
        glm::vec3 point{0.f};

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return AnyCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                               [&](Collider* c) { return accept(c); });
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_hitCollisionObject;
            Collider* c = HitCollider(o, r.m_localShapeInfo);
            if (!c || !accept(c)) return m_closestHitFraction;
            const glm::vec3 n = HitNormal(o, r.m_hitNormalLocal, normalInWorldSpace);
            if (onlyInto && glm::dot(n, direction) > -1e-5f) return m_closestHitFraction;
            collider = c;
            normal = n;
            point = ToGlm(r.m_hitPointLocal);
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    };

    // The sphere sweep of the last SphereCast against each convex standalone object it tested:
    // Bullet's test of one convex object is a function of the two shapes, their poses and the
    // closest hit so far, so the same inputs bit for bit give the same result again. Dropped
    // with the trigger tests whenever a shape is built or an object leaves the world.
    struct SweepTest {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        btTransform pose, from, to;
        float radius, halfSegment; // the swept sphere (halfSegment < 0) or upright capsule
        float entry;               // closest hit fraction before the test
        int results; // calls it made to the result callback: 0 or 1 kept
        btVector3 normal, point;
        float fraction;
        bool normalInWorldSpace;
    };
    std::vector<SweepTest> sweepTests, sweepTestsBefore;
    // Likewise for character sweeps: those of each mover's last move, and of the move under way.
    // Only a move starting where the mover's last one started keeps them (one that moves meets
    // nothing it met before, so keeping would be wasted work).
    // A mover's record lives in the slot its state names; it holds while made in this epoch.
    struct MoverTests {
        unsigned long long epoch = 0;
        btVector3 start{0, 0, 0};
        std::vector<SweepTest> tests;
    };
    std::vector<MoverTests> moveTests;
    std::vector<int> freeMoverSlots; // of unregistered movers
    int scopeSlot = -1;             // the slot of the move under way
    std::vector<SweepTest> moveTestsNow, moveTestsBefore;
    bool keepMoveTests = false;

    // A SweepHits that answers a convex object's test from the last cast's when its inputs are
    // the same (and skips Bullet's own test of it), and keeps the answers it makes.
    template <class Accept>
    struct KeptSweepHits : SweepHits<Accept> {
        using Base = SweepHits<Accept>;
        KeptSweepHits(Accept a, const std::vector<SweepTest>& before, std::vector<SweepTest>& now, float radius,
                      float halfSegment, const btTransform& from, const btTransform& to)
            : Base(std::move(a)), before(before), now(now), radius(radius), halfSegment(halfSegment), from(from),
              to(to) {}
        const std::vector<SweepTest>& before;
        std::vector<SweepTest>& now;
        float radius, halfSegment;
        btTransform from, to;
        bool keep = true;
        mutable int open = -1; // index of the test Bullet is about to run

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Close();
            if (!Base::needsCollision(proxy)) return false;
            if (!keep) return true;
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const btCollisionShape* shape = o->getCollisionShape();
            if (o->getUserIndex() != kStandaloneObject || !shape->isConvex()) return true;
            const float entry = this->m_closestHitFraction;
            for (const SweepTest& k : before)
                if (k.object == o && k.shape == shape && k.radius == radius && k.halfSegment == halfSegment &&
                    k.entry == entry &&
                    SameBits(k.pose, o->getWorldTransform()) && SameBits(k.from, from) && SameBits(k.to, to)) {
                    now.push_back(k);
                    if (k.results == 1) {
                        btCollisionWorld::LocalConvexResult r(o, nullptr, k.normal, k.point, k.fraction);
                        const_cast<KeptSweepHits*>(this)->Base::addSingleResult(r, k.normalInWorldSpace);
                    }
                    return false;
                }
            now.push_back({o, shape, o->getWorldTransform(), from, to, radius, halfSegment, entry, 0, btVector3(0, 0, 0), btVector3(0, 0, 0), 0.f, true});
            open = static_cast<int>(now.size()) - 1;
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            if (open >= 0 && static_cast<size_t>(open) < now.size()) {
                SweepTest& k = now[static_cast<size_t>(open)];
                if (r.m_hitCollisionObject != k.object || r.m_localShapeInfo || k.results > 0) {
                    k.results = 2; // not a form this keeps
                } else {
                    k.results = 1;
                    k.normal = r.m_hitNormalLocal;
                    k.point = r.m_hitPointLocal;
                    k.fraction = r.m_hitFraction;
                    k.normalInWorldSpace = normalInWorldSpace;
                }
            }
            return Base::addSingleResult(r, normalInWorldSpace);
        }
        // The open test is over: one that is not of the kept form is dropped.
        void Close() const {
            if (open >= 0 && static_cast<size_t>(open) < now.size() && now[static_cast<size_t>(open)].results > 1)
                now.erase(now.begin() + open);
            open = -1;
        }
    };

    // What one character move may meet, gathered once: the objects with a collider the mover
    // is blocked by whose broadphase volume meets the box the move stays in, in the order the
    // broadphase visits them (the order of Bullet's own sweeps, so equal hits resolve alike).
    // Nothing in the world moves during a move, so the gathering holds for all its queries.
    struct CharacterScope {
        struct Candidate {
            btCollisionObject* object = nullptr;
            btVector3 min, max; // broadphase volume
            // What the skip rules read of a standalone object's shape, read once per move when
            // a sweep first meets its volume.
            bool described = false;
            int shapeType = -1; // -1: not a standalone object
            bool unrotated = false;
            bool uprightCapsule = false;        // a capsule along y, unrotated
            btVector3 axisLo{0, 0, 0}, axisHi{0, 0, 0}; // capsule or sphere: the axis ends in the world
            float axisRadius = 0.f;
            float halfHeight = 0.f; // capsule
            void Describe() {
                if (described) return;
                described = true;
                if (object->getUserIndex() != kStandaloneObject) return;
                const btCollisionShape* shape = object->getCollisionShape();
                const btTransform& t = object->getWorldTransform();
                shapeType = shape->getShapeType();
                unrotated = Unrotated(t);
                if (shapeType == CAPSULE_SHAPE_PROXYTYPE) {
                    const auto* c = static_cast<const btCapsuleShape*>(shape);
                    btVector3 axis(0, 0, 0);
                    axis[c->getUpAxis()] = c->getHalfHeight();
                    axisLo = t * -axis;
                    axisHi = t * axis;
                    axisRadius = c->getRadius();
                    halfHeight = c->getHalfHeight();
                    uprightCapsule = c->getUpAxis() == 1 && unrotated;
                } else if (shapeType == SPHERE_SHAPE_PROXYTYPE) {
                    axisLo = axisHi = t.getOrigin();
                    axisRadius = static_cast<const btSphereShape*>(shape)->getRadius();
                }
            }
        };
        const CharacterController* mover = nullptr;
        btVector3 min, max;
        std::vector<Candidate> candidates;
        bool Holds(const btVector3& lo, const btVector3& hi) const {
            return mover && lo.x() >= min.x() && lo.y() >= min.y() && lo.z() >= min.z() && hi.x() <= max.x() &&
                   hi.y() <= max.y() && hi.z() <= max.z();
        }
    };
    CharacterScope scope;

    std::vector<const btDbvtNode*> boxStack;
    void CollectCandidate(const btBroadphaseProxy* proxy) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!AnyCollider(o, [&](Collider* c) { return CharacterBlocks(*scope.mover, c); })) return;
        const btDbvtVolume& v = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
        scope.candidates.push_back({o, v.Mins(), v.Maxs()});
    }

    // Upright capsule's bounds (Bullet's own box for it).
    static void CapsuleBounds(float radius, float halfSegment, const glm::vec3& at, btVector3& lo, btVector3& hi) {
        const btVector3 half(radius, radius + halfSegment, radius);
        lo = ToBt(at) - half;
        hi = ToBt(at) + half;
    }

    // Closest distance between segments p0-p1 and q0-q1.
    static float SegmentDistance(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
        const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
        const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
        float s = 0.f, t = 0.f;
        if (a <= 1e-12f && e <= 1e-12f) return r.length();
        if (a <= 1e-12f) {
            t = std::clamp(f / e, 0.f, 1.f);
        } else {
            const float c = d1.dot(r);
            if (e <= 1e-12f) {
                s = std::clamp(-c / a, 0.f, 1.f);
            } else {
                const float b = d1.dot(d2), denom = a * e - b * b;
                s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
                t = (b * s + f) / e;
                if (t < 0.f) {
                    t = 0.f;
                    s = std::clamp(-c / a, 0.f, 1.f);
                } else if (t > 1.f) {
                    t = 1.f;
                    s = std::clamp((b - c) / a, 0.f, 1.f);
                }
            }
        }
        return ((p0 + d1 * s) - (q0 + d2 * t)).length();
    }

    // Squared gap between the box of `points` in a box shape's frame and the box itself, with
    // its margin (its rounded corners lie inside it), so never more than the points' real gap.
    static float BoxGap2(const btBoxShape& box, const btTransform& t, const btVector3* points, int count) {
        const btVector3 he = box.getHalfExtentsWithMargin();
        btVector3 lo = t.invXform(points[0]), hi = lo;
        for (int i = 1; i < count; ++i) {
            const btVector3 p = t.invXform(points[i]);
            lo.setMin(p);
            hi.setMax(p);
        }
        float gap2 = 0.f;
        for (int i = 0; i < 3; ++i) {
            const float g = std::max(lo[i] - he[i], -he[i] - hi[i]);
            if (g > 0.f) gap2 += g * g;
        }
        return gap2;
    }

    // Bullet's own unrotated pose: a basis that is the identity bit for bit.
    static bool Unrotated(const btTransform& t) {
        const btMatrix3x3& identity = btMatrix3x3::getIdentity();
        return t.getBasis()[0] == identity[0] && t.getBasis()[1] == identity[1] && t.getBasis()[2] == identity[2];
    }

    // A lower bound of the gap between an upright capsule and a standalone object's shape
    // (negative: overlap), or -infinity when the shape is not one this can bound.
    static float GapBound(float radius, float halfSegment, const glm::vec3& at, const btCollisionObject& o) {
        const btCollisionShape* shape = o.getCollisionShape();
        const btTransform& t = o.getWorldTransform();
        const btVector3 p0 = ToBt(at - glm::vec3(0.f, halfSegment, 0.f)), p1 = ToBt(at + glm::vec3(0.f, halfSegment, 0.f));
        constexpr float kUnknown = -std::numeric_limits<float>::infinity();
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The segment's box in the box's frame against the box itself (its rounded
            // corners lie inside it), so never more than the real gap.
            const btVector3 ends[2] = {p0, p1};
            const float gap2 = BoxGap2(*static_cast<const btBoxShape*>(shape), t, ends, 2);
            if (gap2 <= 0.f) return kUnknown; // touching or inside: the depth is Bullet's to tell
            return std::sqrt(gap2) - radius;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            axis[c->getUpAxis()] = c->getHalfHeight();
            return SegmentDistance(p0, p1, t * -axis, t * axis) - radius - c->getRadius();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return SegmentDistance(p0, p1, t.getOrigin(), t.getOrigin()) - radius -
                   static_cast<const btSphereShape*>(shape)->getRadius();
        default:
            return kUnknown;
        }
    }

    // A lower bound of the least gap between an upright capsule swept from `from` to `to`
    // (centres) and a standalone object's shape, or -infinity when the shape is not one this
    // can bound. The swept axis lies in the set of points whose horizontal part is on the
    // horizontal path and whose height is in the axis's whole height range over the path,
    // so the bound is the gap to that set.
    static float SweptGapBound(float radius, float halfSegment, const btVector3& from, const btVector3& to,
                               const CharacterScope::Candidate& k) {
        constexpr float kUnknown = -std::numeric_limits<float>::infinity();
        const btCollisionShape* shape = k.object->getCollisionShape();
        const btTransform& t = k.object->getWorldTransform();
        const float lowY = std::min(from.y(), to.y()) - halfSegment, highY = std::max(from.y(), to.y()) + halfSegment;
        switch (k.shapeType) {
        case BOX_SHAPE_PROXYTYPE: {
            // The set's four corners in the box's frame, their box against the box (its
            // rounded corners lie inside it).
            const btVector3 corners[4] = {btVector3(from.x(), lowY, from.z()), btVector3(from.x(), highY, from.z()),
                                          btVector3(to.x(), lowY, to.z()), btVector3(to.x(), highY, to.z())};
            return std::sqrt(BoxGap2(*static_cast<const btBoxShape*>(shape), t, corners, 4)) - radius;
        }
        case CAPSULE_SHAPE_PROXYTYPE:
        case SPHERE_SHAPE_PROXYTYPE: {
            const btVector3 &q0 = k.axisLo, &q1 = k.axisHi;
            const float otherRadius = k.axisRadius;
            const float gapY = std::max({0.f, std::min(q0.y(), q1.y()) - highY, lowY - std::max(q0.y(), q1.y())});
            if (q0.x() == q1.x() && q0.z() == q1.z()) {
                // An upright axis: the horizontal gap is the point's to the path, and the
                // two gaps are independent.
                const float px = q0.x() - from.x(), pz = q0.z() - from.z();
                const float dx = to.x() - from.x(), dz = to.z() - from.z();
                const float len2 = dx * dx + dz * dz;
                const float s = len2 > 0.f ? std::clamp((px * dx + pz * dz) / len2, 0.f, 1.f) : 0.f;
                const float ex = px - s * dx, ez = pz - s * dz;
                return std::sqrt(ex * ex + ez * ez + gapY * gapY) - radius - otherRadius;
            }
            // Any other axis: the gap between the two sets' boxes.
            float gap2 = gapY * gapY;
            for (int i : {0, 2}) {
                const float g = std::max({0.f, std::min(q0[i], q1[i]) - std::max(from[i], to[i]),
                                          std::min(from[i], to[i]) - std::max(q0[i], q1[i])});
                gap2 += g * g;
            }
            return std::sqrt(gap2) - radius - otherRadius;
        }
        default:
            return kUnknown;
        }
    }

    // Bullet's sweep of an upright capsule against an unrotated upright capsule beside it
    // (their axes' height ranges overlapping at the start, the axes at least half a metre
    // apart) reports nothing the sweep keeps when the motion is vertical, or horizontal and
    // not towards it (to within 5e-6 of the motion's length), or leads clearly away. Its
    // first distance query meets the two axes' difference, a vertical segment, at an inner
    // point, so the normal it finds is the horizontal direction between the axes up to
    // rounding (below 1e-6). Where the motion's projection on that normal does not close the
    // gap the test ends at once; where a rounding residue does, it either reports a hit at
    // the start whose normal the sweep drops as one it does not run into (that takes 1e-5),
    // or its next step is the gap over that residue, past the end of the motion, and it ends.
    static bool BesideUprightCapsule(float halfSegment, const btVector3& from, const btVector3& delta,
                                     const CharacterScope::Candidate& k) {
        if (!k.uprightCapsule) return false;
        const btVector3& q = k.object->getWorldTransform().getOrigin();
        const float minGap = 0.01f;
        if (!(from.y() - halfSegment - (q.y() + k.halfHeight) <= -minGap &&
              from.y() + halfSegment - (q.y() - k.halfHeight) >= minGap))
            return false;
        const float ax = from.x() - q.x(), az = from.z() - q.z();
        const float apart = std::sqrt(ax * ax + az * az);
        if (!(apart >= 0.5f)) return false;
        const float length = delta.length();
        if (!(length <= 10.f)) return false;
        if (delta.x() == 0.f && delta.z() == 0.f) return true;
        const float away = (delta.x() * ax + delta.z() * az) / (apart * length);
        return delta.y() == 0.f ? away >= -5e-6f : away >= 1e-3f;
    }

    // Bullet's sweep of an upright capsule straight up, from above the top face of an
    // unrotated box (the capsule's lowest axis point over the inner box Bullet rounds, and a
    // decimetre above it), ends at its first distance query: the normal it finds points up,
    // so the motion does not close the gap.
    static bool RisingOffBox(float halfSegment, const btVector3& from, const btVector3& delta,
                             const CharacterScope::Candidate& k) {
        if (!(delta.x() == 0.f && delta.z() == 0.f && delta.y() > 0.f && delta.y() <= 10.f)) return false;
        return OverBoxTop(halfSegment, from, k);
    }

    // An upright capsule's lowest axis point lies over the inner box Bullet rounds of an
    // unrotated box, a decimetre or more above it: the closest point of the box to the
    // capsule's axis is then the one straight below on the top face.
    static bool OverBoxTop(float halfSegment, const btVector3& from, const CharacterScope::Candidate& k) {
        if (k.shapeType != BOX_SHAPE_PROXYTYPE || !k.unrotated) return false;
        const btTransform& t = k.object->getWorldTransform();
        const btVector3 inner = static_cast<const btBoxShape*>(k.object->getCollisionShape())->getHalfExtentsWithoutMargin();
        const btVector3 low = from - btVector3(0, halfSegment, 0) - t.getOrigin();
        return std::abs(low.x()) < inner.x() && std::abs(low.z()) < inner.z() && low.y() - inner.y() >= 0.1f;
    }

    // Bullet's sweep of an upright capsule straight down, from resting on the top face of an
    // unrotated box (the capsule's lowest axis point over the inner box Bullet rounds, a
    // decimetre or more above it, the real gap at most 0.9 mm), reports a hit at the start:
    // its first distance query reads the gap to well within a micrometre, under the
    // millimetre at which it stops, with a normal pointing up, into the motion.
    static bool RestingOnBox(float radius, float halfSegment, const btVector3& from, const btVector3& delta,
                             const CharacterScope::Candidate& k) {
        if (!(delta.x() == 0.f && delta.z() == 0.f && delta.y() <= -1e-4f && delta.y() >= -10.f)) return false;
        if (k.shapeType != BOX_SHAPE_PROXYTYPE || !k.unrotated) return false;
        const btTransform& t = k.object->getWorldTransform();
        const auto* box = static_cast<const btBoxShape*>(k.object->getCollisionShape());
        const btVector3 inner = box->getHalfExtentsWithoutMargin();
        const btVector3 low = from - btVector3(0, halfSegment, 0) - t.getOrigin();
        const float above = low.y() - inner.y();
        const float gap = above - box->getMargin() - radius;
        return std::abs(low.x()) < inner.x() && std::abs(low.z()) < inner.z() && above >= 0.1f && gap <= 9e-4f;
    }

    // No static or kinematic collider of the scope's mover overlaps the capsule deeper than a
    // push-out would act on (a millimetre), so pushing out would find nothing.
    bool ClearOfStatics(float radius, float halfSegment, const glm::vec3& at) const {
        btVector3 lo, hi;
        CapsuleBounds(radius, halfSegment, at, lo, hi);
        if (!scope.Holds(lo, hi)) return false;
        for (const CharacterScope::Candidate& k : scope.candidates) {
            if (k.min.x() > hi.x() || k.max.x() < lo.x() || k.min.y() > hi.y() || k.max.y() < lo.y() ||
                k.min.z() > hi.z() || k.max.z() < lo.z())
                continue;
            const btCollisionObject& o = *k.object;
            if (o.getUserIndex() != kStandaloneObject) {
                if (AnyCollider(&o, [&](Collider* c) { return MotionOf(*c->state_) != Motion::Dynamic; })) return false;
                continue;
            }
            const auto* c = static_cast<const Collider*>(o.getUserPointer());
            // It blocks the mover, or it would not have been gathered.
            if (MotionOf(*c->state_) == Motion::Dynamic) continue;
            // A margin over the push-out's own millimetre, for rounding.
            if (!(GapBound(radius, halfSegment, at, o) >= -9e-4f)) return false;
        }
        return true;
    }

    // One character sweep inside the scope, against the scope's candidates.
    struct ScopeSweep {
        ScopeSweep(float radius, float halfSegment, const btVector3& from, const btVector3& to)
            : radius(radius), halfSegment(halfSegment), from(from), to(to), ray(to - from) {
            // What the broadphase hands the sweep: the volumes its ray, widened by the capsule's
            // box, passes through (the test Bullet's sweep makes, so the same ones).
            const btVector3 dir = ray.fuzzyZero() ? btVector3(0, 0, 0) : ray.normalized();
            for (int i = 0; i < 3; ++i) {
                inverse[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir[i];
                signs[i] = inverse[i] < 0.f;
            }
            lambdaMax = dir.dot(ray);
            CapsuleBounds(radius, halfSegment, glm::vec3(0.f), shapeLo, shapeHi);
            // Bullet's test reports a hit only once its distance query finds the shapes within a
            // millimetre, and that query never reads a gap much below the real one (its points
            // lie on the shapes; the box it sees is rounded inside the real box). A candidate
            // this much further off than that, over the whole motion, is left untested; the
            // margin is wide against float rounding at the coordinates of the move.
            const btVector3 absFrom = from.absolute();
            skipGap = 0.02f + 1e-5f * std::max({absFrom.x(), absFrom.y(), absFrom.z()});
        }
        // The broadphase would hand this candidate to the sweep.
        bool Passes(const CharacterScope::Candidate& k) const {
            const btVector3 bounds[2] = {k.min - shapeHi, k.max - shapeLo};
            btScalar tmin = 1.f;
            return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax);
        }
        // Bullet's test of the object provably reports no hit the sweep keeps.
        bool ReportsNothing(CharacterScope::Candidate& k) const {
            k.Describe();
            return k.shapeType >= 0 &&
                   (SweptGapBound(radius, halfSegment, from, to, k) > skipGap ||
                    BesideUprightCapsule(halfSegment, from, ray, k) || RisingOffBox(halfSegment, from, ray, k));
        }
        float radius, halfSegment;
        btVector3 from, to, ray, inverse, shapeLo, shapeHi;
        unsigned signs[3];
        float lambdaMax, skipGap;
    };

    // Solid colliders a character's capsule runs into (its own hierarchy excluded).
    bool CharacterBlocks(const CharacterController& mover, const Collider* c) const {
        if (c == &mover) return false;
        const ColliderState& st = *c->state_;
        if (st.trigger || MotionOf(st) == Motion::Off) return false;
        if (!LayersCollide(mover.gameObject()->layer, st.layer) || IsIgnored(&mover, c)) return false;
        return !c->transform()->IsChildOf(mover.transform());
    }
};

void PhysicsWorld::Impl::Broadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                                            const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    const std::vector<btDbvtProxy*>* few = m_deferedcollide ? nullptr : impl->FewPartners(proxy);
    if (!few) {
        btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    // With the search deferred, Bullet moves the leaf and searches nothing; the leaf searches
    // when Bullet's would: it moved into the other set, or its volume changed.
    const bool wasFixed = proxy->stage == STAGECOUNT;
    const btDbvtVolume before = proxy->leaf->volume;
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
    const btDbvtVolume& now = proxy->leaf->volume;
    if (!wasFixed && std::memcmp(&before, &now, sizeof(btDbvtVolume)) == 0) return;
    for (btDbvtProxy* other : *few) {
        if (other == proxy || !Intersect(now, other->leaf->volume)) continue;
        // As Bullet's tree search adds a pair: the older proxy first.
        if (proxy->m_uniqueId > other->m_uniqueId)
            m_paircache->addOverlappingPair(other, proxy);
        else
            m_paircache->addOverlappingPair(proxy, other);
        ++m_newpairs;
    }
}

namespace {
bool ChildPairHook(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ca = static_cast<const Collider*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider*>(b->getUserPointer());
    if (!g_active || !ca || !cb) return true;
    return g_active->PairAllowed(ca, cb);
}
} // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhysicsStep(float dt) {
    if (dt > 0.f) impl_->Step(dt);
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    impl_->gravity = g;
    impl_->world.setGravity(ToBt(g));
    for (Rigidbody* b : impl_->bodies) impl_->ApplyGravity(*b->state_);
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Debug::LogError("IgnoreLayerCollision: layers must be between 0 and 31.");
        return;
    }
    auto set = [&](int a, int b) {
        if (ignore)
            impl_->layerCollides[a] &= ~LayerBit(b);
        else
            impl_->layerCollides[a] |= LayerBit(b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    impl_->ForgetPairSummaries();
    for (Collider* c : impl_->colliders) impl_->RefreshObject(c->state_->object.get());
    for (Rigidbody* b : impl_->bodies)
        if (b->state_->inWorld) impl_->RefreshObject(b->state_->body.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    return !impl_->LayersCollide(layer1, layer2);
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    const int x = a->GetInstanceID(), y = b->GetInstanceID();
    const std::pair<int, int> key{std::min(x, y), std::max(x, y)};
    if (ignore)
        impl_->ignored.insert(key);
    else
        impl_->ignored.erase(key);
    for (Collider* c : {a, b})
        if (c->world_ == this) impl_->RefreshPairs(c);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    return a && b && impl_->IsIgnored(a, b);
}

void PhysicsWorld::Sync() { impl_->Sync(); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

bool PhysicsWorld::RaycastMeetsFirst(const glm::vec3& origin, const glm::vec3& direction, const Transform* target,
                                     float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    if (!target) return false;
    auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, triggers, false, target);
    return !hits.empty() && hits.front().transform() == target;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    return impl_->Ray(origin, direction, maxDistance, layerMask, triggers, true);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const float dirLen = glm::length(direction);
    if (!(dirLen > 1e-12f) || !(maxDistance > 0.f) || !(radius > 0.f)) return false;
    Impl& w = *impl_;
    w.Sync();
    const bool hitTriggers = w.HitsTriggers(triggers);
    const glm::vec3 d = direction / dirLen;
    const float length = std::isfinite(maxDistance) ? maxDistance : w.ReachFrom(origin);
    // What the sphere overlaps where it starts (as OverlapSphere finds it) is skipped, decided
    // for each collider the sweep asks about.
    const btDbvtVolume startBox = btDbvtVolume::FromMM(ToBt(origin - glm::vec3(radius)), ToBt(origin + glm::vec3(radius)));
    std::vector<std::pair<const Collider*, bool>>& insideKnown = w.insideKnown;
    insideKnown.clear();
    const auto accept = [&](const Collider* c) {
        if (!Impl::Accept(c, layerMask, hitTriggers)) return false;
        for (const auto& [known, inside] : insideKnown)
            if (known == c) return !inside;
        const bool inside = w.StartsInside(c, startBox, origin, radius);
        insideKnown.emplace_back(c, inside);
        return !inside;
    };
    const btTransform from = ToBt(origin, glm::quat(1, 0, 0, 0)), to = ToBt(origin + d * length, glm::quat(1, 0, 0, 0));
    std::swap(w.sweepTests, w.sweepTestsBefore);
    w.sweepTests.clear();
    Impl::KeptSweepHits<decltype(accept)> cb(accept, w.sweepTestsBefore, w.sweepTests, radius, -1.f, from, to);
    btSphereShape sphere(radius);
    w.world.convexSweepTest(&sphere, from, to, cb, 0.f);
    cb.Close();
    if (!cb.collider) return false;
    if (hit) {
        hit->distance = cb.m_closestHitFraction * length;
        hit->normal = cb.normal;
        hit->point = origin + d * hit->distance - cb.normal * radius;
        hit->triangleIndex = -1;
        hit->collider = cb.collider;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    impl_->Sync();
    return impl_->Overlap(center, radius, layerMask, impl_->HitsTriggers(triggers));
}

bool PhysicsWorld::SweepCharacter(const CharacterController& mover, float radius, float halfSegment,
                                  const glm::vec3& from, const glm::vec3& to, SweepHit& hit, bool exactNormal) {
    const glm::vec3 delta = to - from;
    const float len = glm::length(delta);
    if (len < 1e-7f) return false;
    Impl& w = *impl_;
    const auto accept = [&](const Collider* c) { return w.CharacterBlocks(mover, c); };
    const glm::quat up(1, 0, 0, 0);
    const btTransform start = ToBt(from, up), end = ToBt(to, up);
    Impl::KeptSweepHits<decltype(accept)> cb(accept, w.moveTestsBefore, w.moveTestsNow, radius, halfSegment, start,
                                             end);
    cb.keep = w.keepMoveTests && w.scope.mover == &mover;
    cb.direction = delta / len;
    cb.onlyInto = true;
    btCapsuleShape capsule(radius, 2.f * halfSegment);
    btVector3 lo0, hi0, lo1, hi1;
    Impl::CapsuleBounds(radius, halfSegment, from, lo0, hi0);
    Impl::CapsuleBounds(radius, halfSegment, to, lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    if (w.scope.mover == &mover && w.scope.Holds(lo0, hi0)) {
        const Impl::ScopeSweep sweep(radius, halfSegment, start.getOrigin(), end.getOrigin());
        const btVector3& ray = sweep.ray;
        for (Impl::CharacterScope::Candidate& k : w.scope.candidates) {
            if (cb.m_closestHitFraction == 0.f) break; // nothing comes before a hit at the start
            if (!sweep.Passes(k)) continue;
            // A test that cannot report anything the sweep keeps is not made (nor kept).
            if (sweep.ReportsNothing(k)) continue;
            if (!exactNormal && Impl::RestingOnBox(radius, halfSegment, start.getOrigin(), ray, k)) {
                // Bullet's test would stop at the start with a normal straight up to rounding.
                btVector3 up(0, 1, 0), point = start.getOrigin() - btVector3(0, halfSegment + radius, 0);
                btCollisionWorld::LocalConvexResult r(k.object, nullptr, up, point, 0.f);
                cb.Impl::SweepHits<decltype(accept)>::addSingleResult(r, true);
                continue;
            }
            // Answered from the mover's last move when the same test was made there.
            if (cb.keep && !cb.needsCollision(k.object->getBroadphaseHandle())) continue;
            btCollisionWorld::objectQuerySingle(&capsule, start, end, k.object, k.object->getCollisionShape(),
                                                k.object->getWorldTransform(), cb, 0.f);
        }
    } else {
        w.world.convexSweepTest(&capsule, start, end, cb, 0.f);
    }
    cb.Close();
    if (!cb.collider) return false;
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = cb.normal;
    hit.point = cb.point;
    hit.collider = cb.collider;
    return true;
}

bool PhysicsWorld::CharacterDropLandsFlat(const CharacterController& mover, float radius, float halfSegment,
                                          const glm::vec3& from, const glm::vec3& to) {
    Impl& w = *impl_;
    if (w.scope.mover != &mover || from.x != to.x || from.z != to.z || !(to.y < from.y)) return false;
    btVector3 lo0, hi0, lo1, hi1;
    Impl::CapsuleBounds(radius, halfSegment, from, lo0, hi0);
    Impl::CapsuleBounds(radius, halfSegment, to, lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    if (!w.scope.Holds(lo0, hi0)) return false;
    // Every object the sweep would test either reports nothing it keeps, or lies under the
    // capsule's axis, where Bullet's test meets the top face with a normal straight up to
    // rounding: the first hit kept, if any, is such a one.
    const Impl::ScopeSweep sweep(radius, halfSegment, ToBt(from), ToBt(to));
    for (Impl::CharacterScope::Candidate& k : w.scope.candidates) {
        if (!sweep.Passes(k) || sweep.ReportsNothing(k)) continue;
        if (!Impl::OverBoxTop(halfSegment, sweep.from, k)) return false;
    }
    return true;
}

void PhysicsWorld::BeginCharacterMove(const CharacterController& mover, float radius, float halfSegment,
                                      const glm::vec3& at, float reach) {
    Impl& w = *impl_;
    w.scope.mover = &mover;
    w.scope.candidates.clear();
    w.moveTestsNow.clear();
    w.moveTestsBefore.clear();
    const btVector3 start = ToBt(at);
    int& slot = mover.state_->moverSlot;
    if (slot < 0) {
        if (w.freeMoverSlots.empty()) {
            slot = static_cast<int>(w.moveTests.size());
            w.moveTests.emplace_back();
        } else {
            slot = w.freeMoverSlots.back();
            w.freeMoverSlots.pop_back();
        }
        w.moveTests[static_cast<size_t>(slot)].epoch = 0; // epochs start at one: not known
    }
    w.scopeSlot = slot;
    Impl::MoverTests& known = w.moveTests[static_cast<size_t>(slot)];
    w.keepMoveTests = known.epoch == w.testEpoch && Impl::SameBits(known.start, start);
    known.epoch = w.testEpoch;
    known.start = start;
    if (w.keepMoveTests) std::swap(w.moveTestsBefore, known.tests);
    known.tests.clear();
    Impl::CapsuleBounds(radius, halfSegment, at, w.scope.min, w.scope.max);
    const btVector3 grow(reach, reach, reach);
    w.scope.min -= grow;
    w.scope.max += grow;
    VisitBroadphaseBox(w.broadphase, w.scope.min, w.scope.max, w.boxStack,
                       [&w](btBroadphaseProxy* proxy) { w.CollectCandidate(proxy); });
}

void PhysicsWorld::EndCharacterMove() {
    Impl& w = *impl_;
    if (w.scope.mover && w.keepMoveTests) {
        // Kept under the epoch its start was, so tests dropped since are not taken back.
        Impl::MoverTests& known = w.moveTests[static_cast<size_t>(w.scopeSlot)];
        if (known.epoch == w.testEpoch) std::swap(known.tests, w.moveTestsNow);
    }
    w.keepMoveTests = false;
    w.scope.mover = nullptr;
    w.scope.candidates.clear();
}

bool PhysicsWorld::RaycastCharacter(const CharacterController& mover, const glm::vec3& from, const glm::vec3& to,
                                    glm::vec3& normal) {
    Impl& w = *impl_;
    struct Nearest : btCollisionWorld::RayResultCallback {
        Impl* w = nullptr;
        const CharacterController* mover = nullptr;
        glm::vec3 normal{0.f};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Impl::AnyCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                     [&](Collider* c) { return w->CharacterBlocks(*mover, c); });
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_collisionObject;
            Collider* c = Impl::HitCollider(o, r.m_localShapeInfo);
            if (!c || !w->CharacterBlocks(*mover, c)) return m_closestHitFraction;
            normal = Impl::HitNormal(o, r.m_hitNormalLocal, normalInWorldSpace);
            m_collisionObject = o;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    } cb;
    cb.w = &w;
    cb.mover = &mover;
    w.world.rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    normal = cb.normal;
    return true;
}

glm::vec3 PhysicsWorld::CharacterPushOut(const CharacterController& mover, float radius, float halfSegment,
                                         const glm::vec3& at) {
    Impl& w = *impl_;
    struct Deepest : btCollisionWorld::ContactResultCallback {
        Impl* w = nullptr;
        const CharacterController* mover = nullptr;
        const btCollisionObject* probe = nullptr;
        float depth = 0.f;
        glm::vec3 normal{0.f};
        bool Blocks(const Collider* c) const {
            // Only geometry that cannot give way; bodies are the solver's business.
            return w->CharacterBlocks(*mover, c) && Impl::MotionOf(*c->state_) != Motion::Dynamic;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != probe && Impl::AnyCollider(o, [&](Collider* c) { return Blocks(c); });
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            const bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = Impl::ColliderAt(other, other->getUserIndex() == kBodyObject ? (probeFirst ? i1 : i0) : -1);
            if (!c || !Blocks(c)) return 0;
            if (cp.getDistance() < depth) {
                depth = cp.getDistance();
                const glm::vec3 n = ToGlm(cp.m_normalWorldOnB);
                normal = probeFirst ? n : -n;
            }
            return 0;
        }
    };
    if (w.scope.mover == &mover && w.ClearOfStatics(radius, halfSegment, at)) return glm::vec3(0.f);
    btCapsuleShape capsule(radius, 2.f * halfSegment);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    glm::vec3 total(0.f);
    for (int pass = 0; pass < 4; ++pass) {
        probe.setWorldTransform(ToBt(at + total, glm::quat(1, 0, 0, 0)));
        Deepest cb;
        cb.w = &w;
        cb.mover = &mover;
        cb.probe = &probe;
        w.world.contactTest(&probe, cb);
        if (cb.depth > -1e-3f) break;
        total += cb.normal * (-cb.depth);
    }
    return total;
}

void PhysicsWorld::CharacterMoved(CharacterController& mover) {
    if (mover.world_ != this) return;
    ColliderState& st = *mover.state_;
    if (!st.object) return;
    const WorldShape ws = CurrentShape(mover);
    if (!ws.SameSize(st.built)) return; // the next sync rebuilds it
    st.built.origin = ws.origin;
    st.object->setWorldTransform(ToBt(ws.origin, ws.rotation));
    impl_->world.updateSingleAabb(st.object.get());
    // The move queued its transform for the next sync, which would find this collider's
    // layer, size and pose bit for bit as they stand now and change nothing; when the
    // collider is the transform's only physics component, the transform leaves the queue.
    // (It was read just now, so a later change queues it again.)
    Transform* t = mover.transform();
    if (t->physicsColliders_.size() == 1 && t->physicsBodies_.empty() && mover.gameObject()->layer == st.layer &&
        std::memcmp(&st.built.rotation, &ws.rotation, sizeof ws.rotation) == 0)
        t->Unqueue();
}

void PhysicsWorld::Register(Collider* c) {
    if (c->world_) return;
    c->world_ = this;
    c->state_ = std::make_unique<ColliderState>();
    c->state_->isCharacter = dynamic_cast<CharacterController*>(c) != nullptr;
    c->state_->trigger = c->isTrigger;
    impl_->ForgetPairSummaries();
    auto& list = impl_->colliders;
    list.insert(std::upper_bound(list.begin(), list.end(), c,
                                 [](Collider* x, Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); }),
                c);
    c->transform()->physicsColliders_.push_back(c);
    c->transform()->MirrorsChanged();
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c->world_ != this) return;
    ColliderState& st = *c->state_;
    impl_->RemoveStandalone(st);
    if (st.childIndex >= 0 && st.body) impl_->DetachChildren(st.body);
    // Forgotten without an exit, so enabling it again sends enter again.
    const int id = c->GetInstanceID();
    if (impl_->dispatching) {
        impl_->leftWhileDispatching.push_back(id);
        if (st.receivers) impl_->retiredReceivers.push_back(std::move(st.receivers));
    } else {
        impl_->ForgetTouching(id);
    }
    for (auto& [key, rec] : impl_->triggerPairs)
        std::erase_if(rec.overlaps, [c](const auto& p) { return p.first == c || p.second == c; });
    auto& list = impl_->colliders;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    std::erase(c->transform()->physicsColliders_, c);
    c->transform()->MirrorsChanged();
    if (st.moverSlot >= 0) impl_->freeMoverSlots.push_back(st.moverSlot);
    c->state_.reset();
    c->world_ = nullptr;
    impl_->ForgetPairSummaries();
    impl_->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody* b) {
    if (b->world_) return;
    b->world_ = this;
    b->state_ = std::make_unique<BodyState>();
    BodyState& s = *b->state_;
    s.compound = std::make_unique<btCompoundShape>(false, 0);
    s.kinematic = b->isKinematic;
    s.useGravity = b->useGravity;
    impl_->ForgetPairSummaries();
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, s.compound.get());
    info.m_friction = kFriction;
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(b);
    s.body->setUserIndex(kBodyObject);
    Impl::StampBody(s);
    s.body->setSleepingThresholds(kSleepVelocity, kSleepVelocity);
    if (!b->isKinematic) {
        s.body->setLinearVelocity(ToBt(b->velocity_));
        s.body->setAngularVelocity(ToBt(b->angularVelocity_));
    }
    s.structureDirty = true;
    auto& list = impl_->bodies;
    list.insert(std::upper_bound(list.begin(), list.end(), b,
                                 [](Rigidbody* x, Rigidbody* y) { return x->GetInstanceID() < y->GetInstanceID(); }),
                b);
    b->transform()->physicsBodies_.push_back(b);
    b->transform()->MirrorsChanged();
    // Its colliders move over to it when the structure is next ensured.
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* b) {
    if (b->world_ != this) return;
    BodyState& s = *b->state_;
    b->velocity_ = ToGlm(s.body->getLinearVelocity());
    b->angularVelocity_ = ToGlm(s.body->getAngularVelocity());
    impl_->RemoveBody(s);
    for (Collider* c : impl_->colliders) {
        ColliderState& st = *c->state_;
        if (st.body != b) continue;
        impl_->RemoveStandalone(st);
        st.body = nullptr;
        st.childIndex = -1;
    }
    impl_->ForgetPairSummaries();
    auto& list = impl_->bodies;
    list.erase(std::remove(list.begin(), list.end(), b), list.end());
    std::erase(b->transform()->physicsBodies_, b);
    b->transform()->MirrorsChanged();
    b->state_.reset();
    b->world_ = nullptr;
    impl_->structureDirty = true;
}

void PhysicsWorld::PrepareBody(Rigidbody* b) {
    if (b->world_ != this) return;
    impl_->EnsureStructure();
    impl_->ApplyFields(b);
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider* c) {
    if (c->world_ != this) return nullptr;
    if (c->isTrigger != c->state_->trigger) impl_->structureDirty = true;
    impl_->EnsureStructure();
    return c->state_->body;
}

} // namespace engine
