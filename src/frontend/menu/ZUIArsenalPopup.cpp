/*
 * Shows one arsenal item with its prices, stats and a 3D preview that turns as the player drags.
 * SetupPopup fills the labels and swaps the model, and LoadModel records the pose that
 * ResetRotation returns to. Drags are listened for only while the popup is enabled. Closing it
 * clears the buy buttons' listeners and destroys the model, so SetupPopup has to run again before
 * the next showing.
 */
#include "frontend/menu/ZUIArsenalPopup.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Transform.h"
#include "frontend/menu/MenuSupport.h"

using MenuSupport::SetActive;
using MenuSupport::SetText;
using MenuSupport::ShowObjectOf;

void ZUIArsenalPopup::Awake() {
    if (!InputDragArea) InputDragArea = gameObject()->GetComponentInChildren<ZUIDragArea>(true);
    RegisterMethod("OnCloseButtonClick", std::function<void()>([this] { OnCloseButtonClick(); }));
    RegisterMethod("ResetRotation", std::function<void()>([this] { ResetRotation(); }));
}

void ZUIArsenalPopup::OnEnable() { Listen(true); }
void ZUIArsenalPopup::OnDisable() { Listen(false); }
void ZUIArsenalPopup::OnDestroy() { Listen(false); }

// An existing listener is removed first, so repeated calls never leave two and turn the model
// twice per drag. Token 0 means none is attached, which lets OnDestroy follow OnDisable without
// removing anything twice.
void ZUIArsenalPopup::Listen(bool listen) {
    ZUIDragArea* area = InputDragArea.get();
    if (!area) return;
    if (dragToken_) area->onDrag.RemoveListener(dragToken_);
    dragToken_ = listen ? area->onDrag.AddListener(this, [this](glm::vec2 delta) { RotateOnDrag(delta); }) : 0;
}

void ZUIArsenalPopup::SetupPopup(const ArsenalItem& item) {
    SetText(NameText.get(), item.Name);
    const bool character = item.ItemType == InventoryItemType::CHARACTER_SKIN;
    ShowObjectOf(TypeText, !character);
    if (!character) SetText(TypeText.get(), item.ItemClassType);
    if (engine::Image* bg = PopupBG.get()) bg->sprite = character ? characterBG : weaponBG;

    SetText(DiamondCurrencyText.get(), MenuSupport::NumberText(item.DiamondPrice));
    // A DiscountedPrice of -1 means no sale. With CoinPrice 500 and DiscountedPrice 350 the coin
    // text reads "350" and the slashed one "500"; without a sale only "500" is shown.
    const bool onSale = item.DiscountedPrice != -1.f;
    SetText(CoinCurrencyText.get(), MenuSupport::NumberText(onSale ? item.DiscountedPrice : item.CoinPrice));
    ShowObjectOf(TMPPriceWithSlash, onSale);
    if (onSale) SetText(TMPPriceWithSlash.get(), MenuSupport::NumberText(item.CoinPrice));
    SetActive(DiamondCurrencyGO, item.DiamondPrice != 0.f);
    SetActive(CoinCurrencyGO, item.CoinPrice != 0.f);

    SetupStats(item.Stats);

    // The new model first: a template that does not load leaves the shown one.
    if (engine::GameObject* model = LoadModel(item.Showcase, item.ItemType)) {
        if (engine::GameObject* old = ModelAsset.get()) engine::Destroy(old);
        ModelAsset = model;
    }
}

void ZUIArsenalPopup::SetupStats(const std::optional<InventoryItemStats>& stats) {
    // One missing value hides all six labels: damage 40 and durability 10 with level -1 show
    // nothing.
    const bool show = stats && stats->Damage != -1.f && stats->Durability != -1.f && stats->Level != -1;
    for (const auto* text : {&DamageText, &DamageValue, &DurabilityText, &DurabilityValue, &LevelText, &LevelValue})
        ShowObjectOf(*text, show);
    if (!show) return;
    SetText(DamageValue.get(), MenuSupport::NumberText(stats->Damage));
    SetText(DurabilityValue.get(), MenuSupport::NumberText(stats->Durability));
    SetText(LevelValue.get(), MenuSupport::NumberText(stats->Level));
}

engine::GameObject* ZUIArsenalPopup::LoadModel(const std::string& path, InventoryItemType type) {
    engine::GameObject* container = WeaponPreview_Container.get();
    // Without a container the model is created with no parent. An empty path skips the load but is
    // still logged as a failure below, before the stored pose is touched, so the model still on
    // show keeps its own reset pose.
    engine::GameObject* model = path.empty() ? nullptr : engine::Instantiate(path, container ? container->transform() : nullptr);
    if (!model) {
        engine::Debug::LogError("ZUIArsenalPopup: the preview model '" + path + "' did not load");
        return nullptr;
    }
    engine::Transform* t = model->transform();
    if (type == InventoryItemType::WEAPON_PIPE) t->localScale = glm::vec3(kPipeScale);
    if (type == InventoryItemType::CHARACTER_SKIN) {
        t->localPosition = kCharacterPosition;
        t->localRotation = HalfTurn();
    }
    // The pose it is first shown in is the one a reset goes back to.
    lRotation = t->localRotation;
    lPosition = t->localPosition;
    model->SetActive(true);
    return model;
}

void ZUIArsenalPopup::RotateOnDrag(glm::vec2 delta) {
    engine::GameObject* model = ModelAsset.get();
    if (!model) return;
    engine::Transform* t = model->transform();
    // Multiplying on the right turns the model about its own vertical axis, on top of its present
    // rotation. Vertical drag is ignored.
    t->localRotation = glm::quat(t->localRotation) * engine::AngleAxis(delta.x, glm::vec3(0.f, 1.f, 0.f));
}

void ZUIArsenalPopup::ResetRotation() {
    engine::GameObject* model = ModelAsset.get();
    if (!model) return;
    model->transform()->localRotation = lRotation;
    model->transform()->localPosition = lPosition;
}

void ZUIArsenalPopup::OnCloseButtonClick() {
    // Listeners left on the buy buttons would still fire for this item once the popup is reopened
    // for another.
    if (engine::Button* b = CoinBuyBtn.get()) b->onClick.RemoveAllListeners();
    if (engine::Button* b = DiamondBuyBtn.get()) b->onClick.RemoveAllListeners();
    gameObject()->SetActive(false);
    if (engine::GameObject* model = ModelAsset.get()) engine::Destroy(model);
    ModelAsset.reset();
}
