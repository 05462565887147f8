#pragma once
// The menu's tab bar: buttons registered in sibling order switch the pages (page i
// belongs to the button that is sibling i + 1), and the store pages ("Arsenal",
// "Resources") stay shut while the title data's kill switch turns the store off.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

class ZUITabGroup;

class ZUITabButton : public engine::Component,
                     public engine::IPointerClickHandler,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
public:
    engine::Ref<ZUITabGroup> tabGroup;
    engine::Ref<engine::Image> backGround;
    std::string tabIdle; // the picture it had when it started
    // Pictures set in the scene; "" is none.
    std::string tabHover;
    std::string tabActive;
    engine::Event<> onTabSelected;
    engine::Event<> onTabDeselected;

    void Start() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

    void SetTabActive();
    void Select() { onTabSelected.Invoke(); }
    void Deselect() { onTabDeselected.Invoke(); }
    // The picture shown now; "" without a picture component.
    std::string ShownPicture() const;
    void ShowPicture(const std::string& picture);
};

class ZUITabGroup : public engine::Component {
public:
    static constexpr const char* kIapService = "IAPService";

    std::vector<engine::Ref<ZUITabButton>> tabButtons;
    engine::Ref<ZUITabButton> selectedTab;
    std::vector<engine::Ref<engine::GameObject>> switchTabs;
    engine::Ref<engine::GameObject> StoreNotAvailableText;

    void Awake() override;

    void Subscribe(ZUITabButton* button);
    void OnTabEnter(ZUITabButton* button);
    void OnTabExit(ZUITabButton* button);
    void OnTabSelected(ZUITabButton* button);
    void ResetTabs();
    bool CanOpenThisTab(ZUITabButton* button);
    // Selects the button of that name at the end of the frame; a name no button has opens nothing.
    void OpenTab(const std::string& tabName);
    // The sibling index minus 1 of the first registered button of that name; -1 when none.
    int GetTabIndex(const std::string& tabName) const;
    // A store page's partner button: the partner credit request for the store's event.
    void StoreBtnClicked();

private:
    engine::Routine SelectAtEndOfFrame(std::string tabName);
};
