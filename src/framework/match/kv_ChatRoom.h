#pragma once
// The kit's in-room text chat. Opening it sets the settings asset's chatting flag, which
// the player's attack and weapon input respect; a chat that goes (its scene unloads) clears
// the flag, so the next scene takes that input again. Lines are "[TARGET] [sender]:text",
// the last `MaxMsn` kept.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/InputField.h"
#include "framework/match/kv_UpdatableBehaviour.h"

namespace platform {
class NetPlayer;
}

enum class MessageTarget { All = 0, Team = 1 };

class kv_ChatRoom : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_ChatRoom)
public:
    engine::KeyCode AllKey = engine::KeyCode::T;
    engine::KeyCode TeamKey = engine::KeyCode::Y;
    int MaxMsn = 7; // lines kept
    static inline std::string ChatRPC;
    std::vector<std::string> messages;
    MessageTarget messageTarget = MessageTarget::All;
    engine::Ref<engine::GameObject> InputUI; // the chat input of the in-match UI
    engine::Ref<engine::InputField> m_InputField;

    static constexpr const char* ChatMethod = "Chat";
    static constexpr const char* HideChatMethod = "HideChat";
    static constexpr float HideAfter = 5.f;
    static constexpr float HideFade = 2.f;

    kv_ChatRoom();
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Opens or closes the chat input.
    void SetChat();
    // Sends a typed line to every player, then closes the chat.
    void SetChat(const std::string& txt);
    // The remote call's handler; `sender` is null for a line of no known player.
    void Chat(const std::string& newLine, MessageTarget target, const platform::NetPlayer* sender);
    void AddLine(const std::string& line);
    void HideChat();

private:
    void Refresh();
    engine::ListenerToken submitToken_{};
};
