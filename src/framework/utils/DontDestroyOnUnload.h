#pragma once
// Keeps its object across scene loads (the persistent services object, the music player).
#include "engine/Component.h"

namespace Velqo::Utils {

class DontDestroyOnUnload : public engine::Component {
public:
    void Awake() override { SetToDontDestroy(); }
    void SetToDontDestroy();
};

} // namespace Velqo::Utils
