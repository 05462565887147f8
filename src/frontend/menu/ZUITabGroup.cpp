/*
 * Runs a tab bar in which the buttons report pointer events and the group decides what is shown.
 * Each button subscribes itself in Start; the group keeps the selected one, puts the others back
 * to their idle pictures and switches the pages. The group resets pictures first and the button
 * then sets its own, so that order has to stay. OpenTab reaches the same selection from a tab
 * name, at the end of the frame.
 */
#include "frontend/menu/ZUITabGroup.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "frontend/menu/MenuSupport.h"
#include "services/AnalyticsService.h"
#include "services/VantelAPIHelper.h"

void ZUITabButton::Start() {
    backGround = GetComponent<engine::Image>();
    // Needs backGround from the line above, and has to be read before any hover or active picture
    // replaces the sprite, because ResetTabs restores this value.
    tabIdle = ShownPicture();
    if (ZUITabGroup* group = tabGroup.get()) group->Subscribe(this);
}

void ZUITabButton::OnPointerClick(engine::PointerEventData&) {
    // The button turns active even when the group refuses its page: the refusal keeps the page
    // shut but does not undo the selection.
    if (ZUITabGroup* group = tabGroup.get()) group->OnTabSelected(this);
    SetTabActive();
}

void ZUITabButton::OnPointerEnter(engine::PointerEventData&) {
    ZUITabGroup* group = tabGroup.get();
    if (!group) return;
    group->OnTabEnter(this);
    // Comes after OnTabEnter, whose reset would wipe the hover picture. Once a tab is selected,
    // hovering changes no picture.
    if (!tabHover.empty() && !group->selectedTab) ShowPicture(tabHover);
}

void ZUITabButton::OnPointerExit(engine::PointerEventData&) {
    if (ZUITabGroup* group = tabGroup.get()) group->OnTabExit(this);
}

void ZUITabButton::SetTabActive() {
    if (!tabActive.empty()) ShowPicture(tabActive);
}

std::string ZUITabButton::ShownPicture() const {
    const engine::Image* image = backGround.get();
    return image ? image->sprite : std::string();
}

void ZUITabButton::ShowPicture(const std::string& picture) {
    if (engine::Image* image = backGround.get()) image->sprite = picture;
}

void ZUITabGroup::Awake() {
    RegisterMethod("OpenTab", [this](const engine::MethodArgs& args) { OpenTab(engine::MethodArg<std::string>(args, 0)); });
    RegisterMethod("StoreBtnClicked", std::function<void()>([this] { StoreBtnClicked(); }));
}

void ZUITabGroup::Subscribe(ZUITabButton* button) {
    if (!button) return;
    if (std::find(tabButtons.begin(), tabButtons.end(), button) != tabButtons.end()) return;
    tabButtons.emplace_back(button);
}

void ZUITabGroup::OnTabEnter(ZUITabButton*) { ResetTabs(); }
void ZUITabGroup::OnTabExit(ZUITabButton*) { ResetTabs(); }

void ZUITabGroup::OnTabSelected(ZUITabButton* button) {
    if (!button) return;
    // Clicking the selected tab again raises its deselected event and then its selected event.
    if (ZUITabButton* previous = selectedTab.get()) previous->Deselect();
    selectedTab = button;
    button->Select();
    ResetTabs();
    // A button at sibling 3 opens switchTabs[2] and shuts the rest. Sibling 0 gives -1, which
    // matches no page, and a refused tab shuts them all.
    const int s = button->transform()->GetSiblingIndex();
    const bool canOpen = CanOpenThisTab(button);
    for (size_t i = 0; i < switchTabs.size(); ++i)
        MenuSupport::SetActive(switchTabs[i], static_cast<int>(i) == s - 1 && canOpen);
}

void ZUITabGroup::ResetTabs() {
    for (const auto& ref : tabButtons) {
        ZUITabButton* button = ref.get();
        if (!button || button == selectedTab.get() || button->tabIdle.empty()) continue;
        button->ShowPicture(button->tabIdle);
    }
}

bool ZUITabGroup::CanOpenThisTab(ZUITabButton* button) {
    const std::string& name = button->gameObject()->name;
    const bool storeTab = name == "Arsenal" || name == "Resources";
    // The kill switch is looked up only for the two store tabs. The notice is set on every call,
    // so choosing another tab hides it again.
    const bool refused = storeTab && MenuSupport::IsServiceSwitchedOff(kIapService);
    MenuSupport::SetActive(StoreNotAvailableText, refused);
    return !refused;
}

void ZUITabGroup::OpenTab(const std::string& tabName) {
    if (auto analytics = MenuSupport::Analytics()) analytics->LogStoreOpenedBIEvent(MenuSupport::LoginModeShortName(), tabName);
    StartRoutine(SelectAtEndOfFrame(tabName));
}

// The name is taken by value because the coroutine resumes after its caller has returned, when a
// reference could dangle.
engine::Routine ZUITabGroup::SelectAtEndOfFrame(std::string tabName) {
    co_await engine::WaitForEndOfFrame{};
    // A sibling index minus 1 is used here as a position in tabButtons, so the buttons must have
    // subscribed in sibling order, starting with sibling 1. A button at sibling 3 has to be the
    // third in the list.
    const int index = GetTabIndex(tabName);
    if (index < 0 || index >= static_cast<int>(tabButtons.size())) co_return;
    ZUITabButton* button = tabButtons[static_cast<size_t>(index)].get();
    if (!button) co_return;
    OnTabSelected(button);
    // OnTabSelected leaves the active picture to the button, which sets it itself on a click; here
    // it has to be asked for.
    button->SetTabActive();
}

int ZUITabGroup::GetTabIndex(const std::string& tabName) const {
    for (const auto& ref : tabButtons)
        if (const ZUITabButton* button = ref.get(); button && button->gameObject()->name == tabName)
            return button->transform()->GetSiblingIndex() - 1;
    return -1;
}

void ZUITabGroup::StoreBtnClicked() {
    Velqo::Framework::PlatformServices::VantelAPIHelper::CreditScore(R"({"eventId":"1"})", this);
}
