/*
 * Runs the partner login and the crediting of scores. RequestCall posts an encrypted body, and its
 * decrypted reply names a login page, which is stored in the preferences and opened by
 * WebViewStart. The page answers through script messages: a login stores the user token and
 * reopens the page, a close message shuts it. CreditScore needs that token and passes the
 * partner's reply on through a signal. One web view state is shared by all of this, and a session
 * reset clears it together with the signal's listeners.
 */
#include "services/VantelAPIHelper.h"

#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SessionState.h"
#include "engine/ui/Graphic.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/protected/ProtectedPrefs.h"
#include "platform/security/Cipher.h"
#include "platform/web/WebRequests.h"
#include "platform/webview/WebView.h"
#include "services/PlatformServices.h"

namespace Velqo::Framework::PlatformServices {

namespace sec = platform::security;
namespace web = platform::web;
namespace wv = platform::webview;

namespace {

constexpr const char* kLog = "VantelAPIHelper : ";

struct Cipher {
    sec::Bytes key, iv;
};
// The settings decoded for one call; none (logged by the caller) when they are unusable.
std::optional<Cipher> NewCipher() {
    auto key = sec::Base64Decode(VantelAPIConstant::appKey);
    auto iv = sec::Base64Decode(VantelAPIConstant::appIv);
    // Lengths are checked after decoding: 32 bytes for an AES-256 key and 16 for the IV, one AES
    // block.
    if (!key || !iv || key->size() != sec::kAes256KeyBytes || iv->size() != sec::kAesBlockBytes) return std::nullopt;
    return Cipher{std::move(*key), std::move(*iv)};
}

// What a form POST of the text sends: percent escapes, a blank as "+".
std::string FormUrlEncode(const std::string& text) {
    const std::string escaped = web::UrlEncode(text);
    std::string out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        // "a b" is escaped to "a%20b" and leaves as "a+b". A literal "%20" in the text has its
        // percent sign escaped to "%2520", so it does not match here.
        if (escaped.compare(i, 3, "%20") == 0) {
            out += '+';
            // Two here and one from the loop step over the three characters of the escape.
            i += 2;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

// WebViewStart fills these together and CloseWebView clears them together; OnScriptMessage
// compares the sender's page with `origin`.
struct WebViewState {
    std::shared_ptr<wv::WebView> view;
    engine::Ref<engine::GameObject> object;
    std::string origin; // of the login page opened
};
WebViewState& View() {
    static WebViewState state;
    static bool registered = false;
    // Registers the session reset on first use and only once, however often the state is asked
    // for.
    if (!registered) {
        registered = true;
        engine::AddSessionReset([] { VantelAPIHelper::Reset(); });
    }
    return state;
}

void CloseWebView() {
    WebViewState& s = View();
    if (s.view) s.view->Close();
    if (s.object) engine::Destroy(s.object.get());
    // Also empties the origin, after which OnScriptMessage ignores whatever still arrives. Calling
    // this with nothing open is harmless.
    s = WebViewState{};
}

// Empty when no token is stored; CreditScore then sends nothing and WebViewStart leaves the
// address as it is.
std::string UserToken() { return platform::ProtectedPrefs::GetString(VantelAPIHelper::kUserTokenKey).value_or(""); }

// The body, headers and post of one call. `extra` comes between "environment" and the
// checksum in the credit call; the session call puts the checksum before "environment".
struct Call {
    const char* step;
    std::string url;
    std::string plainBody;
    bool checksumBeforeEnvironment;
    std::vector<std::pair<std::string, std::string>> extra; // header and its part of the checksum
};

// Sends only when host, cipher settings and encryption are all in order. Each failure is logged
// and ends the call without running `onReply`, so callers get no sign of it.
void Post(const Call& call, engine::Component* runner, std::function<void(const std::string&)> onReply) {
    const std::string prefix = kLog + std::string(call.step) + " : ";
    if (VantelAPIConstant::host.empty()) {
        engine::Debug::LogError(prefix + "no partner host is set; nothing is sent");
        return;
    }
    // Tested ahead of the encryption so that unusable settings get their own log line.
    if (!NewCipher()) {
        engine::Debug::LogError(prefix + "the partner key or IV is not of the right length; nothing is sent");
        return;
    }
    // Taken once, in seconds, because the same text must appear in the header and inside the
    // checksum.
    const std::string timestamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    // The checksum is this text encrypted, not a hash. Extras always come last in it, as
    // "|name|value", wherever their headers are placed.
    std::string checked = "appIV|" + VantelAPIConstant::appIv + "|environment|" + VantelAPIConstant::environment +
                          "|timestamp|" + timestamp;
    for (const auto& [name, value] : call.extra) checked += "|" + name + "|" + value;
    auto checksum = AesEncryption::EncryptBodyString(checked);
    // An empty body is sent as empty data without being encrypted, which is the case for
    // DeeplinkService.
    std::optional<std::string> data = call.plainBody.empty() ? std::optional<std::string>("")
                                                              : AesEncryption::EncryptBodyString(call.plainBody);
    if (!checksum || !data) {
        engine::Debug::LogError(prefix + "encrypting the request failed; nothing is sent");
        return;
    }
    web::WebRequest request;
    request.url = call.url;
    request.method = web::Method::PostText;
    request.body = FormUrlEncode(EncryptedBodyModel{*data}.ToJson());
    request.allowPlainHttpLoopback = true; // the client allows it for loopback addresses only
    request.headers = {{"content-Type", "application/json"}, {"Accept", "application/json"},
                       {"api-version", "0.1"},               {"appIV", VantelAPIConstant::appIv},
                       {"timestamp", timestamp}};
    // The session call ends its headers with checksum, environment; the credit call with
    // environment, user token, checksum.
    if (call.checksumBeforeEnvironment) request.headers.emplace_back("checksome", *checksum);
    request.headers.emplace_back("environment", VantelAPIConstant::environment);
    for (const auto& header : call.extra) request.headers.push_back(header);
    if (!call.checksumBeforeEnvironment) request.headers.emplace_back("checksome", *checksum);
    engine::Ref<engine::Component> owner(runner);
    // A reference is empty both when no runner was given and when the runner has been destroyed.
    // This flag tells the two apart: without a runner the reply is always handled.
    const bool owned = runner != nullptr;
    const std::string url = call.url;
    // Everything is captured by value, since `call` no longer exists when the reply arrives.
    web::WebRequests::Get().Send(std::move(request), [owner, owned, prefix, url, onReply](const web::WebResult& r) {
        if (owned && !owner) return; // the caller is gone: the sequence ended with it
        if (!r.Succeeded()) {
            engine::Debug::LogError(prefix + url + " failed: " +
                                    (r.networkError ? "network error " + r.error : "HTTP " + std::to_string(r.status)));
            return;
        }
        onReply(r.body);
    });
}

// Unwraps the reply step by step: outer JSON, Base64 and AES, inner JSON, result code, page
// address. The first step that fails logs and stops, leaving the previously stored address in
// place.
void OnSessionReply(const std::string& reply) {
    const std::string prefix = kLog + std::string("RequestCall : ");
    auto body = EncryptedBodyModel::FromJson(reply);
    if (!body) {
        engine::Debug::LogError(prefix + "the reply is not an encrypted body");
        return;
    }
    auto plain = AesEncryption::DecryptResponseString(body->data);
    if (!plain) {
        engine::Debug::LogError(prefix + "the reply's data does not decrypt (Base64, key or padding)");
        return;
    }
    auto response = GeretateSessionTokenResponse::FromJson(*plain);
    if (!response) {
        engine::Debug::LogError(prefix + "the decrypted reply is not a session reply");
        return;
    }
    if (response->code != 200) {
        engine::Debug::LogWarning(prefix + "the partner answered " + std::to_string(response->code) + ": " +
                                  response->message);
        return;
    }
    // CheckAddress must return an empty text, and the address must have an origin because script
    // messages are later matched against it.
    if (!web::CheckAddress(response->loginUrl, true).empty() || !wv::Origin(response->loginUrl)) {
        engine::Debug::LogError(prefix + "the reply's login page address is not a web address that may be opened");
        return;
    }
    // Stored first, because WebViewStart takes no argument and reads the address back from the
    // preferences.
    platform::PlayerPrefs::SetString(VantelAPIHelper::kWebUrlKey, response->loginUrl);
    platform::PlayerPrefs::Save();
    VantelAPIHelper::WebViewStart();
}

void OnScriptMessage(const wv::ScriptMessage& message, const std::string& pageUrl) {
    // Only the login page that was opened may speak for the user.
    if (wv::Origin(pageUrl).value_or("") != View().origin || View().origin.empty()) {
        engine::Debug::LogWarning(kLog + std::string("a script message from another page was ignored"));
        return;
    }
    if (message.path == "login-auth") {
        auto token = message.args.find("user-token");
        // A login without a token changes nothing: the stored token stays and the page remains
        // open.
        if (token == message.args.end() || token->second.empty()) {
            engine::Debug::LogError(kLog + std::string("malformed login-auth message: no user-token; the token is kept"));
            return;
        }
        // A failed store is logged, yet the login carries on.
        if (!platform::ProtectedPrefs::SetString(VantelAPIHelper::kUserTokenKey, token->second))
            engine::Debug::LogError(kLog + std::string("the user token is kept for this run only"));
        // Closed here as well, since WebViewStart returns before its own close when no address is
        // stored. The reopened page gets the v=1 parameter, as a token now exists.
        CloseWebView();
        VantelAPIHelper::WebViewStart();
    } else if (message.path == "close") {
        CloseWebView();
        // Undoes the portrait orientation set by WebViewStart.
        engine::Screen::orientation() = engine::ScreenOrientation::LandscapeLeft;
    } else {
        engine::Debug::LogWarning(kLog + std::string("a script message of an unknown kind was ignored"));
    }
}

} // namespace

std::optional<std::string> AesEncryption::EncryptBodyString(const std::string& plainText) {
    auto cipher = NewCipher();
    if (!cipher) return std::nullopt;
    auto bytes = sec::AesCbcEncrypt(cipher->key, cipher->iv, plainText);
    if (!bytes) return std::nullopt;
    return sec::Base64Encode(*bytes);
}

std::optional<std::string> AesEncryption::DecryptResponseString(const std::string& cipherText) {
    auto cipher = NewCipher();
    auto bytes = sec::Base64Decode(cipherText);
    // None for unusable settings or bad Base64; AesCbcDecrypt's own result is passed on unchanged.
    if (!cipher || !bytes) return std::nullopt;
    return sec::AesCbcDecrypt(cipher->key, cipher->iv, *bytes);
}

std::string EncryptedBodyModel::ToJson() const { return nlohmann::json{{"data", data}}.dump(); }

std::optional<EncryptedBodyModel> EncryptedBodyModel::FromJson(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto it = json.find("data");
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return EncryptedBodyModel{it->get<std::string>()};
}

std::optional<GeretateSessionTokenResponse> GeretateSessionTokenResponse::FromJson(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto code = json.find("code");
    // The code is the one required field and must be a JSON integer: 200 passes, "200" and 200.0
    // do not.
    if (code == json.end() || !code->is_number_integer()) return std::nullopt;
    const auto value = code->get<long long>();
    // Checked before narrowing, so 2147483648 is refused instead of turning into another int.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    GeretateSessionTokenResponse r;
    r.code = static_cast<int>(value);
    // A text field that is missing or not a string keeps its default and does not fail the reply.
    auto text_of = [&](const char* name, std::string& out) {
        auto it = json.find(name);
        if (it != json.end() && it->is_string()) out = it->get<std::string>();
    };
    text_of("message", r.message);
    text_of("loginUrl", r.loginUrl);
    text_of("gcash", r.gcash);
    return r;
}

Events::Signal<std::string, std::string>& VantelAPIHelper::VantelScoreCredited() {
    static Events::Signal<std::string, std::string> signal;
    return signal;
}

bool VantelAPIHelper::IsServiceEnabled() {
    auto* facade = PlatformServices::Instance();
    // Without a facade the service is off, but without title data, or with a value that is no
    // boolean word, it is on.
    if (!facade) return false;
    auto title = facade->GetService<ITitleDataService>();
    return title ? title->GetBoolData(TitleDataKeys::VantelEnabled, true) : true;
}

void VantelAPIHelper::RequestCall(const std::string& plainBody, engine::Component* runner) {
    // Starts the whole login: a good reply leads through OnSessionReply to the open web view.
    Post({"RequestCall", VantelAPIConstant::geretate_session_token(), plainBody, true, {}}, runner, OnSessionReply);
}

void VantelAPIHelper::CreditScore(const std::string& plainBody, engine::Component* runner) {
    const std::string token = UserToken();
    if (token.empty()) return; // no partner user yet
    // Passed as an extra, the token travels both as a header and inside the checksum.
    Post({"CreditScore", VantelAPIConstant::credit_score(), plainBody, false, {{kUserTokenKey, token}}}, runner,
         [](const std::string& reply) {
             // Read directly as JSON, without the decryption that a session reply goes through.
             auto response = GeretateSessionTokenResponse::FromJson(reply);
             if (!response) {
                 engine::Debug::LogError(kLog + std::string("CreditScore : the reply is not a credit reply"));
                 return;
             }
             // Raised for every code, not just 200, so listeners must look at the second argument,
             // the code as text.
             VantelScoreCredited().Dispatch(response->message, std::to_string(response->code));
         });
}

void VantelAPIHelper::WebViewStart() {
    engine::Screen::orientation() = engine::ScreenOrientation::Portrait;
    std::string url = platform::PlayerPrefs::GetString(kWebUrlKey);
    auto origin = wv::Origin(url);
    if (!origin) {
        engine::Debug::LogError(kLog + std::string("WebViewStart : no login page address is stored"));
        return;
    }
    // "page" becomes "page?v=1" and "page?x=2" becomes "page?x=2&v=1". The origin was taken before
    // this and is not affected.
    if (!UserToken().empty()) url += url.find('?') == std::string::npos ? "?v=1" : "&v=1";
    // Must come before the state is filled, because it resets all of it, the origin included.
    CloseWebView();
    WebViewState& s = View();
    s.origin = *origin;
    s.object = engine::CreateGameObject("VantelWebView");
    engine::GameObject* spinner = engine::CreateGameObject("LoadingSpinner");
    // CloseWebView destroys only `s.object`, so the spinner has to hang beneath it.
    spinner->transform()->SetParent(s.object->transform(), false);
    spinner->AddComponent<engine::Text>()->text = kLoadingText;
    s.view = wv::WebView::Create();
    s.view->backButtonEnabled = false;
    s.view->frame = {0, 0, engine::Screen::width(), engine::Screen::height()};
    engine::Ref<engine::GameObject> spinnerRef(spinner);
    // The page may finish loading after the spinner was destroyed, hence the checked reference
    // instead of a raw pointer.
    s.view->OnPageFinished = [spinnerRef](int, const std::string&) {
        if (spinnerRef) spinnerRef->SetActive(false);
    };
    s.view->OnMessageReceived = OnScriptMessage;
    // Logs the length alone, so the message's content stays out of the log.
    s.view->OnMalformedMessage = [](const std::string& raw, const std::string&) {
        engine::Debug::LogError(kLog + std::string("a script message that is not well formed was ignored (") +
                                std::to_string(raw.size()) + " characters)");
    };
    s.view->OnShouldClose = [] {
        // Lets go of the view only; the object and the origin remain until the next CloseWebView,
        // which copes with a missing view.
        View().view.reset();
        return true;
    };
    // Loaded after the handlers are set, so that no early event goes unheard.
    s.view->Load(url);
    s.view->Show(true, 0.4f);
}

void VantelAPIHelper::ShowAndroidToastMessage(const std::string& message) {
    engine::Debug::Log("Toast: " + message);
}

engine::GameObject* VantelAPIHelper::WebViewObject() { return View().object.get(); }

void VantelAPIHelper::Reset() {
    // Listeners must connect again after a reset, since the signal itself lives on as a static.
    CloseWebView();
    VantelScoreCredited().DisconnectAllListeners();
}

DeeplinkService::DeeplinkService(std::string url, engine::Component* component)
    : url_(std::move(url)), component_(component) {}

void DeeplinkService::Execute() {
    // The click is recorded only when the facade and its analytics exist; the session request goes
    // out either way.
    if (auto* facade = PlatformServices::Instance())
        if (auto analytics = facade->Analytics()) analytics->LogVantelClickedBIEvent("settings");
    // The component acts as runner: if it is destroyed while the request is under way, the reply
    // is dropped and no page opens.
    VantelAPIHelper::RequestCall("", component_.get());
}

} // namespace Velqo::Framework::PlatformServices
