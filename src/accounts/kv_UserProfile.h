/*
 * Declares three separate engine components, each owning one web request that it creates on first
 * use and then reuses. Their public references are widgets to be assigned from outside, and the
 * public methods are the handlers that buttons and events call. Flags such as Requesting and
 * sending carry the state between a request and its reply.
 */
#pragma once
// The signed-in account's windows: the profile (name, statistics, nick and password
// change, ranking, sign-out), the support panel (one ticket, its answer, closing it) and
// the ranking list.
#include <memory>
#include <string>
#include <vector>

#include "accounts/PortekProtocol.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

// Forward declarations are enough here because this header only holds references to these two
// types; the source file includes their full definitions.
class kv_DataBase;
class kv_Gatehold;

class kv_RankingPro : public engine::Component {
public:
    bool FetchOnStart = true;
    int Top = 100;
    engine::Ref<engine::GameObject> Content;
    // Name of the row template handed to Instantiate. When empty, currentList is still filled but
    // no rows are built.
    std::string RankingUITemplate;
    engine::Ref<engine::Transform> RankingPanel;
    // The last ranking read, in the order received; index 0 is shown as place 1.
    std::vector<Portek::RankingRow> currentList;
    // True from sending a request until its callback begins.
    bool Requesting = false;

    void Start() override;
    void Open();
    void Refresh() { Fetch(); }
    // The text a row shows for a player: name, with the staff suffix.
    static std::string RowName(const Portek::RankingRow& row);

private:
    void Fetch();
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_UserProfile : public engine::Component {
public:
    // May return null, so callers have to check the result.
    static kv_UserProfile* Instance();

    engine::Ref<engine::Text> NameText, ProfileNameText, ScoreText, KillsText, DeathsText, PlayTimeText, CoinsText,
        BarCoinsText, ClanText, LogText;
    engine::Ref<engine::GameObject> ProfileWindow, SettingsWindow, ChangeNameWindow, SuccessWindow, ChangeNameButton;
    // Each form has its own current-password field: CurrentPassNick confirms a new nick,
    // CurrentPassInput a new password.
    engine::Ref<engine::InputField> CurrentPassNick, NewNickInput, CurrentPassInput, NewPassInput, RePassInput;
    bool isSettingOpen = false;
    bool isOpen = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnProfile();
    void OnSettings();
    void ChangeName();
    void ChangePass();
    void OpenRanking();
    void SignOut();
    // Goes straight to SetLogNow. Calling SetLog here would schedule another CleanLog, which would
    // then repeat every five seconds.
    void CleanLog() { SetLogNow(""); }
    void OnLogin();
    void OnUpdateData(const LoginUserInfo& info);
    void SetLog(const std::string& text);

private:
    void SetLogNow(const std::string& text);
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_UserSupport : public engine::Component {
public:
    // Horizontal offset at which the support panel counts as hidden; 0 is fully shown.
    float WindowSize = 141.f;
    // Multiplied by ten to get units per second.
    float ShowSpeed = 100.f;
    engine::Ref<engine::GameObject> LoginBlock, ReplyWindow, Loading;
    engine::Ref<engine::InputField> TitleInput, ContentInput;
    engine::Ref<engine::Button> SummitButton, CloseButton;
    engine::Ref<engine::Text> MessageText, ReplyText;
    engine::Ref<engine::RectTransform> WindowTransform;
    engine::Ref<kv_Gatehold> Gatehold;
    engine::Ref<kv_DataBase> DataBase;
    bool sending = false;
    // Set by ReadTicket and sent by CloseTicket; 0 until a ticket has been read.
    int PendingReplyID = 0;
    bool ShowWindow = false;

    static constexpr const char* kAwaiting = "AWAITING FOR REPLY...";

    void Awake() override;
    void OnLogin();
    void OnLogOut();
    void Send();
    void CloseTicket();
    void Show();
    void CheckTexts();

private:
    void ReadTicket();
    void StartRequest();
    void EndRequest();
    engine::Routine ShowWindowIE();
    std::unique_ptr<kv_PortekWebRequest> request_;
};
