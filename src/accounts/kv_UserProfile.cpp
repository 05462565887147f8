/*
 * Drives three account screens from the signed-in account: a ranking list, a profile window and a
 * support panel for one ticket. Each screen builds a Portek request and sends it through its own
 * kv_PortekWebRequest, created on first use; the callback tests isError before it looks at the
 * reply body. The profile also refills its labels when the database raises OnUpdateData, while the
 * support panel brackets its requests with StartRequest and EndRequest. Widget references may be
 * unset, and the small helpers at the top skip those.
 */
#include "accounts/kv_UserProfile.h"

#include "accounts/kv_DataBase.h"
#include "accounts/kv_DataBaseUtils.h"
#include "accounts/kv_Gatehold.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "framework/lobby/kv_Lobby.h"

namespace {
void Set(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Switches off the object holding the label, so everything else under that parent disappears with
// it. A label without a parent is left as it is.
void HideParentOf(const engine::Ref<engine::Text>& label) {
    if (label && label->transform()->parent()) label->transform()->parent()->gameObject()->SetActive(false);
}
// An unset field reads as empty text. The static string gives the returned reference something
// that outlives the call.
const std::string& TextOf(const engine::Ref<engine::InputField>& field) {
    static const std::string none;
    return field ? field->text() : none;
}
// Shared by Instance, Awake and OnDestroy. Being a local static, it is built on first use and does
// not depend on the order in which globals are initialised.
engine::Ref<kv_UserProfile>& CachedProfile() {
    static engine::Ref<kv_UserProfile> cached;
    return cached;
}
} // namespace

// ---------------------------------------------------------------- ranking

void kv_RankingPro::Start() {
    if (FetchOnStart) Fetch();
}

// If a fetch is already running, Fetch returns at once and that earlier reply fills the list.
void kv_RankingPro::Open() {
    SetShown(Content, true);
    Fetch();
}

std::string kv_RankingPro::RowName(const Portek::RankingRow& row) {
    if (row.UserStatus == LoginUserInfo::Status::Admin) return row.NickName + " [Admin]";
    if (row.UserStatus == LoginUserInfo::Status::Moderator) return row.NickName + " [Moderator]";
    return row.NickName;
}

// One request at a time: calls made while a reply is pending are dropped, not queued.
void kv_RankingPro::Fetch() {
    if (Requesting) return;
    Requesting = true;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::Ranking(Top), [this](const PortekResult& r) {
        // Cleared before any of the returns below; a failed reply would otherwise block every
        // later fetch.
        Requesting = false;
        if (r.isError()) return r.PrintError();
        // Having no registered users is a reply of its own, so it is tested before the parser gets
        // the body.
        if (Portek::IsEmptyRanking(r.WWW.body)) {
            engine::Debug::Log("Any user register yet.");
            currentList.clear();
            return;
        }
        // Stored before the panel check, so currentList is filled even when there is nothing to
        // draw the rows into.
        currentList = Portek::ReadRanking(r.WWW.body);
        if (!RankingPanel || RankingUITemplate.empty()) return;
        // Counts down so that removing a child cannot shift the index of one still to be visited.
        for (int c = RankingPanel->childCount() - 1; c >= 0; --c) Destroy(RankingPanel->GetChild(c)->gameObject());
        for (size_t i = 0; i < currentList.size(); ++i) {
            engine::GameObject* row = engine::Instantiate(RankingUITemplate, RankingPanel.get());
            if (!row) break;
            const auto texts = row->GetComponentsInChildren<engine::Text>(true);
            // The row's texts are filled in the order they are found: place, name, score, kills,
            // deaths. Index 0 shows as place 1. A template with three texts shows only the first
            // three values, and texts past the fifth keep their own content.
            const std::string values[] = {std::to_string(i + 1), RowName(currentList[i]), std::to_string(currentList[i].Score),
                                          std::to_string(currentList[i].Kills), std::to_string(currentList[i].Deaths)};
            for (size_t k = 0; k < texts.size() && k < std::size(values); ++k) texts[k]->text = values[k];
        }
    });
}

// ---------------------------------------------------------------- profile

kv_UserProfile* kv_UserProfile::Instance() {
    // Searches the scene when no profile has cached itself yet or the cached one is gone. The
    // result is null when the search finds none.
    if (!CachedProfile()) CachedProfile() = engine::FindObjectOfType<kv_UserProfile>(true);
    return CachedProfile().get();
}

void kv_UserProfile::Awake() {
    CachedProfile() = this;
    // SetLog schedules CleanLog by this string, so the two spellings must stay the same.
    RegisterMethod("CleanLog", std::function<void()>([this] { CleanLog(); }));
    RegisterMethod("OnProfile", std::function<void()>([this] { OnProfile(); }));
    RegisterMethod("OnSettings", std::function<void()>([this] { OnSettings(); }));
    RegisterMethod("ChangeName", std::function<void()>([this] { ChangeName(); }));
    RegisterMethod("ChangePass", std::function<void()>([this] { ChangePass(); }));
    RegisterMethod("OpenRanking", std::function<void()>([this] { OpenRanking(); }));
    RegisterMethod("SignOut", std::function<void()>([this] { SignOut(); }));
}

void kv_UserProfile::OnDestroy() {
    // Clears the cache only if it still points here; a profile that woke later has replaced this
    // one and must stay reachable.
    if (CachedProfile().get() == this) CachedProfile().reset();
}

void kv_UserProfile::Start() {
    // Covers an account that signed in before this component started, since that update event has
    // already passed.
    if (kv_DataBase* db = kv_DataBase::Instance(); db && db->isLogged()) OnLogin();
    const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    SetShown(ChangeNameButton, settings && settings->PlayerCanChangeNick);
}

// Add and Remove must name the same object and method, or the handler would stay subscribed after
// the component is disabled.
void kv_UserProfile::OnEnable() { kv_DataBase::OnUpdateData.Add({this, &kv_UserProfile::OnUpdateData}); }
void kv_UserProfile::OnDisable() { kv_DataBase::OnUpdateData.Remove({this, &kv_UserProfile::OnUpdateData}); }
void kv_UserProfile::OnUpdateData(const LoginUserInfo&) { OnLogin(); }

// Copies LocalUser into the labels and makes the object visible. Start, OnUpdateData and OnProfile
// all come through here, so a new statistic needs adding only in this place. Coins go to two
// labels, and the clan label's parent is hidden on each pass.
void kv_UserProfile::OnLogin() {
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db) return;
    const LoginUserInfo& u = db->LocalUser;
    Set(ProfileNameText, u.NickName);
    Set(NameText, u.NickName);
    Set(ScoreText, std::to_string(u.Score));
    Set(KillsText, std::to_string(u.Kills));
    Set(DeathsText, std::to_string(u.Deaths));
    Set(CoinsText, std::to_string(u.Coins));
    Set(BarCoinsText, std::to_string(u.Coins));
    Set(PlayTimeText, kv_DataBaseUtils::TimeFormat(static_cast<float>(u.PlayTime)));
    HideParentOf(ClanText);
    gameObject()->SetActive(true);
}

void kv_UserProfile::OnProfile() {
    isOpen = !isOpen;
    SetShown(ProfileWindow, isOpen);
    if (isOpen) {
        // Refilled on every opening, so the window shows LocalUser as it is now, not as it was at
        // the last update event.
        OnLogin();
    } else {
        SetShown(SettingsWindow, false);
        SetShown(ChangeNameWindow, false);
    }
}

void kv_UserProfile::OnSettings() {
    isSettingOpen = !isSettingOpen;
    SetShown(SettingsWindow, isSettingOpen);
}

// All local checks come before the request: account, current password, then the new nick.
// Signed-out users and guests are turned away without a message.
void kv_UserProfile::ChangeName() {
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db) return;
    if (!db->isLogged() || db->isGuest()) return;
    if (!db->CheckAccessToken(TextOf(CurrentPassNick))) {
        SetLog("Password doesn't match!");
        engine::Debug::Log("Password doesn't match!");
        return;
    }
    const std::string nick = TextOf(NewNickInput);
    if (nick.empty()) return SetLog("Empty nick name");
    // Two characters are refused and three pass, so "Al" fails and "Ann" is sent.
    if (kv_DataBaseUtils::CharCount(nick) <= 2) return SetLog("Nick name should have 3 or more characters");
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    // The account is identified by LoginName because the nick is the value being changed. The nick
    // is captured by value: the reply arrives after this function has returned, when the input
    // field may hold other text.
    request_->Send(Portek::ChangeNick(db->LocalUser.LoginName, nick, db->Secret()), [this, nick](const PortekResult& r) {
        // Looked up again because the database object may have gone while the request was under
        // way.
        kv_DataBase* base = kv_DataBase::Instance();
        if (r.isError()) return r.PrintError();
        // Only a body containing "successcn" counts as success. Any other body is logged as it
        // came, and the local nick stays unchanged.
        if (r.WWW.body.find("successcn") == std::string::npos) return engine::Debug::Log(r.WWW.body);
        // The local copy is updated by hand, so later refreshes through OnLogin show the new nick
        // without reloading the account.
        if (base) base->LocalUser.NickName = nick;
        Set(ProfileNameText, nick);
        Set(NameText, nick);
        engine::Debug::Log("Change nick name!");
        SetShown(SuccessWindow, true);
    });
}

void kv_UserProfile::ChangePass() {
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db) return;
    // Refusals go both to the window, where they fade after SetLog's delay, and to the debug log.
    auto fail = [this](const std::string& text) {
        SetLog(text);
        engine::Debug::Log(text);
    };
    // Signed-out users, guests and a wrong password all get the same message.
    if (!db->isLogged() || db->isGuest() || !db->CheckAccessToken(TextOf(CurrentPassInput)))
        return fail("Password doesn't match!");
    const std::string pass = TextOf(NewPassInput);
    if (pass != TextOf(RePassInput)) return fail("New password doesn't match!");
    // Uses the settings attached to the database object, or the default of a freshly built
    // settings object when there are none.
    const int min = db->Data ? db->Data->MinPasswordLenght : kv_GateholdDataBase{}.MinPasswordLenght;
    // The minimum itself is allowed: with a minimum of 6, five characters fail and six pass.
    if (static_cast<int>(kv_DataBaseUtils::CharCount(pass)) < min)
        return fail("Password should have " + std::to_string(min) + " or more character");
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::ChangePassword(db->LocalUser.ID, TextOf(CurrentPassInput), pass, db->Secret()),
                   [this, pass](const PortekResult& r) {
                       if (r.isError()) {
                           engine::Debug::Log("Error: " + r.WWW.error);
                           SetLog(r.WWW.error);
                           return;
                       }
                       if (r.WWW.body.find("success") == std::string::npos) return;
                       engine::Debug::Log("Change password!");
                       // The new password is handed over only after the server has confirmed it,
                       // so a refused change leaves the local session as it was.
                       if (kv_DataBase* base = kv_DataBase::Instance()) base->OnPasswordChanged(pass);
                       SetShown(SuccessWindow, true);
                   });
}

void kv_UserProfile::OpenRanking() {
    if (auto* ranking = engine::FindObjectOfType<kv_RankingPro>(true)) ranking->Open();
}

// The level load comes last, so both sign-outs run while the current scene's objects still exist.
// A missing database or lobby is skipped and the level is loaded anyway.
void kv_UserProfile::SignOut() {
    if (kv_DataBase* db = kv_DataBase::Instance()) db->SignOut();
    if (kv_Lobby* lobby = kv_Lobby::Instance()) lobby->SignOut();
    kv_DataBaseUtils::LoadLevel(0);
}

void kv_UserProfile::SetLog(const std::string& text) {
    if (!LogText) return;
    SetLogNow(text);
    // Cancelling first restarts the five seconds for each message. With messages at 0 s and 3 s,
    // the second is cleared at 8 s; without the cancel, the first timer would wipe it at 5 s.
    CancelInvoke("CleanLog");
    Invoke("CleanLog", 5.f);
}

void kv_UserProfile::SetLogNow(const std::string& text) { Set(LogText, text); }

// ---------------------------------------------------------------- support

void kv_UserSupport::Awake() {
    if (!Gatehold) Gatehold = engine::FindObjectOfType<kv_Gatehold>(true);
    DataBase = kv_DataBase::Instance();
    SetShown(LoginBlock, true);
    SetShown(ReplyWindow, false);
    SetShown(Loading, false);
    // Both buttons start locked. CheckTexts unlocks submitting once the texts are long enough, and
    // ReadTicket unlocks closing once the ticket has an answer.
    if (SummitButton) SummitButton->interactable = false;
    if (CloseButton) CloseButton->interactable = false;
    RegisterMethod("OnLogin", std::function<void()>([this] { OnLogin(); }));
    RegisterMethod("OnLogOut", std::function<void()>([this] { OnLogOut(); }));
    RegisterMethod("Send", std::function<void()>([this] { Send(); }));
    RegisterMethod("CloseTicket", std::function<void()>([this] { CloseTicket(); }));
    RegisterMethod("Show", std::function<void()>([this] { Show(); }));
    RegisterMethod("CheckTexts", std::function<void()>([this] { CheckTexts(); }));
}

void kv_UserSupport::OnLogin() {
    // Fetched again because Awake may have run before the database object existed.
    DataBase = kv_DataBase::Instance();
    SetShown(LoginBlock, false);
    ReadTicket();
}

void kv_UserSupport::OnLogOut() { SetShown(LoginBlock, true); }

void kv_UserSupport::CheckTexts() {
    if (!SummitButton) return;
    // Needs at least 3 characters of title and 14 of content: the title "Bug" with 13 characters
    // of content keeps the button locked, and one more unlocks it.
    SummitButton->interactable = kv_DataBaseUtils::CharCount(TextOf(TitleInput)) > 2 &&
                                 kv_DataBaseUtils::CharCount(TextOf(ContentInput)) > 13;
}

// Must run before request_->Send, because it creates request_ on first use. It also locks the
// submit button and raises the sending flag that Send tests.
void kv_UserSupport::StartRequest() {
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    SetShown(Loading, true);
    if (SummitButton) SummitButton->interactable = false;
    sending = true;
}

// Leaves the submit button locked; it opens again when CheckTexts next finds both texts long
// enough.
void kv_UserSupport::EndRequest() {
    sending = false;
    SetShown(Loading, false);
}

void kv_UserSupport::Send() {
    // The sending flag stops a second press from posting the same ticket while the first is
    // pending.
    if (sending || !DataBase || !DataBase->isLogged() || DataBase->isGuest()) return;
    const std::string title = TextOf(TitleInput), content = TextOf(ContentInput);
    if (title.empty() || content.empty()) return;
    StartRequest();
    request_->Send(Portek::SendTicket(DataBase->LocalUser.NickName, title, content, DataBase->Secret()),
                   [this, content](const PortekResult& r) {
                       // Comes before the error checks, so a failed request also takes down the
                       // loading sign and lets the user send again.
                       EndRequest();
                       if (r.isError()) return r.PrintError();
                       if (r.WWW.body.find("success") == std::string::npos)
                           return engine::Debug::LogWarning(r.WWW.body);
                       if (Gatehold) Gatehold->SetLogText("Summited!");
                       // Shows the captured text that was actually sent, not what the input field
                       // holds by now. A fresh ticket has no answer, so it cannot be closed yet.
                       Set(MessageText, content);
                       Set(ReplyText, kAwaiting);
                       if (CloseButton) CloseButton->interactable = false;
                       SetShown(ReplyWindow, true);
                   });
}

void kv_UserSupport::ReadTicket() {
    if (!DataBase || !DataBase->isLogged()) return;
    StartRequest();
    request_->Send(Portek::ReadMyTicket(DataBase->LocalUser.NickName, DataBase->Secret()), [this](const PortekResult& r) {
        EndRequest();
        if (r.isError()) return r.PrintError();
        const auto ticket = Portek::ReadTicket(r.WWW.body);
        // Having no ticket is a normal outcome: the reply window is simply not opened.
        if (!ticket) return;
        Set(MessageText, ticket->Message);
        if (ticket->Reply.empty()) {
            Set(ReplyText, kAwaiting);
        } else {
            Set(ReplyText, ticket->Reply);
            // Only an answered ticket can be closed; one still waiting shows kAwaiting instead.
            if (CloseButton) CloseButton->interactable = true;
        }
        // Kept for CloseTicket, which sends this ID to say which ticket it means.
        PendingReplyID = ticket->ID;
        SetShown(ReplyWindow, true);
    });
}

void kv_UserSupport::CloseTicket() {
    if (!DataBase || !DataBase->isLogged()) return;
    // Locked before the request goes out, so a second press cannot close the ticket twice.
    if (CloseButton) CloseButton->interactable = false;
    StartRequest();
    request_->Send(Portek::CloseTicket(DataBase->LocalUser.NickName, PendingReplyID, DataBase->Secret()),
                   [this](const PortekResult& r) {
                       EndRequest();
                       if (r.isError()) return r.PrintError();
                       if (r.WWW.body.find("success") == std::string::npos)
                           return engine::Debug::LogWarning(r.WWW.body);
                       if (Gatehold) Gatehold->SetLogText("Close ticket!");
                       SetShown(ReplyWindow, false);
                   });
}

void kv_UserSupport::Show() {
    ShowWindow = !ShowWindow;
    // Stops a slide still in progress; otherwise two routines would pull the panel in opposite
    // directions.
    StopRoutine("ShowWindowIE");
    StartRoutine("ShowWindowIE", ShowWindowIE());
}

// Slides the panel between x = 0 (shown) and x = WindowSize (hidden), one step per frame. With the
// defaults the speed is 10 * 100 = 1000 units per second, so 141 units take about 0.14 s.
engine::Routine kv_UserSupport::ShowWindowIE() {
    if (!WindowTransform) co_return;
    const float speed = 10.f * ShowSpeed;
    if (ShowWindow) {
        // The transform is tested again after every wait, since the panel may be destroyed between
        // frames.
        while (WindowTransform && WindowTransform->anchoredPosition.x > 0.f) {
            WindowTransform->anchoredPosition.x -= engine::Time::deltaTime() * speed;
            co_await engine::NextFrame{};
        }
        // Removes the overshoot of the last step. At 0.02 s per frame each step is 20 units, so
        // 141 reaches -19 after eight steps and is set back to 0.
        if (WindowTransform) WindowTransform->anchoredPosition.x = 0.f;
    } else {
        while (WindowTransform && WindowTransform->anchoredPosition.x < WindowSize) {
            WindowTransform->anchoredPosition.x += engine::Time::deltaTime() * speed;
            co_await engine::NextFrame{};
        }
        if (WindowTransform) WindowTransform->anchoredPosition.x = WindowSize;
    }
}
