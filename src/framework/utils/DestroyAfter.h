#pragma once
// Destroys its object a while after it starts (spent effects, dropped leftovers).
#include "engine/Component.h"

namespace Velqo::Utils {

class DestroyAfter : public engine::Component {
public:
    float destroyAfter = 15.f; // seconds; 0 or less keeps the object

    DestroyAfter();
    void Start() override;
    // Deactivates the object at once.
    void Desactive();
};

} // namespace Velqo::Utils
