#pragma once
// The marked place and facing at which the boss makes its entry: the level's real-time
// cut-scene handler provides it. Without one the boss enters where it stands.
namespace engine {
class Transform;
}

class IMajorEntryPoint {
public:
    virtual ~IMajorEntryPoint() = default;
    virtual engine::Transform* EntryTransform() const = 0;
};
