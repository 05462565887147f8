#pragma once
// The arsenal's item popup: name, kind, prices, stats, a turnable 3D preview of the item
// and the two buy buttons; and the drag surface that turns the preview.
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "frontend/store/ArsenalItem.h"

// Reports every drag delta of a pointer that pressed on it.
class ZUIDragArea : public engine::Component, public engine::IDragHandler, public engine::IPointerDownHandler {
public:
    engine::Event<glm::vec2> onDrag;

    void OnDrag(engine::PointerEventData& eventData) override { onDrag.Invoke(eventData.delta); }
    // Taking the press makes this the object the drags of that press go to.
    void OnPointerDown(engine::PointerEventData&) override {}
};

class ZUIArsenalPopup : public engine::Component {
public:
    // Half a turn about the vertical axis, exactly: the unit quaternion (w 0, x 0, y 1, z 0).
    static glm::quat HalfTurn() { return glm::quat(0.f, 0.f, 1.f, 0.f); }
    static constexpr float kPipeScale = 0.8f;
    static inline const glm::vec3 kCharacterPosition{0.3f, -0.7f, 5.f};

    engine::Ref<engine::Text> NameText;
    engine::Ref<engine::Text> TypeText;
    engine::Ref<engine::Text> DiamondCurrencyText;
    engine::Ref<engine::Text> CoinCurrencyText;
    engine::Ref<engine::Text> TMPPriceWithSlash;
    engine::Ref<engine::GameObject> DiamondCurrencyGO;
    engine::Ref<engine::GameObject> CoinCurrencyGO;
    engine::Ref<engine::Text> DamageText;
    engine::Ref<engine::Text> DamageValue;
    engine::Ref<engine::Text> DurabilityText;
    engine::Ref<engine::Text> DurabilityValue;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> LevelValue;
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Button> CoinBuyBtn;
    engine::Ref<engine::Button> DiamondBuyBtn;
    engine::Ref<engine::Image> PopupBG;
    std::string weaponBG;
    std::string characterBG;
    engine::Ref<engine::GameObject> WeaponPreview_Container;
    engine::Ref<engine::GameObject> ModelAsset;
    glm::quat lRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 lPosition{0.f};
    engine::Ref<ZUIDragArea> InputDragArea;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetupPopup(const ArsenalItem& item);
    void SetupStats(const std::optional<InventoryItemStats>& stats);
    // A copy of the template at `path` under the preview container, posed for its kind;
    // null (an error logged) when the template does not load.
    engine::GameObject* LoadModel(const std::string& path, InventoryItemType type);
    void RotateOnDrag(glm::vec2 delta);
    void ResetRotation();
    // Clears both buy buttons, hides the popup and destroys the model.
    void OnCloseButtonClick();

private:
    void Listen(bool listen);
    engine::ListenerToken dragToken_ = 0;
};
