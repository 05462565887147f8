#pragma once
// The menu's splash cover: on a return to the menu, with the services already up, it is
// hidden at once. On the first start the scene's own data decides how it goes away.
#include "engine/Component.h"
#include "engine/GameObject.h"

class LoadingScreenScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> splashBg;

    void Start() override;
};
