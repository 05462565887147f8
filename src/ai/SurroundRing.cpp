/*
 * Lays out slots on an ellipse once, at construction, then lends them out by index. The free list
 * is the only record of occupancy: GetNearestPosition takes an index off it and
 * DisposeOccupiedPosition puts it back, so a caller has to keep the index it was given.
 */
#include "ai/SurroundRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/Transform.h"

namespace Velqo::Framework::AI {

namespace {
constexpr float kSameSpot = 0.01f; // metres
}

Ellipse::Ellipse(float xSize, float zSize, int positionCount, bool useAxisPoints)
    : a(xSize), _aS(xSize * xSize), b(zSize), _bS(zSize * zSize) {
    GeneratePositions(positionCount, useAxisPoints);
}

void Ellipse::GeneratePositions(int n, bool useAxisPoints) {
    if (useAxisPoints) {
        _positions.emplace_back(a, 0.f, 0.f);
        _positions.emplace_back(-a, 0.f, 0.f);
        _positions.emplace_back(0.f, 0.f, b);
        _positions.emplace_back(0.f, 0.f, -b);
        n -= 4;
    }
    // With 8 slots and axis points, 4 remain, so k = 1 and the step is a/2. The pairs land at x =
    // ±a/2 and ±a, the last on top of the two x-axis slots.
    const int k = static_cast<int>(std::ceil(n * 0.125));
    const float step = a / static_cast<float>(k + 1);
    float x = 0.f;
    while (n > 0) {
        x += step;
        // The clamp keeps the root real when x reaches or passes a.
        const float z = _aS > 0.f ? std::sqrt(std::max(0.f, (_aS * _bS - _bS * x * x) / _aS)) : 0.f;
        _positions.emplace_back(x, 0.f, z);
        _positions.emplace_back(-x, 0.f, z);
        n -= 2;
    }
    _nonOccupiedPositionIndices.clear();
    for (int i = 0; i < static_cast<int>(_positions.size()); ++i) _nonOccupiedPositionIndices.push_back(i);
}

bool Ellipse::IsFree(int index) const {
    return std::find(_nonOccupiedPositionIndices.begin(), _nonOccupiedPositionIndices.end(), index) !=
           _nonOccupiedPositionIndices.end();
}

// Layouts can hold duplicate points, so a free index alone does not prove that the spot is empty.
bool Ellipse::CoincidesWithOccupied(int index) const {
    for (int i = 0; i < static_cast<int>(_positions.size()); ++i)
        if (i != index && !IsFree(i) && glm::distance(_positions[i], _positions[index]) < kSameSpot) return true;
    return false;
}

bool Ellipse::GetNearestPosition(const glm::vec3& refPosition, const engine::Transform* origin, glm::vec3& pos,
                                 int& posIndex) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int index : _nonOccupiedPositionIndices) {
        if (CoincidesWithOccupied(index)) continue;
        const glm::vec3& offset = _positions[static_cast<size_t>(index)];
        const glm::vec3 world = origin ? origin->TransformPoint(offset) : offset;
        const float d = glm::distance(world, refPosition);
        if (d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    }
    if (best < 0) return false;
    // The result is the local offset, although distances were compared in world space when an
    // origin is given.
    pos = _positions[static_cast<size_t>(best)];
    posIndex = best;
    std::erase(_nonOccupiedPositionIndices, best);
    return true;
}

void Ellipse::DisposeOccupiedPosition(int index) {
    // The IsFree check keeps each index in the list at most once; a second entry would let one
    // slot be taken twice.
    if (index < 0 || index >= static_cast<int>(_positions.size()) || IsFree(index)) return;
    _nonOccupiedPositionIndices.push_back(index);
}

} // namespace Velqo::Framework::AI
