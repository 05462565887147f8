// The partner credit service against peers of ours on loopback: each call's headers in its
// own order, the checksum, the session's encrypted bodies, the credit reply as plain JSON,
// the web view opened on the login page and the token its page hands over, kept in the
// protected store.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/protected/ProtectedPrefs.h"
#include "platform/security/Cipher.h"
#include "platform/webview/WebView.h"
#include "services/VantelAPIHelper.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;
namespace sec = platform::security;
using namespace Velqo::Framework::PlatformServices;
using testsupport::RawHttpPeer;

namespace {

// A component to run the requests on.
class Runner : public engine::Component {};

// Undoes form encoding in one pass: a plus becomes a space and %XX becomes the byte with that hex
// value, so "%7B%22" gives an opening brace and a quote. A percent sign with fewer than two
// characters after it is copied as it stands. The two characters must be hex digits, because
// std::stoi throws when it finds no number.
std::string FormDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out += ' ';
        else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's own increment then passes the percent sign's
            // place.
            i += 2;
        } else out += s[i];
    }
    return out;
}

// Gives each test a fresh engine, an empty protected store in its own directory, and a random key
// and IV. The service is set up through the static fields of VantelAPIConstant, which outlive a
// test. The fixture keeps the raw key and IV so that it can read and write the encrypted parts
// independently of the helper under test.
class PartnerCreditTest : public ::testing::Test {
protected:
    // Leaves VantelAPIConstant::host alone, so each test that sends a request must point it at its
    // own peer first.
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        engine::ResetApplicationSettings();
        platform::PlayerPrefs::DeleteAll();
        platform::webview::WebView::Reset();
        // The random suffix keeps runs on one machine from sharing a store.
        dir = fs::temp_directory_path() / ("partner-test-" + std::to_string(std::random_device{}()));
        // A fatal failure here makes gtest skip the test body, so no test runs without its store.
        ASSERT_TRUE(platform::ProtectedPrefs::Open(dir));
        // 32 bytes select AES-256 and 16 bytes are one AES block, the length a CBC IV must have.
        // The settings get the same bytes as Base64 text.
        key = sec::RandomBytes(32);
        iv = sec::RandomBytes(16);
        VantelAPIConstant::appKey = sec::Base64Encode(key);
        VantelAPIConstant::appIv = sec::Base64Encode(iv);
        VantelAPIConstant::environment = "live";
        runner = engine::CreateGameObject("Runner")->AddComponent<Runner>();
    }
    // Runs while the fixture's members still exist, so the engine is reset before httpPeer is
    // destroyed. The store is closed before its directory is removed.
    void TearDown() override {
        engine::Engine::Reset();
        platform::ProtectedPrefs::Close();
        platform::PlayerPrefs::DeleteAll();
        VantelAPIConstant::host.clear();
        fs::remove_all(dir);
    }
    // Returns a marker text instead of failing, so that a bad value shows up in the caller's
    // EXPECT_EQ beside the text it wanted.
    std::string Decrypt(const std::string& b64) const {
        auto bytes = sec::Base64Decode(b64);
        if (!bytes) return "<not base64>";
        return sec::AesCbcDecrypt(key, iv, *bytes).value_or("<does not decrypt>");
    }
    // Makes the Base64 text a peer puts under "data". The result of AesCbcEncrypt is dereferenced
    // unchecked, which relies on the key and IV lengths chosen in SetUp.
    std::string Encrypt(const std::string& plain) const { return sec::Base64Encode(*sec::AesCbcEncrypt(key, iv, plain)); }
    static std::string Header(const RawHttpPeer::Exchange& e, const std::string& name) {
        const int i = RawHttpPeer::IndexOf(e, name);
        return i < 0 ? "<none>" : e.headers[static_cast<size_t>(i)].second;
    }
    // The named headers come in this relative order, once each.
    static void ExpectOrder(const RawHttpPeer::Exchange& e, const std::vector<std::string>& names) {
        // Starts below the first index, so a header at position 0 passes. A header that was not
        // sent has a negative index, which cannot be greater than last, so it fails here too.
        int last = -1;
        for (const std::string& n : names) {
            const int i = RawHttpPeer::IndexOf(e, n);
            EXPECT_GT(i, last) << n << " out of order";
            last = i;
            int count = 0;
            // Names are compared without regard to case, as HTTP does, so a second copy spelled in
            // another case still counts as a duplicate.
            for (const auto& h : e.headers) count += strcasecmp(h.first.c_str(), n.c_str()) == 0;
            EXPECT_EQ(count, 1) << n;
        }
    }
    // The checksum is an encrypted list of names and values joined by bars, for example
    // "appIV|<iv>|environment|live|timestamp|1700000000". Calls that sign more pass the rest as
    // tail, with its leading bar. The timestamp is taken from the request itself, so the two must
    // agree.
    void ExpectChecksum(const RawHttpPeer::Exchange& e, const std::string& tail) const {
        const std::string ts = Header(e, "timestamp");
        const long long now = std::time(nullptr);
        // Allows five seconds between building the request and this check. Both sides count whole
        // seconds since the epoch, so a timestamp in milliseconds would fail.
        EXPECT_NEAR(std::stoll(ts), now, 5);
        EXPECT_EQ(Decrypt(Header(e, "checksome")),
                  "appIV|" + VantelAPIConstant::appIv + "|environment|live|timestamp|" + ts + tail);
    }
    // Looks through the messages captured since the last ClearCapture, so it must run before the
    // capture is cleared again.
    static void ExpectNoSecretsLogged(const std::vector<std::string>& secrets) {
        for (const auto& entry : engine::Debug::Captured())
            for (const auto& secret : secrets) EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }

    fs::path dir;
    sec::Bytes key, iv;
    // Set anew in SetUp. Once a test destroys its game object the pointer dangles and must not be
    // used for another call.
    engine::Component* runner = nullptr;
    // Outlives the engine's reset in TearDown, which closes the client's kept connection.
    testsupport::LoopbackServer httpPeer;
};

// Only the request matters here: the 500 reply ends the call before any body has to be decrypted.
TEST_F(PartnerCreditTest, TheSessionCallSendsItsHeadersInItsOrderWithTheChecksum) {
    RawHttpPeer peer;
    peer.Reply(500, "down");
    VantelAPIConstant::host = peer.Url("");
    VantelAPIHelper::RequestCall("", runner);
    // The error is logged after the reply has come back, so by then the peer has the whole
    // request.
    ASSERT_TRUE(testsupport::StepUntil([&] { return engine::Debug::CapturedContains("HTTP 500"); }));
    const auto got = peer.Received();
    ASSERT_EQ(got.size(), 1u);
    const auto& e = got[0];
    EXPECT_EQ(e.requestLine, "POST /generate_session_token HTTP/1.1");
    ExpectOrder(e, {"content-Type", "Accept", "api-version", "appIV", "timestamp", "checksome", "environment"});
    EXPECT_EQ(Header(e, "content-Type"), "application/json");
    EXPECT_EQ(Header(e, "Accept"), "application/json");
    EXPECT_EQ(Header(e, "api-version"), "0.1");
    EXPECT_EQ(Header(e, "appIV"), VantelAPIConstant::appIv);
    EXPECT_EQ(Header(e, "environment"), "live");
    // The session call comes before there is a user, so it carries no token, and the checksum
    // below has no tail.
    EXPECT_EQ(Header(e, "userAccessToken"), "<none>");
    ExpectChecksum(e, "");
    // {"data":""}, form-URL-encoded.
    EXPECT_EQ(e.body, "%7B%22data%22%3A%22%22%7D");
    // A failed session call must not bring up a web view.
    EXPECT_FALSE(platform::webview::WebView::Open().size());
}

// Makes the same call twice, without and then with a stored token, to show that the token in the
// protected store is what lets a credit request out.
TEST_F(PartnerCreditTest, TheCreditCallPutsTheTokenBeforeTheChecksumAndReadsAPlainReply) {
    RawHttpPeer peer;
    peer.Reply(200, R"({"code":200,"message":"Score credited"})");
    VantelAPIConstant::host = peer.Url("");
    // Pairs are kept as message, then code, the order in which the signal passes them. The reply's
    // numeric 200 arrives as the text "200".
    std::vector<std::pair<std::string, std::string>> credited;
    VantelAPIHelper::VantelScoreCredited().Connect(
        [&](std::string message, std::string code) { credited.emplace_back(message, code); });
    // No user yet: nothing goes out and nothing is raised.
    VantelAPIHelper::CreditScore(R"({"eventId":"1"})", runner);
    // Gives an unwanted request time to reach the peer; checking at once would pass even if one
    // were on its way.
    engine::Engine::Get().Run(0.2f);
    EXPECT_TRUE(peer.Received().empty());
    ASSERT_TRUE(platform::ProtectedPrefs::SetString("userAccessToken", "tok-77 x"));
    VantelAPIHelper::CreditScore(R"({"eventId":"1"})", runner);
    ASSERT_TRUE(testsupport::StepUntil([&] { return !credited.empty(); }));
    EXPECT_EQ(credited, (std::vector<std::pair<std::string, std::string>>{{"Score credited", "200"}}));
    const auto e = peer.Received().at(0);
    EXPECT_EQ(e.requestLine, "POST /creditscore HTTP/1.1");
    // Unlike the session call, the checksum goes last here, after environment and the token.
    ExpectOrder(e, {"content-Type", "Accept", "api-version", "appIV", "timestamp", "environment", "userAccessToken",
                    "checksome"});
    EXPECT_EQ(Header(e, "userAccessToken"), "tok-77 x");
    // The signed text keeps its own order, environment before timestamp, although the headers go
    // the other way round. The token is appended at the end, with its space unescaped.
    ExpectChecksum(e, "|userAccessToken|tok-77 x");
    // The body is unwrapped in the reverse of how it was built: form decoding, then JSON, then
    // decryption of "data". The reply, by contrast, was plain JSON.
    auto body = nlohmann::json::parse(FormDecode(e.body));
    EXPECT_EQ(Decrypt(body["data"]), R"({"eventId":"1"})");
    ExpectNoSecretsLogged({"tok-77 x"});
}

// Follows the whole login: session call, encrypted reply, login page, messages from the page,
// stored token, reopened page and closing. The steps build on each other, so their order matters.
TEST_F(PartnerCreditTest, TheSessionReplyOpensTheLoginPageWhoseMessageStoresTheToken) {
    const std::string loginUrl = "https://login.partner.test/session?sid=s-41";
    testsupport::LoopbackServer& peer = httpPeer;
    // The handler runs on the server's thread, so the strings it fills are guarded here and read
    // under the same lock below.
    std::mutex m;
    std::string checked, sentData;
    peer.server.Post("/generate_session_token", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        const std::string ts = req.get_header_value("timestamp");
        // Rebuilds the signed text from the headers that arrived. The verdict is only noted here
        // and asserted later on the test's own thread.
        checked = Decrypt(req.get_header_value("checksome")) ==
                          "appIV|" + req.get_header_value("appIV") + "|environment|" +
                              req.get_header_value("environment") + "|timestamp|" + ts
                      ? "ok"
                      : "bad checksum";
        sentData = nlohmann::json::parse(FormDecode(req.body))["data"];
        nlohmann::json reply{{"code", 200}, {"message", "ok"}, {"loginUrl", loginUrl}, {"gcash", "x"}};
        // The reply is encrypted as a whole and then wrapped in an outer JSON object, the same
        // shape as the request's body.
        res.set_content(nlohmann::json{{"data", Encrypt(reply.dump())}}.dump(), "application/json");
    });
    peer.Start();
    VantelAPIConstant::host = "http://127.0.0.1:" + std::to_string(peer.Port());
    VantelAPIHelper::RequestCall(R"({"hello":"partner"})", runner);
    ASSERT_TRUE(testsupport::StepUntil([] { return !platform::webview::WebView::Open().empty(); }));
    {
        // The lock is held only for this block, so it is free again before the engine is stepped
        // further.
        std::lock_guard lock(m);
        EXPECT_EQ(checked, "ok");
        EXPECT_EQ(Decrypt(sentData), R"({"hello":"partner"})");
    }
    // The login address is also kept in the plain preferences, where
    // BadSettingsAndBadRepliesAreLoggedAndOpenNothing checks that a refused reply leaves nothing.
    EXPECT_EQ(platform::PlayerPrefs::GetString("VantelWebUrl"), loginUrl);
    auto view = platform::webview::WebView::Open().back();
    EXPECT_EQ(view->url(), loginUrl);
    EXPECT_FALSE(view->backButtonEnabled);
    EXPECT_TRUE(view->visible());
    EXPECT_FLOAT_EQ(view->showDuration(), 0.4f);
    EXPECT_EQ(view->frame.width, engine::Screen::width());
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    ASSERT_NE(VantelAPIHelper::WebViewObject(), nullptr);
    auto* spinner = VantelAPIHelper::WebViewObject()->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->text, "PLEASE WAIT...");
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_FALSE(spinner->gameObject()->activeSelf()) << "the spinner goes once the page finished";

    // Messages that must not change the token: another page, no token, not a message.
    view->PostFromPage("uniwebview://login-auth?user-token=evil", "https://evil.test/x");
    view->PostFromPage("uniwebview://login-auth?other=1");
    // "zz" is not a pair of hex digits, so the message is refused whole rather than stored with
    // the raw text.
    view->PostFromPage("uniwebview://login-auth?user-token=%zz");
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_FALSE(platform::ProtectedPrefs::HasKey("userAccessToken"));
    EXPECT_TRUE(engine::Debug::CapturedContains("another page"));
    EXPECT_TRUE(engine::Debug::CapturedContains("no user-token"));
    EXPECT_TRUE(engine::Debug::CapturedContains("not well formed"));

    // The token is stored decoded: %2B is an escaped plus, so "tok%2B9" becomes "tok+9", with the
    // plus not turned into a space.
    view->PostFromPage("uniwebview://login-auth?user-token=tok%2B9");
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_EQ(platform::ProtectedPrefs::GetString("userAccessToken"), "tok+9");
    EXPECT_TRUE(view->closed());
    // Exactly one view may be open: the first has closed and a second shows the login address with
    // "&v=1" added. loginUrl already has a query, hence the ampersand.
    auto reopened = platform::webview::WebView::Open();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0]->url(), loginUrl + "&v=1");
    // Closing from the page must also turn the screen back from the portrait used for the login.
    reopened[0]->PostFromPage("uniwebview://close");
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_TRUE(platform::webview::WebView::Open().empty());
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    // Both the decoded and the escaped form of the token are looked for, as a log line could carry
    // either.
    ExpectNoSecretsLogged({"tok+9", "tok%2B9", loginUrl, "s-41"});
}

// Three groups in turn: settings that stop a call before it is sent, replies that are refused with
// a telling log line, and a good reply that finds its runner gone.
TEST_F(PartnerCreditTest, BadSettingsAndBadRepliesAreLoggedAndOpenNothing) {
    RawHttpPeer peer;
    VantelAPIConstant::host = peer.Url("");
    const std::string good = VantelAPIConstant::appKey;
    // A key or IV of the wrong length sends nothing.
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {sec::Base64Encode(sec::RandomBytes(16)), VantelAPIConstant::appIv},
             {good, sec::Base64Encode(sec::RandomBytes(8))},
             {"not base64!", VantelAPIConstant::appIv}}) {
        // The loop overwrites the shared settings, so the good IV is saved here and both values
        // are put back before the next row.
        const std::string savedIv = VantelAPIConstant::appIv;
        VantelAPIConstant::appKey = k;
        VantelAPIConstant::appIv = v;
        // The three rows expect the same message, so an earlier row's error must not answer for a
        // later one.
        engine::Debug::ClearCapture();
        VantelAPIHelper::RequestCall("", runner);
        EXPECT_TRUE(engine::Debug::CapturedContains("not of the right length", engine::LogType::Error));
        VantelAPIConstant::appKey = good;
        VantelAPIConstant::appIv = savedIv;
    }
    // One wait after the loop covers all three rows: none of them may have reached the peer.
    engine::Engine::Get().Run(0.2f);
    EXPECT_TRUE(peer.Received().empty());

    const std::string loginUrl = "https://login.partner.test/s?sid=secret-sid";
    // Builds the plain text of a session reply with a login address that is itself fine, so in the
    // row that uses 401 the code alone is the reason for refusal.
    auto session = [&](int code) {
        return nlohmann::json{{"code", code}, {"message", "Try later"}, {"loginUrl", loginUrl}}.dump();
    };
    // Encrypts with the right IV but a key made for this one call, so the body has the proper
    // shape yet the service's key does not fit it.
    auto otherKey = [&](const std::string& plain) {
        return sec::Base64Encode(*sec::AesCbcEncrypt(sec::RandomBytes(32), iv, plain));
    };
    // One bad reply and the part of the log message that shows at which stage it was turned down.
    // The rows go from the outer body inwards to the decrypted content, then to the HTTP status.
    struct Case {
        const char* what;
        int status;
        std::string reply;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"not JSON", 200, "<html>", "not an encrypted body"},
        {"no data", 200, R"({"value":"x"})", "not an encrypted body"},
        {"bad Base64", 200, R"({"data":"@@@"})", "does not decrypt"},
        {"wrong key: bad padding", 200, nlohmann::json{{"data", otherKey(session(200))}}.dump(), "does not decrypt"},
        {"decrypts to no JSON", 200, nlohmann::json{{"data", Encrypt("plain words")}}.dump(), "not a session reply"},
        {"another code", 200, nlohmann::json{{"data", Encrypt(session(401))}}.dump(), "answered 401: Try later"},
        {"login page not https", 200,
         nlohmann::json{{"data", Encrypt(R"x({"code":200,"loginUrl":"javascript:alert(1)"})x")}}.dump(),
         "not a web address that may be opened"},
        {"HTTP error", 503, "", "HTTP 503"},
    };
    for (const Case& c : cases) {
        peer.Reply(c.status, c.reply);
        // Neighbouring rows share a message: "bad Base64" and the wrong key both wait for "does
        // not decrypt". Without this the second would be satisfied by the first one's line.
        engine::Debug::ClearCapture();
        VantelAPIHelper::RequestCall("", runner);
        EXPECT_TRUE(testsupport::StepUntil([&] { return engine::Debug::CapturedContains(c.logged); })) << c.what;
        EXPECT_TRUE(platform::webview::WebView::Open().empty()) << c.what;
        // A refused address must not be kept for later either.
        EXPECT_EQ(platform::PlayerPrefs::GetString("VantelWebUrl"), "") << c.what;
        ExpectNoSecretsLogged({"secret-sid"});
    }
    // A runner gone before the reply ends the sequence with it.
    peer.Reply(200, nlohmann::json{{"data", Encrypt(session(200))}}.dump());
    VantelAPIHelper::RequestCall("", runner);
    // No engine step lies between the call and this, so the reply cannot have been handled while
    // the runner was alive.
    engine::Destroy(runner->gameObject());
    const size_t before = peer.Received().size();
    // The result is left unchecked on purpose: the request may already be counted in before, or
    // may never go out, and either is acceptable. Only the absence of a web view counts.
    testsupport::StepUntil([&] { return peer.Received().size() > before; });
    engine::Engine::Get().Run(0.2f);
    EXPECT_TRUE(platform::webview::WebView::Open().empty());
}

TEST_F(PartnerCreditTest, TheCipherRoundTripsAndTheSwitchNeedsAFacade) {
    // Covers an empty body, plain ASCII JSON, and UTF-8 with characters of two and three bytes, so
    // lengths must be counted in bytes.
    for (const std::string plain : {"", "{\"eventId\":\"1\"}", "h\xc3\xa9 \xe2\x82\xac"}) {
        auto c = AesEncryption::EncryptBodyString(plain);
        ASSERT_TRUE(c);
        EXPECT_EQ(AesEncryption::DecryptResponseString(*c), plain);
    }
    EXPECT_FALSE(AesEncryption::DecryptResponseString("not base64"));
    // This fixture creates no PlatformServices object, so the switch has nothing to ask and must
    // read as off instead of failing.
    EXPECT_FALSE(VantelAPIHelper::IsServiceEnabled()) << "no facade";
}

} // namespace
