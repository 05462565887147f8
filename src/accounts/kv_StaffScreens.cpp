/*
 * Drives three staff screens: an admin panel for looking up and banning users, a support desk for
 * answering tickets, and a statistics page. Actions that contact the web database first pass
 * StaffSignedIn, then send a protocol request whose callback updates the labels. The admin panel
 * acts on the user found by the last successful search, and the support desk on the selected
 * ticket, so a search or a refresh has to come first. Network errors are printed and leave the
 * screen as it was.
 */
#include "accounts/kv_StaffScreens.h"

#include "accounts/kv_DataBase.h"
#include "accounts/kv_DataBaseUtils.h"
#include "engine/Debug.h"

namespace {
// A label that is not assigned is skipped, so a scene may leave out the ones it does not show.
void Set(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
const char* StatusName(LoginUserInfo::Status s) {
    switch (s) {
    case LoginUserInfo::Status::NormalUser: return "NormalUser";
    case LoginUserInfo::Status::Admin: return "Admin";
    case LoginUserInfo::Status::Moderator: return "Moderator";
    case LoginUserInfo::Status::Banned: return "Banned";
    }
    return "";
}
// Returns a reference, so the fallback has to be a static that outlives the call. Otherwise it
// points into the settings asset and must not be kept past its unloading.
const std::string& Secret() {
    static const std::string none;
    const kv_GateholdDataBase* s = kv_GateholdDataBase::Instance();
    return s ? s->SecretKey : none;
}
} // namespace

// Logs a warning on refusal, so callers can simply return. It looks at the local user record alone
// and sends nothing.
bool StaffSignedIn() {
    const kv_DataBase* db = kv_DataBase::Instance();
    if (db && db->isLogged() && !db->isGuest() && db->LocalUser.IsStaff()) return true;
    engine::Debug::LogWarning("Staff only: sign in with an admin or moderator account");
    return false;
}

// ---------------------------------------------------------------- admin panel

void kv_BanManagerPro::Awake() {
    // These strings are the names under which the methods can be called, so they must stay in step
    // with whatever calls them. SetStatus takes its number from the first argument.
    RegisterMethod("SearchUser", std::function<void()>([this] { SearchUser(); }));
    RegisterMethod("BanUser", std::function<void()>([this] { BanUser(); }));
    RegisterMethod("UnBanUser", std::function<void()>([this] { UnBanUser(); }));
    RegisterMethod("SetStatus", [this](const engine::MethodArgs& a) { SetStatus(engine::MethodArg<int>(a, 0)); });
}

void kv_BanManagerPro::Say(const std::string& text) { Set(LogText, text); }

void kv_BanManagerPro::Show(const Portek::RequestedUser& user) {
    // The argument may be currentUser's own value, as when SetStatus redraws after a change, so
    // this assignment has to tolerate assigning an object to itself.
    currentUser = user;
    Set(UserNameText, user.LoginName);
    Set(KillsText, std::to_string(user.Kills));
    Set(DeathsText, std::to_string(user.Deaths));
    Set(ScoreText, std::to_string(user.Score));
    Set(IPText, user.IP);
    Set(StatusText, std::string("<b>Status:</b> ") + StatusName(user.UserStatus));
    Set(PlayTimeText, kv_DataBaseUtils::TimeFormat(static_cast<float>(user.PlayTime)));
}

void kv_BanManagerPro::SearchUser() {
    // The staff check comes first, so its warning appears even when the search box is empty or
    // missing.
    if (!StaffSignedIn() || !SearchInput || SearchInput->text().empty()) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::LookUpUser(SearchInput->text()), [this](const PortekResult& r) {
        if (r.isError()) return r.PrintError();
        // A reply that is no user record puts an error message in the log label; currentUser and
        // the other labels keep their values.
        if (const auto user = Portek::ReadRequestedUser(r.WWW.body)) Show(*user);
        else Say(ORVO::Portek::ErrorMessage(r.WWW.body));
    });
}

void kv_BanManagerPro::BanUser() {
    if (!StaffSignedIn()) return;
    // The target is the user last shown, not the text now in the search box. A reason is required
    // as well, and the request also carries that user's IP.
    if (!currentUser) return Say("Don't have any user to ban");
    if (!ReasonInput || ReasonInput->text().empty()) {
        engine::Debug::Log("Need have an reason to ban, no?");
        return Say("Write an reason to ban this user.");
    }
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::BanUser(currentUser->LoginName, ReasonInput->text(), currentUser->IP, Secret()),
                   [this](const PortekResult& r) {
                       if (r.isError()) return r.PrintError();
                       // The server answers in plain text, so success is recognized by a word in
                       // the body. Other replies go to the debug log and not to the screen.
                       if (r.WWW.body.find("success") != std::string::npos) Say("User banned.");
                       else engine::Debug::Log(r.WWW.body);
                   });
}

void kv_BanManagerPro::UnBanUser() {
    if (!StaffSignedIn() || !currentUser) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::Unban(currentUser->LoginName, Secret()), [this](const PortekResult& r) {
        if (r.isError()) return r.PrintError();
        if (r.WWW.body.find("success") != std::string::npos) Say("User UnBanned.");
        else engine::Debug::Log(r.WWW.body);
    });
}

void kv_BanManagerPro::SetStatus(int status) {
    // The number arrives from outside as a plain int; values other than 0 to 3 are dropped before
    // anything is sent or cast to a status.
    if (!StaffSignedIn() || !currentUser || status < 0 || status > 3) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::SetStatus(currentUser->LoginName, status, Secret()), [this, status](const PortekResult& r) {
        if (r.isError()) return r.PrintError();
        if (r.WWW.body.find("update") == std::string::npos) return engine::Debug::Log(r.WWW.body);
        // The local status changes after the server has confirmed the update, and Show then
        // redraws the panel from it.
        if (currentUser) {
            currentUser->UserStatus = static_cast<LoginUserInfo::Status>(status);
            Show(*currentUser);
        }
    });
}

// ---------------------------------------------------------------- support desk

void kv_SupportTicketManager::Awake() {
    RegisterMethod("Refresh", std::function<void()>([this] { Refresh(); }));
    RegisterMethod("SendReply", std::function<void()>([this] { SendReply(); }));
    RegisterMethod("Select", [this](const engine::MethodArgs& a) { Select(engine::MethodArg<int>(a, 0)); });
}

void kv_SupportTicketManager::Refresh() {
    if (!StaffSignedIn()) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::ListTickets(Secret()), [this](const PortekResult& r) {
        if (r.isError()) return r.PrintError();
        Tickets = Portek::ReadTicketList(r.WWW.body);
        // Must follow the new list at once, because the old Selected index refers to the old
        // tickets. The first ticket is selected, or none when the list is empty.
        Select(Tickets.empty() ? -1 : 0);
    });
}

void kv_SupportTicketManager::Select(int index) {
    // An index outside the list becomes -1, meaning no selection. With three tickets, 0 to 2 are
    // kept, while 3 or -5 select nothing and clear the text.
    Selected = index >= 0 && index < static_cast<int>(Tickets.size()) ? index : -1;
    const Portek::TicketRow* t = Selected >= 0 ? &Tickets[static_cast<size_t>(Selected)] : nullptr;
    Set(SelectedText, t ? t->User + ": " + t->Title + "\n" + t->Message : "");
}

void kv_SupportTicketManager::SendReply() {
    // Selected is -1 or was in range when Select checked it against the current list, so testing
    // for a negative value is enough before it is used as an index.
    if (!StaffSignedIn() || Selected < 0 || !ReplyInput || ReplyInput->text().empty()) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::AnswerTicket(Tickets[static_cast<size_t>(Selected)].ID, ReplyInput->text(), Secret()),
                   [this](const PortekResult& r) {
                       if (r.isError()) return r.PrintError();
                       if (r.WWW.body.find("success") == std::string::npos) return engine::Debug::LogWarning(r.WWW.body);
                       // Loads the list again so that it shows the server's state after the
                       // answer; this moves the selection back to the first ticket.
                       Refresh();
                   });
}

// ---------------------------------------------------------------- statistics

void kv_DataBaseStatictics::Start() {
    if (!StaffSignedIn()) return;
    request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::Statistics(), [this](const PortekResult& r) {
        if (r.isError()) return r.PrintError();
        Statistics = Portek::ReadStatistics(r.WWW.body);
        // An unreadable reply leaves Statistics unset and the labels unchanged, with the raw body
        // logged.
        if (!Statistics) return engine::Debug::LogWarning("Unreadable database statistics: " + r.WWW.body);
        Set(RegisteredText, std::to_string(Statistics->Registered));
        Set(LastPlayersText, std::to_string(Statistics->LastPlayers));
        Set(BannedText, std::to_string(Statistics->Banned));
        Set(PlayTimeText, kv_DataBaseUtils::TimeFormat(static_cast<float>(Statistics->PlayTime)));
    });
}
