#pragma once
// The partner credit service, Vantel: a session request whose reply opens the partner's
// login page in an in-app web view, the page's script messages that hand over the user's
// token, and the credit event sent for that user. Bodies travel AES-256-CBC encrypted
// (the credit reply is plain JSON) and every request carries an encrypted checksum header.
// The host, key and IV are provisioned settings; nothing is sent without them.
#include <optional>
#include <string>

#include "engine/Object.h"
#include "framework/events/Signal.h"

namespace engine {
class Component;
class GameObject;
}

namespace Velqo::Framework::PlatformServices {

struct VantelAPIConstant {
    // Base64 of 32 bytes (AES-256) and of 16 bytes; provisioned per environment.
    static inline std::string appKey;
    static inline std::string appIv;
    static inline std::string environment = "live";
    // The partner's address without a trailing "/", e.g. "https://partner.example.com".
    static inline std::string host;
    static std::string geretate_session_token() { return host + "/generate_session_token"; }
    static std::string credit_score() { return host + "/creditscore"; }
};

// A new cipher for every call, from the Base64 settings; none when the key is not 32 bytes
// or the IV not 16, or the input is not what it should be (Base64, padding, UTF-8 is not checked).
struct AesEncryption {
    static std::optional<std::string> EncryptBodyString(const std::string& plainText);
    static std::optional<std::string> DecryptResponseString(const std::string& cipherText);
};

struct EncryptedBodyModel {
    std::string data;
    std::string ToJson() const;
    // None for text that is not a JSON object with a text "data".
    static std::optional<EncryptedBodyModel> FromJson(const std::string& text);
};

struct GeretateSessionTokenResponse {
    int code = 0;
    std::string message;
    std::string loginUrl;
    std::string gcash;
    // None for text that is not a JSON object with an integer "code"; the texts are optional.
    static std::optional<GeretateSessionTokenResponse> FromJson(const std::string& text);
};

class VantelAPIHelper {
public:
    // Preference keys; the token lives in the protected store.
    static constexpr const char* kWebUrlKey = "VantelWebUrl";
    static constexpr const char* kUserTokenKey = "userAccessToken";
    static constexpr const char* kLoadingText = "PLEASE WAIT...";

    // (message, code as decimal text) of each credit reply.
    static Events::Signal<std::string, std::string>& VantelScoreCredited();

    // False without a live facade; else the title data's "vantel_enabled" (true when unknown).
    static bool IsServiceEnabled();

    // The session request; its reply is dropped when `runner` is gone by then.
    static void RequestCall(const std::string& plainBody, engine::Component* runner);
    // The credit request, sent only while a user token is stored.
    static void CreditScore(const std::string& plainBody, engine::Component* runner);
    // Opens the partner web view on the stored login page.
    static void WebViewStart();
    static void ShowAndroidToastMessage(const std::string& message);

    // The open web view's scene object; none when no view is open.
    static engine::GameObject* WebViewObject();
    // Drops the web view and the event's listeners (the engine's reset calls it).
    static void Reset();
};

// The small object the arsenal's deep-link tiles hold.
class DeeplinkService {
public:
    DeeplinkService(std::string url, engine::Component* component);
    void Execute();
    const std::string& DeeplinkUrl() const { return url_; }

private:
    std::string url_;
    engine::Ref<engine::Component> component_;
};

} // namespace Velqo::Framework::PlatformServices
