#include "platform/behaviour_tree/Blackboard.h"

#include <algorithm>

#include "engine/SessionState.h"

namespace platform::bt {

std::shared_ptr<Blackboard> Blackboard::Create(Clock& clock, std::shared_ptr<Blackboard> parent) {
    return std::shared_ptr<Blackboard>(new Blackboard(clock, std::move(parent)));
}

std::shared_ptr<Blackboard> Blackboard::Shared(const std::string& name) {
    // The clock is constructed first so that it outlives the registry at exit.
    Clock& clock = Clock::Shared();
    static std::unordered_map<std::string, std::shared_ptr<Blackboard>> registry;
    static const bool resetWithEngine = (engine::AddSessionReset([] { registry.clear(); }), true);
    (void)resetWithEngine;
    std::shared_ptr<Blackboard>& blackboard = registry[name];
    if (!blackboard) {
        blackboard = Create(clock);
        blackboard->Enable();
    }
    return blackboard;
}

Blackboard::Blackboard(Clock& clock, std::shared_ptr<Blackboard> parent) : clock_(clock), parent_(std::move(parent)) {}

Blackboard::~Blackboard() {
    clock_.RemoveTimer(this);
    // Our own weak entry in the parent has expired; drop it so the list stays short.
    if (parent_) std::erase_if(parent_->children_, [](const std::weak_ptr<Blackboard>& c) { return c.expired(); });
}

void Blackboard::Enable() {
    if (enabled_) return;
    enabled_ = true;
    if (parent_) parent_->children_.push_back(weak_from_this());
}

void Blackboard::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    pending_.clear();
    clock_.RemoveTimer(this);
    if (parent_) {
        std::erase_if(parent_->children_, [this](const std::weak_ptr<Blackboard>& c) {
            auto child = c.lock();
            return !child || child.get() == this;
        });
    }
}

void Blackboard::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    if (!enabled_) return;
    pending_.push_back(key);
    if (pending_.size() == 1) {
        // Weak: the blackboard may be released by an observer before the clock fires.
        clock_.AddTimer(this, 0.f, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->Deliver();
        });
    }
}

const Value* Blackboard::Find(const std::string& key) const {
    auto it = values_.find(key);
    if (it != values_.end()) return &it->second;
    return parent_ ? parent_->Find(key) : nullptr;
}

Blackboard::ObserverId Blackboard::AddObserver(const std::string& key, Observer observer) {
    ObserverId id = nextObserverId_++;
    observers_[key].push_back({id, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void Blackboard::RemoveObserver(const std::string& key, ObserverId id) {
    auto it = observers_.find(key);
    if (it == observers_.end()) return;
    std::erase_if(it->second, [id](const ObserverEntry& e) { return e.id == id; });
}

void Blackboard::Deliver() {
    // Sets made by observers queue into a fresh list and wait for the next advance.
    std::vector<std::string> keys;
    keys.swap(pending_);
    for (const std::string& key : keys) {
        if (!enabled_) return;  // disabled by an observer: the rest is dropped too
        Notify(key);
        std::vector<std::weak_ptr<Blackboard>> children = children_;
        for (const auto& weak : children) {
            auto child = weak.lock();
            if (child && child->enabled_ && !child->HoldsOwn(key)) child->Notify(key);
        }
    }
}

void Blackboard::Notify(const std::string& key) {
    auto it = observers_.find(key);
    if (it == observers_.end() || it->second.empty()) return;
    // The key's entry is never erased from the map, so the reference outlives the calls.
    const std::vector<ObserverEntry>& live = it->second;
    const std::vector<ObserverEntry> snapshot = live;
    for (const ObserverEntry& entry : snapshot) {
        // An observer removed by an earlier one of this delivery is not called.
        bool registered = std::any_of(live.begin(), live.end(), [&](const ObserverEntry& e) { return e.id == entry.id; });
        if (registered) (*entry.observer)(key, Find(key));
    }
}

} // namespace platform::bt
