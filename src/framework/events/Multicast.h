#pragma once
// The multicast callback list behind every event of the game (signals, game events,
// trigger callbacks, component events). The list is immutable once published: adding or
// removing swaps in a new one (compare-and-swap), so an invocation walks the list as it
// was when it began, whatever its callbacks add or remove meanwhile.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "framework/events/Callback.h"

namespace Velqo::Framework::Events {

template <class... Args>
class Multicast {
public:
    using Action = Callback<Args...>;
    using List = std::vector<Action>;

    Multicast() = default;
    Multicast(const Multicast&) = delete;
    Multicast& operator=(const Multicast&) = delete;

    // Appends without the duplicate test: adding twice calls twice.
    void Add(const Action& callback) {
        Update([&](List& list) { list.push_back(callback); });
    }
    // Removes the last occurrence; a callback that is not in the list is ignored.
    void Remove(const Action& callback) {
        Update([&](List& list) { EraseLast(list, [&](const Action& a) { return a == callback; }); });
    }
    void Remove(ListenerToken token) {
        if (!token) return;
        Update([&](List& list) { EraseLast(list, [&](const Action& a) { return a.Token() == token; }); });
    }
    void Clear() { list_.store(nullptr); }

    // Replaces the list with `edit` applied to a copy of it, retrying when another writer got in first.
    template <class Edit>
    void Update(Edit edit) {
        std::shared_ptr<const List> current = list_.load();
        std::shared_ptr<const List> next;
        do {
            auto copy = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            edit(*copy);
            next = std::move(copy);
        } while (!list_.compare_exchange_weak(current, next));
    }

    // Callbacks whose target is alive.
    int Count() const {
        auto list = list_.load();
        return list ? static_cast<int>(std::count_if(list->begin(), list->end(), [](const Action& a) { return a.IsAlive(); }))
                    : 0;
    }
    bool Contains(const Action& callback) const {
        auto list = list_.load();
        return list && std::find(list->begin(), list->end(), callback) != list->end();
    }
    // The current list (null when nothing was ever added or it was cleared).
    std::shared_ptr<const List> Snapshot() const { return list_.load(); }

    // Calls every callback in order. One whose target was destroyed is skipped and then
    // dropped. An exception from a callback propagates; the ones after it are not called.
    void Invoke(Args... args) {
        const std::shared_ptr<const List> list = list_.load();
        if (!list) return;
        bool sawDead = false;
        for (const Action& callback : *list) {
            if (!callback.IsAlive()) {
                sawDead = true;
                continue;
            }
            callback(args...);
        }
        if (sawDead) Update([](List& l) { std::erase_if(l, [](const Action& a) { return !a.IsAlive(); }); });
    }

private:
    template <class Pred>
    static void EraseLast(List& list, Pred pred) {
        auto it = std::find_if(list.rbegin(), list.rend(), pred);
        if (it != list.rend()) list.erase(std::next(it).base());
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

} // namespace Velqo::Framework::Events
