/*
 * Each key and axis read first passes IsInputAllowed, which asks the room menu for the cursor lock
 * and the game data for an open chat. When it refuses, keys read as false and axes as zero.
 */
#include "player/TouchGameInput.h"

#include "engine/input/Input.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"

bool kv_GameInput::IsInputAllowed() {
    const kv_RoomMenu* menu = kv_RoomMenu::Instance();
    // Without a room menu input is refused, whereas missing game data below merely counts as no
    // chat.
    if (!menu || !menu->isCursorLocked) return false;
    const kv_GameData* data = kv_GameData::Instance();
    return !(data && data->isChating);
}

bool kv_GameInput::GetButton(engine::KeyCode key, GameInputType type) {
    if (!IsInputAllowed()) return false;
    switch (type) {
    case GameInputType::Down: return engine::Input::GetKeyDown(key);
    case GameInputType::Up: return engine::Input::GetKeyUp(key);
    case GameInputType::Hold: return engine::Input::GetKey(key);
    }
    return false;
}

float kv_GameInput::Horizontal() { return IsInputAllowed() ? engine::Input::GetAxis("Horizontal") : 0.f; }
float kv_GameInput::Vertical() { return IsInputAllowed() ? engine::Input::GetAxis("Vertical") : 0.f; }
