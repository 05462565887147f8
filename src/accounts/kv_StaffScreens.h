#pragma once
// The kit's staff screens over the web database: the admin panel (look a user up, ban,
// unban, set the status), the support desk (every open ticket, answer one) and the
// database statistics. Each request goes out only while a staff account is signed in.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/PortekProtocol.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

// True when a staff account (admin or moderator) is signed in; otherwise logs why not.
bool StaffSignedIn();

class kv_BanManagerPro : public engine::Component {
public:
    engine::Ref<engine::InputField> SearchInput, ReasonInput;
    engine::Ref<engine::Text> UserNameText, KillsText, DeathsText, ScoreText, IPText, StatusText, PlayTimeText, LogText;
    std::optional<Portek::RequestedUser> currentUser;

    void Awake() override;
    void SearchUser();
    void BanUser();
    void UnBanUser();
    void SetStatus(int status);

private:
    void Show(const Portek::RequestedUser& user);
    void Say(const std::string& text);
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_SupportTicketManager : public engine::Component {
public:
    engine::Ref<engine::InputField> ReplyInput;
    engine::Ref<engine::Text> SelectedText;
    std::vector<Portek::TicketRow> Tickets;
    int Selected = -1;

    void Awake() override;
    void Start() override { Refresh(); }
    void Refresh();
    void Select(int index);
    void SendReply();

private:
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_DataBaseStatictics : public engine::Component {
public:
    engine::Ref<engine::Text> RegisteredText, LastPlayersText, BannedText, PlayTimeText;
    std::optional<Portek::DataBaseStatistics> Statistics;

    void Start() override;

private:
    std::unique_ptr<kv_PortekWebRequest> request_;
};
