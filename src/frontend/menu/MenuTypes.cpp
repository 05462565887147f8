/*
 * Tells the engine's component registry which menu classes scene data may name and which of their
 * members it may fill. RegisterMenuTypes fetches the shared registry and passes it through four
 * helpers, grouped by screen, each of which adds types and ties text keys to member pointers.
 * Decoding later follows those ties to write designer values into an object, so the registration
 * has to come before the first menu scene or template is decoded. The compiler checks the member
 * pointers but not the keys: a mistyped key still builds and leaves its member unfilled.
 */
#include "frontend/menu/MenuTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "frontend/menu/ButtonClickManager.h"
#include "frontend/menu/MainMenuAdsUIHandler.h"
#include "frontend/menu/MainMenuShell.h"
#include "frontend/menu/MainMenuSoldier.h"
#include "frontend/menu/ZUILoadoutTab.h"
#include "frontend/menu/ZUIResourceTile.h"
#include "frontend/menu/ZUIArsenalPopup.h"
#include "frontend/menu/ZUIArsenalTab.h"
#include "frontend/menu/ZUISkinRevealPopup.h"
#include "frontend/menu/ZUICurrency.h"
#include "frontend/menu/ZUIPurchasePopup.h"
#include "frontend/menu/ZUITabGroup.h"

namespace {

// A scene-wired event list: designer bindings by method name.
template <class T>
void EventField(engine::FieldTable<T>& table, const std::string& key, engine::Event<> T::*member) {
    // The member pointer is captured by value because the lambda runs during decoding, long after
    // this function has returned. Only the event's persistentCalls are decoded; listeners that
    // code adds at run time are kept apart from them.
    table.Custom(key, [member](T& obj, const engine::Json& j, engine::DecodeContext& ctx) {
        engine::DecodeValue(j, (obj.*member).persistentCalls, ctx);
    });
}

// Each key in these tables repeats the name of its member. Renaming a member in C++ needs no
// change to the key, while changing the key cuts off the scene data that was saved under it.
void RegisterShell(engine::ComponentRegistry& r) {
    // The table is kept by reference because EventField is a free function and can't be part of
    // the Field chain. The reference also matters for the result: a copy would take the two event
    // keys and leave the registered table without them.
    auto& tab = r.Register<ZUITabButton>("ZUITabButton")
                    .Field("tabGroup", &ZUITabButton::tabGroup)
                    .Field("tabHover", &ZUITabButton::tabHover)
                    .Field("tabActive", &ZUITabButton::tabActive);
    EventField(tab, "onTabSelected", &ZUITabButton::onTabSelected);
    EventField(tab, "onTabDeselected", &ZUITabButton::onTabDeselected);
    // The tab buttons point at their group through tabGroup, and this table holds no list of
    // buttons, so the link is set from the button's side in the scene.
    r.Register<ZUITabGroup>("ZUITabGroup")
        .Field("switchTabs", &ZUITabGroup::switchTabs)
        .Field("StoreNotAvailableText", &ZUITabGroup::StoreNotAvailableText);
    r.Register<ButtonClickManager>("ButtonClickManager")
        .Field("audioSource", &ButtonClickManager::audioSource)
        .Field("BtnClick", &ButtonClickManager::BtnClick)
        .Field("StartButtonClick", &ButtonClickManager::StartButtonClick)
        .Field("BackButtonClick", &ButtonClickManager::BackButtonClick)
        .Field("TabClick", &ButtonClickManager::TabClick)
        .Field("WeaponSkinReveal", &ButtonClickManager::WeaponSkinReveal)
        .Field("CharacterSkinReveal", &ButtonClickManager::CharacterSkinReveal);
    // A type registered without fields can still be placed in a scene by name, but this table lets
    // the scene set nothing on it.
    r.Register<TermsConditionsPopup>("TermsConditionsPopup");
    r.Register<ZUISupportScreen>("ZUISupportScreen").Field("email_string", &ZUISupportScreen::email_string);
    r.Register<UI_ParallaxObject>("UI_ParallaxObject")
        .Field("mainMenu", &UI_ParallaxObject::mainMenu)
        .Field("rt", &UI_ParallaxObject::rt)
        .Field("isMobile", &UI_ParallaxObject::isMobile)
        .Field("depthFactor", &UI_ParallaxObject::depthFactor);
    r.Register<kv_PreventDeselectionGroup>("kv_PreventDeselectionGroup");
    r.Register<kv_OptionsMenu>("kv_OptionsMenu");
    // A member left out of such a list keeps the value its C++ initialiser gives it, so a new
    // designer setting needs a line here as well as in the class.
    r.Register<kv_LocalizationUI>("kv_LocalizationUI")
        .Field("StringID", &kv_LocalizationUI::StringID)
        .Field("ExtraString", &kv_LocalizationUI::ExtraString)
        .Field("StringIDs", &kv_LocalizationUI::StringIDs)
        .Field("m_UIType", &kv_LocalizationUI::m_UIType)
        .Field("StringCase", &kv_LocalizationUI::StringCase)
        .Field("Plural", &kv_LocalizationUI::Plural)
        .Field("Extra", &kv_LocalizationUI::Extra)
        .Field("ManuallyAssignId", &kv_LocalizationUI::ManuallyAssignId);
    r.Register<MainMenuManager>("MainMenuManager");
}

void RegisterStoreScreens(engine::ComponentRegistry& r) {
    // CloseBtn and VantelCloseBtn are separate keys for separate members, so wiring one in the
    // scene leaves the other unset.
    r.Register<ZUIPurchasePopup>("ZUIPurchasePopup")
        .Field("HeaderText", &ZUIPurchasePopup::HeaderText)
        .Field("ContextSuccess", &ZUIPurchasePopup::ContextSuccess)
        .Field("ContextNotEnough", &ZUIPurchasePopup::ContextNotEnough)
        .Field("GoldCoinObj", &ZUIPurchasePopup::GoldCoinObj)
        .Field("GoldCoinImage", &ZUIPurchasePopup::GoldCoinImage)
        .Field("SilverCoinObj", &ZUIPurchasePopup::SilverCoinObj)
        .Field("SilverCoinImage", &ZUIPurchasePopup::SilverCoinImage)
        .Field("AcknowledgementText", &ZUIPurchasePopup::AcknowledgementText)
        .Field("RequiredCoinText", &ZUIPurchasePopup::RequiredCoinText)
        .Field("RequiredDiamondText", &ZUIPurchasePopup::RequiredDiamondText)
        .Field("VantelText", &ZUIPurchasePopup::VantelText)
        .Field("StoreBtn", &ZUIPurchasePopup::StoreBtn)
        .Field("CloseBtn", &ZUIPurchasePopup::CloseBtn)
        .Field("VantelCloseBtn", &ZUIPurchasePopup::VantelCloseBtn);
    r.Register<ZUIResourceTile>("ZUIResourceTile")
        .Field("TitleText", &ZUIResourceTile::TitleText)
        .Field("BtnText", &ZUIResourceTile::BtnText)
        .Field("BuyBtn", &ZUIResourceTile::BuyBtn)
        .Field("CoinImage", &ZUIResourceTile::CoinImage)
        .Field("ExtraOfferCard", &ZUIResourceTile::ExtraOfferCard)
        .Field("BestValueTag", &ZUIResourceTile::BestValueTag)
        .Field("HotDealTag", &ZUIResourceTile::HotDealTag)
        .Field("ExtraOfferText", &ZUIResourceTile::ExtraOfferText)
        .Field("prefixText", &ZUIResourceTile::prefixText)
        .Field("CoinImageRefs", &ZUIResourceTile::CoinImageRefs);
    // The three keys also appear in the table of ZUIResourceTile, but no Base links the two types.
    // Keys belong to the type they are registered on, so a change to one table does not reach the
    // other.
    r.Register<ZARNCoinPack>("ZARNCoinPack")
        .Field("TitleText", &ZARNCoinPack::TitleText)
        .Field("BtnText", &ZARNCoinPack::BtnText)
        .Field("BuyBtn", &ZARNCoinPack::BuyBtn);
    r.Register<MainMenuAdsUIHandler>("MainMenuAdsUIHandler")
        .Field("rewardValue", &MainMenuAdsUIHandler::rewardValue)
        .Field("rewardImage", &MainMenuAdsUIHandler::rewardImage)
        .Field("DisableOverlay", &MainMenuAdsUIHandler::DisableOverlay)
        .Field("CoinObj", &MainMenuAdsUIHandler::CoinObj);
    r.Register<ZUICurrency>("ZUICurrency")
        .Field("SoftCurrencyText", &ZUICurrency::SoftCurrencyText)
        .Field("HardCurrencyText", &ZUICurrency::HardCurrencyText);
}

void RegisterArsenal(engine::ComponentRegistry& r) {
    r.Register<ZUIArsenalTile>("ZUIArsenalTile")
        .Field("TileName", &ZUIArsenalTile::TileName)
        .Field("ClassName", &ZUIArsenalTile::ClassName)
        .Field("TileImage", &ZUIArsenalTile::TileImage)
        .Field("SkinImage", &ZUIArsenalTile::SkinImage)
        .Field("TileHardCurrency", &ZUIArsenalTile::TileHardCurrency)
        .Field("TMPSlashedCurrency", &ZUIArsenalTile::TMPSlashedCurrency)
        .Field("TileSoftCurrency", &ZUIArsenalTile::TileSoftCurrency)
        .Field("SilverCard", &ZUIArsenalTile::SilverCard)
        .Field("GoldCard", &ZUIArsenalTile::GoldCard)
        .Field("OwnedCard", &ZUIArsenalTile::OwnedCard)
        .Field("TileBtn", &ZUIArsenalTile::TileBtn)
        .Field("InfoBtn", &ZUIArsenalTile::InfoBtn);
    // ArsenalTile and ArsenalTileDeeplink are separate entries, matching the two tile components
    // registered around this one, each with its own set of fields.
    r.Register<ZUIArsenalTab>("ZUIArsenalTab")
        .Field("ArsenalContainer", &ZUIArsenalTab::ArsenalContainer)
        .Field("ArsenalTile", &ZUIArsenalTab::ArsenalTile)
        .Field("ArsenalTileDeeplink", &ZUIArsenalTab::ArsenalTileDeeplink)
        .Field("ArsenalPopupObj", &ZUIArsenalTab::ArsenalPopupObj)
        .Field("SkinRevealPopupObj", &ZUIArsenalTab::SkinRevealPopupObj)
        .Field("CurrencyObj", &ZUIArsenalTab::CurrencyObj)
        .Field("PurchasePopupUI", &ZUIArsenalTab::PurchasePopupUI);
    r.Register<ZUIArsenalTileDeeplink>("ZUIArsenalTileDeeplink")
        .Field("TileName", &ZUIArsenalTileDeeplink::TileName)
        .Field("Subtitle", &ZUIArsenalTileDeeplink::Subtitle)
        .Field("ItemImage", &ZUIArsenalTileDeeplink::ItemImage)
        .Field("KnowMoreButton", &ZUIArsenalTileDeeplink::KnowMoreButton);
    // It has no designer fields: its onDrag event gets its listener in code, from ZUIArsenalPopup.
    r.Register<ZUIDragArea>("ZUIDragArea");
    // Only what the designer wires is listed. The shown model, its reset pose and the drag
    // listener's token are run-time state of the popup and stay out of the table. InputDragArea
    // may be left empty, since Awake then searches the children for one; weaponBG and characterBG
    // should both be filled, because SetupPopup picks one of them by item type.
    r.Register<ZUIArsenalPopup>("ZUIArsenalPopup")
        .Field("NameText", &ZUIArsenalPopup::NameText)
        .Field("TypeText", &ZUIArsenalPopup::TypeText)
        .Field("DiamondCurrencyText", &ZUIArsenalPopup::DiamondCurrencyText)
        .Field("CoinCurrencyText", &ZUIArsenalPopup::CoinCurrencyText)
        .Field("TMPPriceWithSlash", &ZUIArsenalPopup::TMPPriceWithSlash)
        .Field("DiamondCurrencyGO", &ZUIArsenalPopup::DiamondCurrencyGO)
        .Field("CoinCurrencyGO", &ZUIArsenalPopup::CoinCurrencyGO)
        .Field("DamageText", &ZUIArsenalPopup::DamageText)
        .Field("DamageValue", &ZUIArsenalPopup::DamageValue)
        .Field("DurabilityText", &ZUIArsenalPopup::DurabilityText)
        .Field("DurabilityValue", &ZUIArsenalPopup::DurabilityValue)
        .Field("LevelText", &ZUIArsenalPopup::LevelText)
        .Field("LevelValue", &ZUIArsenalPopup::LevelValue)
        .Field("CloseButton", &ZUIArsenalPopup::CloseButton)
        .Field("CoinBuyBtn", &ZUIArsenalPopup::CoinBuyBtn)
        .Field("DiamondBuyBtn", &ZUIArsenalPopup::DiamondBuyBtn)
        .Field("PopupBG", &ZUIArsenalPopup::PopupBG)
        .Field("weaponBG", &ZUIArsenalPopup::weaponBG)
        .Field("characterBG", &ZUIArsenalPopup::characterBG)
        .Field("WeaponPreview_Container", &ZUIArsenalPopup::WeaponPreview_Container)
        .Field("InputDragArea", &ZUIArsenalPopup::InputDragArea);
    // The name and class texts each have a plain and a TMP key, and these fill different members.
    // The last six keys are spelled exactly like their members and have to stay in step with the
    // scene data.
    r.Register<ZUISkinRevealPopup>("ZUISkinRevealPopup")
        .Field("WeaponImage", &ZUISkinRevealPopup::WeaponImage)
        .Field("SkinImage", &ZUISkinRevealPopup::SkinImage)
        .Field("ShadowImage", &ZUISkinRevealPopup::ShadowImage)
        .Field("BackBtn", &ZUISkinRevealPopup::BackBtn)
        .Field("SkinNameText", &ZUISkinRevealPopup::SkinNameText)
        .Field("TMPSkinNameText", &ZUISkinRevealPopup::TMPSkinNameText)
        .Field("SkinClassText", &ZUISkinRevealPopup::SkinClassText)
        .Field("TMPSkinClassText", &ZUISkinRevealPopup::TMPSkinClassText)
        .Field("ParticleSpawnPos", &ZUISkinRevealPopup::ParticleSpawnPos)
        .Field("Vovidu", &ZUISkinRevealPopup::Vovidu)
        .Field("Vuviv", &ZUISkinRevealPopup::Vuviv)
        .Field("Dozi", &ZUISkinRevealPopup::Dozi)
        .Field("Rivirur", &ZUISkinRevealPopup::Rivirur)
        .Field("Zeruvedi", &ZUISkinRevealPopup::Zeruvedi)
        .Field("Zuzedazu", &ZUISkinRevealPopup::Zuzedazu);
}

void RegisterLoadout(engine::ComponentRegistry& r) {
    // This is a plain value and not a component, so it goes through RegisterStruct: it can be
    // decoded inside another object's field but is not attached to a game object by itself.
    r.RegisterStruct<CatagoryNameImage>("CatagoryNameImage")
        .Field("CategoryName", &CatagoryNameImage::CategoryName)
        .Field("CategoryImage", &CatagoryNameImage::CategoryImage);
    // The base gets a field table but no registered component name, so a scene names one of the
    // two derived tiles instead. Both pull TileBtn in through Base, which keeps that key in one
    // place; a field added here reaches both.
    engine::FieldsOf<ZUILoadoutTileBase>().Field("TileBtn", &ZUILoadoutTileBase::TileBtn);
    r.Register<ZUIPrimaryLoadoutTile>("ZUIPrimaryLoadoutTile")
        .Base<ZUILoadoutTileBase>()
        .Field("TileText", &ZUIPrimaryLoadoutTile::TileText)
        .Field("TileImage", &ZUIPrimaryLoadoutTile::TileImage);
    // TileText and TileImage are listed again because each derived tile declares them itself; only
    // the button comes from the base.
    r.Register<ZUISecondaryLoadoutTile>("ZUISecondaryLoadoutTile")
        .Base<ZUILoadoutTileBase>()
        .Field("TileText", &ZUISecondaryLoadoutTile::TileText)
        .Field("TileImage", &ZUISecondaryLoadoutTile::TileImage)
        .Field("PlayerSkinImage", &ZUISecondaryLoadoutTile::PlayerSkinImage);
    r.Register<ZUILoadoutTab>("ZUILoadoutTab")
        .Field("PrimaryContainer", &ZUILoadoutTab::PrimaryContainer)
        .Field("LoadoutPrimaryTile", &ZUILoadoutTab::LoadoutPrimaryTile)
        .Field("SecondaryContainer", &ZUILoadoutTab::SecondaryContainer)
        .Field("LoadoutSecondaryTile", &ZUILoadoutTab::LoadoutSecondaryTile)
        .Field("NoItemText", &ZUILoadoutTab::NoItemText)
        .Field("NameImageDictionary", &ZUILoadoutTab::NameImageDictionary);
    // Only the model is wired by the designer. The component's inventory reference is public too
    // but has no key here, so scene data does not fill it.
    r.Register<MainMenuSoldier>("MainMenuSoldier").Field("Soldier", &MainMenuSoldier::Soldier);
}

} // namespace

void RegisterMenuTypes() {
    // Taken by reference so that the helpers add to the shared registry and not to a local copy
    // that would vanish on return.
    auto& r = engine::ComponentRegistry::Get();
    RegisterShell(r);
    RegisterStoreScreens(r);
    RegisterArsenal(r);
    RegisterLoadout(r);
}
