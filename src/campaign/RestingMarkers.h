#pragma once
// Markers of the scene objects that camp-fire resting searches for, and the resting
// spot's poses. The markers carry nothing; they only mark.
#include "engine/Component.h"
#include "engine/Transform.h"

// A spot (stone or log) round a camp-fire on which the player sits to rest.
class IRestAnimationPlayingObject : public engine::Component {};

// A camp-fire that a resting player faces.
class ICampFire : public engine::Component {};

// Where a resting player sits and where the player stands up; the camp the spot belongs to.
class RockRestPosition : public engine::Component {
public:
    engine::Ref<engine::Transform> RestPosition;
    engine::Ref<engine::Transform> RestEndPosition;
    int campId = 0;
};
