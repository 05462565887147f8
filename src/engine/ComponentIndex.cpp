/*
 * Keeps one sorted list of components per asked-for type, filled by a world walk on first request
 * and updated on each attach. Scene changes and deaths only mark work: a version number or flag
 * makes the next read of a list re-sort or compact it. Lists live in a vector, so asking for a new
 * type can invalidate references returned earlier.
 */
#include "engine/ComponentIndex.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// Compared left to right: {1, 5, 9} sorts before {2, 1, 1}. Parts that are not known, such as the
// scene of an unplaced object, count as 0.
ComponentIndex::Key ComponentIndex::KeyOf(const Component* c) {
    const GameObject* go = c->gameObject_;
    return Key{go && go->scene_ ? go->scene_->order_ : 0, go ? go->sceneSeq_ : 0, c->attachSeq_};
}

ComponentIndex::TypeList& ComponentIndex::List(std::type_index type, Cast cast) {
    auto it = byType_.find(type);
    if (it != byType_.end()) {
        TypeList& list = lists_[it->second];
        Refresh(list);
        return list;
    }
    byType_.emplace(type, lists_.size());
    // Types already met have not been tried against the new list.
    for (auto& [dynamicType, flags] : casts_) flags.push_back(-1);
    TypeList& list = lists_.emplace_back();
    list.cast = cast;
    list.orderVersion = orderVersion_;
    walk_([&](Component* c) {
        if (void* p = cast(c)) {
            list.entries.push_back(Entry{Ref<Component>(c), p, KeyOf(c)});
            ++entryCount_;
        }
    });
    return list;
}

ComponentIndex::TypeList& ComponentIndex::List(std::size_t slot, std::type_index type, Cast cast) {
    if (slot < bySlot_.size() && bySlot_[slot] != 0) {
        TypeList& list = lists_[bySlot_[slot] - 1];
        Refresh(list);
        return list;
    }
    TypeList& list = List(type, cast);
    if (bySlot_.size() <= slot) bySlot_.resize(slot + 1, 0);
    // Stored one higher because 0 means not asked for: list 0 is kept as 1.
    bySlot_[slot] = static_cast<std::size_t>(&list - lists_.data()) + 1;
    return list;
}

// With no lists there is nothing to update, since a first request walks the world. The flag caches
// whether a concrete type casts, but a hit still casts again because the pointer differs per
// object.
void ComponentIndex::OnAttached(Component* c) {
    if (lists_.empty()) return;
    auto& flags = casts_[std::type_index(typeid(*c))];
    flags.resize(lists_.size(), -1);
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        if (flags[i] == 0) continue;
        void* p = lists_[i].cast(c);
        flags[i] = p ? 1 : 0;
        if (p) Insert(lists_[i], c, p);
    }
}

void ComponentIndex::Insert(TypeList& list, Component* c, void* cast) {
    Entry e{Ref<Component>(c), cast, KeyOf(c)};
    ++entryCount_;
    // A stale list takes the entry at the end, as the next Refresh sorts it anyway. Otherwise,
    // after {1, 4, 7}, key {1, 5, 8} is appended while {1, 2, 9} needs the search below.
    if (list.orderVersion != orderVersion_ || list.entries.empty() || list.entries.back().key < e.key) {
        list.entries.push_back(std::move(e));
        return;
    }
    auto at = std::upper_bound(list.entries.begin(), list.entries.end(), e.key,
                               [](const Key& k, const Entry& x) { return k < x.key; });
    list.entries.insert(at, std::move(e));
}

void ComponentIndex::Refresh(TypeList& list) {
    const bool reorder = list.orderVersion != orderVersion_;
    if (!reorder && !list.sawDead) return;
    const std::size_t before = list.entries.size();
    // Dead entries must go before the keys are recomputed, because KeyOf dereferences the
    // component.
    std::erase_if(list.entries, [](const Entry& e) { return !e.component; });
    entryCount_ -= before - list.entries.size();
    list.sawDead = false;
    if (reorder) {
        for (Entry& e : list.entries) e.key = KeyOf(e.component.get());
        std::stable_sort(list.entries.begin(), list.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        list.orderVersion = orderVersion_;
    }
}

void ComponentIndex::OnDestroyed(std::size_t count) {
    // With 200 entries the pass runs at the 101st death; with 40 it waits for the 65th.
    destroyedSinceCompaction_ += count;
    // Amortised: a compaction pass costs the number of entries, paid for by as many deaths.
    if (destroyedSinceCompaction_ > 64 && destroyedSinceCompaction_ * 2 > entryCount_) CompactAll();
}

void ComponentIndex::CompactAll() {
    destroyedSinceCompaction_ = 0;
    for (TypeList& list : lists_) {
        // Forces the erase even where no reader has met a dead entry.
        list.sawDead = true;
        Refresh(list);
    }
}

} // namespace engine
