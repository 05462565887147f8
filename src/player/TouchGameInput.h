#pragma once
// The desktop keyboard facade: keys and movement axes as the character reads them, silent
// while the cursor is free (a menu is open) or a chat is being typed.
#include "engine/input/KeyCode.h"

enum class GameInputType { Down = 0, Up = 1, Hold = 2 };

class kv_GameInput {
public:
    static constexpr engine::KeyCode JumpKey = engine::KeyCode::Space;
    static constexpr engine::KeyCode CrouchKey = engine::KeyCode::C;
    static constexpr engine::KeyCode RunKey = engine::KeyCode::LeftShift;

    // Down: pressed this frame; Up: released this frame; Hold: held.
    static bool GetButton(engine::KeyCode key, GameInputType type);
    static float Horizontal();
    static float Vertical();
    static bool Run(GameInputType type) { return GetButton(RunKey, type); }
    static bool Jump(GameInputType type) { return GetButton(JumpKey, type); }
    static bool Crouch(GameInputType type) { return GetButton(CrouchKey, type); }
    // Weapon slots are switched by the weapons manager's own keys.
    static int WeaponSlot() { return 0; }

    // The room menu has locked the cursor and no chat is open.
    static bool IsInputAllowed();
};
