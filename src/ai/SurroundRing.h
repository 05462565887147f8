#pragma once
// A ring (ellipse) of waiting spots laid around the player. Slots are offsets in the
// origin's local frame (x sideways, z forward); the ring tracks which are free.
#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class Transform;
}

namespace Velqo::Framework::AI {

class Ellipse {
public:
    float a = 0.f;  // half-width
    float _aS = 0.f;
    float b = 0.f;  // half-depth
    float _bS = 0.f;
    std::vector<glm::vec3> _positions;
    // In the order the slots became free.
    std::vector<int> _nonOccupiedPositionIndices;

    Ellipse(float xSize, float zSize, int positionCount, bool useAxisPoints);

    // Takes the free slot nearest to `refPosition` (slots placed by `origin`). A free slot
    // lying where an occupied one lies is passed over, so two enemies never share a spot.
    // False, outputs untouched, when none is left.
    bool GetNearestPosition(const glm::vec3& refPosition, const engine::Transform* origin, glm::vec3& pos, int& posIndex);
    // Frees a slot; negative or already free indices are ignored.
    void DisposeOccupiedPosition(int index);

    bool IsFree(int index) const;
    int FreeCount() const { return static_cast<int>(_nonOccupiedPositionIndices.size()); }

private:
    void GeneratePositions(int positionCount, bool useAxisPoints);
    bool CoincidesWithOccupied(int index) const;
};

} // namespace Velqo::Framework::AI
