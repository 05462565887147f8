/*
 * Turns key presses and submitted text into a remote call that each client, the sender included,
 * handles by adding a line to its own list and redrawing the HUD. The isChating flag in the
 * settings data is the open or closed state: OnUpdate reads it, the SetChat without arguments
 * flips it and OnDisable clears it. Submitted text travels from the input field to SetChat(txt),
 * then by remote call to Chat, AddLine and Refresh.
 */
#include "framework/match/kv_ChatRoom.h"

#include <algorithm>
#include <cctype>

#include "engine/input/Input.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_Extensions.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

using platform::NetworkClient;

namespace {
std::string TargetName(MessageTarget target) { return target == MessageTarget::Team ? "TEAM" : "ALL"; }

// Returns null when nobody in the current list has the number, for example because the sender has
// left; Chat then shows "anonymous".
const platform::NetPlayer* PlayerByNumber(int actorNumber) {
    for (const platform::NetPlayer* p : NetworkClient::PlayerList())
        if (p->ActorNumber() == actorNumber) return p;
    return nullptr;
}
} // namespace

kv_ChatRoom::kv_ChatRoom() {
    // Arguments: the text, the target (All 0, Team 1), the sender's actor number.
    RegisterMethod(ChatMethod, [this](const engine::MethodArgs& args) {
        const int target = engine::MethodArg<int>(args, 1, 0);
        Chat(engine::MethodArg<std::string>(args, 0), target == 1 ? MessageTarget::Team : MessageTarget::All,
             PlayerByNumber(engine::MethodArg<int>(args, 2, -1)));
    });
    RegisterMethod(HideChatMethod, [this] { HideChat(); });
}

void kv_ChatRoom::Awake() {
    kv_UpdatableBehaviour::Awake();
    Invoke(HideChatMethod, HideAfter);
}

// The empty line makes Refresh replace whatever text the HUD held. It fills one of the MaxMsn
// places until later lines push it out.
void kv_ChatRoom::Start() { AddLine(""); }

void kv_ChatRoom::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    if (engine::InputField* field = m_InputField.get())
        submitToken_ = field->onSubmit.AddListener(this, [this](std::string txt) { SetChat(txt); });
}

void kv_ChatRoom::OnDisable() {
    if (engine::InputField* field = m_InputField.get()) field->onSubmit.RemoveListener(submitToken_);
    if (kv_GameData* data = kv_GameData::Instance()) data->isChating = false;
    kv_UpdatableBehaviour::OnDisable();
}

void kv_ChatRoom::OnUpdate() {
    const kv_GameData* data = kv_GameData::Instance();
    // While the chat is open the method returns early, so typing the AllKey or TeamKey letter in a
    // message does not toggle it.
    if (data && data->isChating) {
        if (engine::Input::GetKeyDown(engine::KeyCode::Return) || engine::Input::GetKeyDown(engine::KeyCode::KeypadEnter))
            SetChat();
        return;
    }
    if (engine::Input::GetKeyDown(AllKey)) {
        messageTarget = MessageTarget::All;
        SetChat();
    } else if (engine::Input::GetKeyDown(TeamKey)) {
        messageTarget = MessageTarget::Team;
        SetChat();
    }
}

void kv_ChatRoom::SetChat() {
    kv_GameData* data = kv_GameData::Instance();
    if (!data) return;
    data->isChating = !data->isChating;
    engine::InputField* field = m_InputField.get();
    if (field) field->SetTextWithoutNotify("");
    // The container is activated before the field, since a field in an inactive object cannot take
    // the focus.
    if (engine::GameObject* input = InputUI.get()) input->SetActive(data->isChating);
    if (!field) return;
    if (data->isChating)
        field->ActivateInputField();
    else
        field->DeactivateInputField();
}

// The line is not added here: RpcTarget::All runs Chat on the sender as well, so adding it would
// show it twice. Empty text or a lost connection sends nothing but still closes the chat.
void kv_ChatRoom::SetChat(const std::string& txt) {
    if (NetworkClient::IsConnected() && !txt.empty()) {
        const platform::NetPlayer* local = NetworkClient::LocalPlayer();
        const int sender = local ? local->ActorNumber() : -1;
        if (auto* view = GetComponent<platform::NetworkView>())
            view->RPC(ChatMethod, platform::RpcTarget::All, {txt, static_cast<int>(messageTarget), sender});
    }
    const kv_GameData* data = kv_GameData::Instance();
    // SetChat is a toggle, so without this test a submit while the chat is closed would open it.
    if (data && data->isChating) SetChat();
}

void kv_ChatRoom::Chat(const std::string& newLine, MessageTarget target, const platform::NetPlayer* sender) {
    // Team lines reach each client and are dropped on arrival by those of another team. A null
    // sender counts as Team::None.
    if (target == MessageTarget::Team &&
        kv_Extensions::GetPlayerTeam(sender) != kv_Extensions::GetPlayerTeam(NetworkClient::LocalPlayer()))
        return;
    std::string name = "anonymous";
    if (sender) name = sender->NickName().empty() ? "Player " + std::to_string(sender->ActorNumber()) : sender->NickName();
    AddLine("[" + TargetName(target) + "] [" + name + "]:" + newLine);
    IRoomHud* hud = FindImplementation<IRoomHud>();
    if (hud) hud->ShowChatPanel();
    // The pending hide is cancelled first, so the delay counts from the newest line: lines at 0 s
    // and 3 s hide the panel at 8 s, not at 5 s.
    CancelInvoke(HideChatMethod);
    Invoke(HideChatMethod, HideAfter);
}

void kv_ChatRoom::AddLine(const std::string& line) {
    messages.push_back(line);
    // With MaxMsn at 7, the eighth line drops the first. A negative MaxMsn becomes 0, which keeps
    // no lines, instead of wrapping to a huge size.
    const size_t keep = static_cast<size_t>(std::max(0, MaxMsn));
    if (messages.size() > keep) messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(keep));
    Refresh();
}

void kv_ChatRoom::Refresh() {
    IRoomHud* hud = FindImplementation<IRoomHud>();
    if (!hud) return;
    std::string text;
    for (const std::string& line : messages) text += line + "\n";
    hud->SetChatText(text);
}

void kv_ChatRoom::HideChat() {
    if (IRoomHud* hud = FindImplementation<IRoomHud>()) hud->HideChatPanel(HideFade);
}
