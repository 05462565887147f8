/*
 * Shifts the number once from its local position, first by the offset and then by a random drift,
 * and schedules its own destruction.
 */
#include "combat/MeleeDamagePopup.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"

namespace Velqo::Framework::Combat {

namespace {
constexpr float kLowestRise = 0.7f;
constexpr float kExtraDrop = 0.2f;
} // namespace

void MeleeDamagePopup::Start() {
    engine::Component::Destroy(gameObject(), destroyTimer);
    engine::Transform* t = transform();
    t->localPosition += glm::vec3(offset.x, engine::Random::Range(kLowestRise, offset.y), offset.z);
    // With the defaults, y gains 0.7 to 5, then loses up to 0.2.
    t->localPosition += glm::vec3(engine::Random::Range(-RandomPos.x, RandomPos.x),
                                  engine::Random::Range(-RandomPos.y - kExtraDrop, RandomPos.y), RandomPos.z);
}

} // namespace Velqo::Framework::Combat
