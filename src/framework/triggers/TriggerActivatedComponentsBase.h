#pragma once
// Base of the components a trigger runs when it fires (listed on the trigger by the designer).
#include "engine/Component.h"

namespace Velqo::Framework {

class TriggerActivatedComponentsBase : public engine::Component {
public:
    virtual void ActivateOnTrigger() {}
};

} // namespace Velqo::Framework
