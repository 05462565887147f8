/*
 * Keeps a widget's pointer and selection flags; selecting goes through the event system, and a
 * button invokes onClick only while active and interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

void Selectable::Select() { EventSystem::current().SetSelectedGameObject(gameObject()); }

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    Select();
    pointerDown_ = true;
}

// Not gated on interactability, so a widget that stops being interactable during a press still
// leaves the pressed state.
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    // Leaves a selection that has since moved to another object alone.
    if (selected_ && EventSystem::current().currentSelectedGameObject() == gameObject())
        EventSystem::current().SetSelectedGameObject(nullptr);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

} // namespace engine
