// Web requests against a server of ours on loopback: answers on a later frame, form and
// text bodies, header order and the library's defaults replaced, refused addresses,
// time-outs, cancelling and an engine reset with a request in flight.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Engine.h"
#include "platform/web/WebRequests.h"
#include "support/LoopbackServer.h"

using platform::web::Method;
using platform::web::WebRequest;
using platform::web::WebRequests;
using platform::web::WebResult;

namespace {

class WebRequestsTest : public ::testing::Test {
protected:
    // The routes are registered before the server starts, so no request can meet a half-built
    // table. httplib runs the handlers on its own threads, not on the one that steps the engine.
    void SetUp() override {
        engine::Engine::Reset();
        peer.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hi there", "text/plain");
        });
        peer.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server fault", "text/plain");
        });
        peer.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Six times the 100 ms limit used by the time-out test, and long enough for a request
            // to be cancelled or reset while it is still waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            res.set_content("late", "text/plain");
        });
        peer.server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Stored before the reply is filled in, so a test should read it after Fetch has
            // returned.
            seen = req;
            res.set_content(req.body, "text/plain");
        });
        peer.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the limit, the smallest body that has to be refused.
            res.set_content(std::string(WebRequests::kMaxReplyBytes + 1, 'x'), "text/plain");
        });
        peer.Start();
    }
    // Resets the engine while the server and the fixture's fields still exist; they are destroyed
    // after TearDown.
    void TearDown() override { engine::Engine::Reset(); }

    // The test server speaks plain http, which is refused even on loopback unless the request
    // allows it.
    WebRequest Local(const std::string& path, Method method = Method::Get) {
        WebRequest r;
        r.url = peer.Url(path);
        r.method = method;
        r.allowPlainHttpLoopback = true;
        return r;
    }
    // Sends and pumps frames until the answer arrives.
    WebResult Fetch(WebRequest request) {
        // An optional tells "no answer yet" apart from an answer whose fields are all defaults.
        std::optional<WebResult> got;
        WebRequests::Get().Send(std::move(request), [&](const WebResult& r) { got = r; });
        EXPECT_TRUE(testsupport::StepUntil([&] { return got.has_value(); }));
        // If no answer came, the expectation above has already failed the test, and a default
        // result lets the caller go on without an exception.
        return got.value_or(WebResult{});
    }

    testsupport::LoopbackServer peer;
    httplib::Request seen;
};

TEST_F(WebRequestsTest, AnswersArriveOnALaterFrameWithStatusAndBody) {
    // This request is still in flight when the Fetch below steps the engine, so its callback may
    // run then. The flag lives until the end of the test for that reason.
    bool called = false;
    WebRequests::Get().Send(Local("/hello"), [&](const WebResult&) { called = true; });
    EXPECT_FALSE(called) << "delivered inside Send";

    WebResult ok = Fetch(Local("/hello"));
    EXPECT_TRUE(ok.Succeeded());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hi there");

    // A 500 shows how the two flags differ: networkError is false because the server did answer,
    // yet Succeeded is also false. Callers that test networkError alone would take this for a good
    // reply.
    WebResult fault = Fetch(Local("/broken"));
    EXPECT_FALSE(fault.networkError) << "an HTTP error status is an answer";
    EXPECT_EQ(fault.status, 500);
    EXPECT_EQ(fault.body, "server fault");
    EXPECT_FALSE(fault.Succeeded());
}

TEST_F(WebRequestsTest, FormFieldsGoInOrderAndEncoded) {
    WebRequest r = Local("/echo", Method::PostForm);
    // The names are out of alphabetical order, so a sorted container in the sender would show. The
    // values hold characters that would break the form unescaped: & would start a new field, and a
    // bare + would be read back as a space.
    r.form = {{"zeta", "1"}, {"alpha", "a b&c=d"}, {"mail", "x+y@example.com"}, {"empty", ""}};
    WebResult res = Fetch(r);
    ASSERT_TRUE(res.Succeeded()) << res.error;
    EXPECT_EQ(res.body, "zeta=1&alpha=a%20b%26c%3Dd&mail=x%2By%40example.com&empty=");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    // The server's own decoding gives back the original text, which confirms the escaping from the
    // receiving side.
    EXPECT_EQ(seen.get_param_value("alpha"), "a b&c=d");
    EXPECT_EQ(seen.get_param_value("mail"), "x+y@example.com");
}

TEST_F(WebRequestsTest, TextPostSendsItsHeadersInOrderInsteadOfTheDefaults) {
    // A raw peer is used because httplib keeps headers in a map, which loses the order they had on
    // the wire.
    testsupport::RawHttpPeer raw;
    raw.Reply(200, "fine");
    WebRequest r = Local("/echo", Method::PostText);
    r.url = raw.Url("/echo");
    r.body = R"({"k":1})";
    r.headers = {{"X-Second", "2"}, {"Content-Type", "application/json"}, {"X-First", "1"},
                 {"Accept", "application/json"}, {"X-Empty", ""}};
    WebResult res = Fetch(r);
    ASSERT_TRUE(res.Succeeded()) << res.error;
    EXPECT_EQ(res.body, "fine");

    // A text POST with no headers of its own: no library Accept, a plain-text body.
    WebRequest bare = r;
    // The copy still points at the raw peer, so both requests end up in the same recording, this
    // one as the second.
    bare.headers.clear();
    bare.body = "plain";
    ASSERT_TRUE(Fetch(bare).Succeeded());

    const auto got = raw.Received();
    ASSERT_EQ(got.size(), 2u);
    const auto& ex = got[0];
    EXPECT_EQ(ex.requestLine, "POST /echo HTTP/1.1");
    EXPECT_EQ(ex.body, R"({"k":1})");
    using P = testsupport::RawHttpPeer;
    const std::vector<std::string> order = {"X-Second", "Content-Type", "X-First", "Accept", "X-Empty"};
    // Comparing neighbours is enough to fix the whole order. Writing i + 1 < size() avoids the
    // wrap-around that size() - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        EXPECT_LT(P::IndexOf(ex, order[i]), P::IndexOf(ex, order[i + 1])) << order[i];
    // IndexOf gives -1 for a missing header, and -1 would pass as the smaller side of the first
    // pair. This line rules that out for X-Second, and the chain above then covers the other four.
    EXPECT_GE(P::IndexOf(ex, "X-Second"), 0);
    for (const auto& [name, value] : ex.headers) {
        if (name == "Content-Type") { EXPECT_EQ(value, "application/json"); }
        if (name == "Accept") { EXPECT_EQ(value, "application/json"); }
        if (name == "X-Empty") { EXPECT_EQ(value, ""); }
    }
    int contentTypes = 0;
    // The comparison adds 0 or 1. A total of 1 shows that the caller's Content-Type replaced the
    // default instead of being sent next to it.
    for (const auto& h : ex.headers) contentTypes += h.first == "Content-Type";
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(P::IndexOf(ex, "Expect"), -1);

    EXPECT_EQ(P::IndexOf(got[1], "Accept"), -1);
    // Has to hold before the next line uses the index as a subscript.
    ASSERT_GE(P::IndexOf(got[1], "Content-Type"), 0);
    EXPECT_EQ(got[1].headers[P::IndexOf(got[1], "Content-Type")].second, "text/plain");
    EXPECT_EQ(got[1].body, "plain");
}

TEST_F(WebRequestsTest, RefusedAddressesFailAsNetworkErrorsWithoutSending) {
    struct Case {
        std::string url;
        bool allowLoopback;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", true, "malformed address"},
        {"not a url", true, "malformed address"},
        {"example.com/path", true, "malformed address"},
        {"http://example.com/x", true, "plain http is allowed only to a loopback address"},
        {"http://10.0.0.1/x", true, "plain http is allowed only to a loopback address"},
        {peer.Url("/hello"), false, "plain http is allowed only to a loopback address"},
        {"ftp://127.0.0.1/x", true, "unsupported scheme"},
        {"file:///etc/passwd", true, "malformed address"},
    };
    for (const auto& c : cases) {
        WebRequest r;
        r.url = c.url;
        r.allowPlainHttpLoopback = c.allowLoopback;
        // A refusal travels the same way as a reply, through the callback on a later frame, so
        // callers need no second error path.
        WebResult res = Fetch(r);
        EXPECT_TRUE(res.networkError) << c.url;
        EXPECT_EQ(res.error, c.error) << c.url;
    }
    EXPECT_EQ(platform::web::CheckAddress("https://example.com/a?b=c", false), "");
    EXPECT_EQ(platform::web::CheckAddress("http://localhost:8080/", true), "");
    EXPECT_EQ(platform::web::CheckAddress("http://[::1]:8080/", true), "");
}

TEST_F(WebRequestsTest, TimeOutsOversizedRepliesAndClosedPortsAreNetworkErrors) {
    WebRequest slow = Local("/slow");
    // 100 ms against a handler that sleeps 600 ms, so the limit runs out well before the reply.
    slow.timeoutMs = 100;
    WebResult late = Fetch(slow);
    EXPECT_TRUE(late.networkError);
    EXPECT_FALSE(late.error.empty());

    WebResult big = Fetch(Local("/big"));
    EXPECT_TRUE(big.networkError);
    EXPECT_EQ(big.error, "reply too large");
    // An oversized reply is dropped as a whole; the caller does not get a shortened body.
    EXPECT_TRUE(big.body.empty());

    // TLS to a plain server, then a port nobody listens on.
    WebRequest tls;
    // The server does not speak TLS, so the handshake fails. The loopback flag is not needed here,
    // since it concerns plain http.
    tls.url = "https://127.0.0.1:" + std::to_string(peer.Port()) + "/hello";
    EXPECT_TRUE(Fetch(tls).networkError);
    WebRequest closed = Local("/hello");
    closed.url = "http://127.0.0.1:1/hello";
    EXPECT_TRUE(Fetch(closed).networkError);
}

TEST_F(WebRequestsTest, CancelledAndResetRequestsNeverCallBack) {
    bool cancelledCalled = false;
    auto& web = WebRequests::Get();
    const auto id = web.Send(Local("/slow"), [&](const WebResult&) { cancelledCalled = true; });
    web.Cancel(id);
    WebRequest refused;
    refused.url = "bad";
    // A refused request gets an id as well, and its answer waits for a later frame, so it can
    // still be cancelled before it is delivered.
    const auto refusedId = web.Send(refused, [&](const WebResult&) { cancelledCalled = true; });
    web.Cancel(refusedId);
    // Cancelling lowers the count within the call, with no frame in between.
    EXPECT_EQ(web.InFlight(), 0u);

    // One answer cancels the other in the same delivery batch.
    bool secondCalled = false;
    // Declared before the first Send because that callback reads it. No frame runs between the two
    // calls, so the id is filled in by the time the callback uses it.
    platform::web::RequestId second = 0;
    WebRequest a;
    a.url = "bad";
    // Both requests are refused, so both answers are ready for the same delivery. The first
    // callback cancels the second, which means delivery has to check for cancellation before each
    // callback and not once for the batch.
    web.Send(a, [&](const WebResult&) { web.Cancel(second); });
    second = web.Send(a, [&](const WebResult&) { secondCalled = true; });
    ASSERT_TRUE(testsupport::StepUntil([&] { return web.InFlight() == 0; }));
    EXPECT_FALSE(secondCalled);

    bool resetCalled = false;
    web.Send(Local("/slow"), [&](const WebResult&) { resetCalled = true; });
    engine::Engine::Reset();
    for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(1.f / 60.f);
    // Checked at the very end, so it covers all the frames stepped since the two cancelled
    // requests were sent.
    EXPECT_FALSE(cancelledCalled);
    EXPECT_FALSE(resetCalled);
}

TEST(UrlEncode, KeepsOnlyTheUnreservedSet) {
    EXPECT_EQ(platform::web::UrlEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(platform::web::UrlEncode("a b/?#&=+%"), "a%20b%2F%3F%23%26%3D%2B%25");
    // Two bytes above 0x7F, the UTF-8 form of one accented letter. Each byte is escaped on its own
    // with upper-case hex digits, so a signed char must not leak its sign into the output.
    EXPECT_EQ(platform::web::UrlEncode("\xC3\xA9"), "%C3%A9");
}

} // namespace
