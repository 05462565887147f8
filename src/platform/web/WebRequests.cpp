/*
 * Turns HTTP requests into libcurl transfers that progress a step at a time inside OnFrameStart.
 * Send checks the address, builds an easy handle and files the transfer under its id in `running`;
 * Collect drives the multi handle and moves finished transfers to `done`; OnFrameStart then hands
 * the batch in `done` to the callbacks. A refused address skips the network and goes straight to
 * `done`, so failures reach the caller by the same path as replies. libcurl holds raw pointers
 * into a Transfer, so it must leave the multi handle before it is destroyed.
 */
#include "platform/web/WebRequests.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace platform::web {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsLoopbackHost(const std::string& host) {
    std::string h = Lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

bool HasHeader(const Fields& headers, const std::string& name) {
    const std::string wanted = Lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return Lower(h.first) == wanted; });
}

} // namespace

struct WebRequests::Impl {
    struct Transfer {
        RequestId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string postBody;
        WebResult result;
        bool tooLarge = false;
        ResultCallback onResult;
    };

    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> running;
    // Refused before sending, or finished: delivered at the next frame start.
    std::vector<std::unique_ptr<Transfer>> done;
    // Cancelled while results are being delivered: skipped in the batch in hand.
    std::vector<RequestId> cancelledInDelivery;

    // libcurl takes a return value smaller than the bytes offered as a write error and ends the
    // transfer; `tooLarge` lets Collect tell this case from other failures. A body of exactly
    // 8388608 bytes still passes, one byte more does not.
    static size_t WriteBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->result.body.size() + n > kMaxReplyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->result.body.append(data, n);
        return n;
    }

    // The easy handle leaves the multi handle before its cleanup, and the header list is freed
    // last because libcurl uses it without copying.
    static void Release(Transfer& t, CURLM* multi) {
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    void Collect() {
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            const RequestId id = reinterpret_cast<RequestId>(priv);
            auto it = running.find(id);
            if (it == running.end()) continue;
            Transfer& t = *it->second;
            // Copied out now because `msg` is no longer valid once Release removes the handle.
            const CURLcode code = msg->data.result;
            if (code == CURLE_OK) {
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.result.status);
            } else {
                t.result.networkError = true;
                t.result.error = t.tooLarge ? "reply too large" : curl_easy_strerror(code);
                t.result.body.clear();
            }
            Release(t, multi);
            done.push_back(std::move(it->second));
            running.erase(it);
        }
    }
};

WebRequests& WebRequests::Get() { return engine::Engine::Get().System<WebRequests>(); }

WebRequests::WebRequests() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
}

WebRequests::~WebRequests() {
    for (auto& [id, t] : impl_->running) Impl::Release(*t, impl_->multi);
    curl_multi_cleanup(impl_->multi);
}

// Works byte by byte: '/' is 0x2F, so 2 and 15 pick "%2F"; a space gives "%20", not '+'; a
// two-byte UTF-8 letter gives two escapes. The unsigned char keeps `c >> 4` within 0 to 15.
std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string CheckAddress(const std::string& url, bool allowPlainHttpLoopback) {
    GlobalInit();
    CURLU* parsed = curl_url();
    std::string problem;
    char* scheme = nullptr;
    char* host = nullptr;
    // Only absolute addresses; no guessing of a scheme the caller did not write.
    if (url.empty() || curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        problem = "malformed address";
    } else if (Lower(scheme) == "https") {
    } else if (Lower(scheme) == "http") {
        if (!allowPlainHttpLoopback || !IsLoopbackHost(host))
            problem = "plain http is allowed only to a loopback address";
    } else {
        problem = "unsupported scheme";
    }
    // There is no early return above, so the strings and the parser handle are freed on each path;
    // curl_free accepts the null left when parsing stops early.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return problem;
}

RequestId WebRequests::Send(WebRequest request, ResultCallback onResult) {
    auto t = std::make_unique<Impl::Transfer>();
    t->id = impl_->nextId++;
    t->onResult = std::move(onResult);
    const RequestId id = t->id;

    const std::string refused = CheckAddress(request.url, request.allowPlainHttpLoopback);
    if (!refused.empty()) {
        t->result.networkError = true;
        t->result.error = refused;
        // Queued rather than reported here, so the callback runs from the next OnFrameStart and
        // the id can still be cancelled.
        impl_->done.push_back(std::move(t));
        return id;
    }

    CURL* easy = curl_easy_init();
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect comes back as its 3xx status, so no address is contacted that CheckAddress has
    // not seen.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl reads 0 as no limit, so 0 and negative values become 1 ms. With the default 30000
    // the whole transfer gets 30 s and connecting at most 10 s.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, request.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, std::min(request.timeoutMs, 10000L)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(id));

    // The library's own Accept and Content-Type go unless the caller names them.
    curl_slist* headers = nullptr;
    if (!HasHeader(request.headers, "Accept")) headers = curl_slist_append(headers, "Accept:");
    if (request.method != Method::Get) {
        headers = curl_slist_append(headers, "Expect:");
        if (!HasHeader(request.headers, "Content-Type")) {
            headers = curl_slist_append(headers, request.method == Method::PostForm
                                                     ? "Content-Type: application/x-www-form-urlencoded"
                                                     : "Content-Type: text/plain");
        }
    }
    for (const auto& [name, value] : request.headers) {
        // An empty value would tell the library to drop the header; send it empty instead.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    t->headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (request.method == Method::PostForm) {
        for (const auto& [name, value] : request.form) {
            if (!t->postBody.empty()) t->postBody.push_back('&');
            t->postBody += UrlEncode(name) + "=" + UrlEncode(value);
        }
    } else if (request.method == Method::PostText) {
        t->postBody = std::move(request.body);
    }
    if (request.method != Method::Get) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given because a text body may hold zero bytes. libcurl keeps the pointer
        // without copying, so `postBody` must not change from here on; moving the unique_ptr into
        // `running` leaves the Transfer where it is.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->postBody.data());
    }

    curl_multi_add_handle(impl_->multi, easy);
    impl_->running.emplace(id, std::move(t));
    return id;
}

// Covers three places an id can be: on the network, waiting in `done`, or in the batch
// OnFrameStart has already swapped out, which is reached through `cancelledInDelivery`. Outside
// delivery that entry has no effect, since the list is cleared before the next batch starts.
void WebRequests::Cancel(RequestId id) {
    if (auto it = impl_->running.find(id); it != impl_->running.end()) {
        Impl::Release(*it->second, impl_->multi);
        impl_->running.erase(it);
    }
    std::erase_if(impl_->done, [id](const auto& t) { return t->id == id; });
    impl_->cancelledInDelivery.push_back(id);
}

void WebRequests::WaitForActivity(int maxMs) {
    if (impl_->running.empty() || !impl_->done.empty() || maxMs <= 0) return;
    curl_multi_poll(impl_->multi, nullptr, 0, maxMs, nullptr);
}

size_t WebRequests::InFlight() const { return impl_->running.size() + impl_->done.size(); }

void WebRequests::OnFrameStart() {
    if (!impl_->running.empty()) impl_->Collect();
    // A callback may send or cancel; it sees the next frame's list.
    std::vector<std::unique_ptr<Impl::Transfer>> due;
    // The batch is taken out first, so a callback whose Send is refused adds to the empty `done`
    // and not to the vector being walked.
    due.swap(impl_->done);
    impl_->cancelledInDelivery.clear();
    for (auto& t : due) {
        const auto& cancelled = impl_->cancelledInDelivery;
        if (std::find(cancelled.begin(), cancelled.end(), t->id) != cancelled.end()) continue;
        if (t->onResult) t->onResult(t->result);
    }
    impl_->cancelledInDelivery.clear();
}

} // namespace platform::web
