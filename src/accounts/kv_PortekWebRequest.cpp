/*
 * Turns a protocol request or a plain form post into one engine web request and passes the answer
 * to the caller's callback. Both entry points meet in Transfer, which applies the session-wide
 * time-out and loopback setting and keeps the pending count.
 */
#include "accounts/kv_PortekWebRequest.h"

#include "engine/Debug.h"
#include "engine/SessionState.h"

bool& kv_PortekWebRequest::AllowPlainHttpLoopback() {
    static engine::SessionValue<bool> allow{false};
    return allow.get();
}

long& kv_PortekWebRequest::TimeoutMs() {
    static engine::SessionValue<long> timeout{15000};
    return timeout.get();
}

void kv_PortekWebRequest::POST(const std::string& uri, platform::web::Fields postData, Callback callBack) {
    Transfer(uri, platform::web::Method::PostForm, std::move(postData), std::move(callBack));
}

void kv_PortekWebRequest::Send(const Portek::Request& request, Callback callBack) {
    kv_GateholdDataBase* data = kv_GateholdDataBase::Instance();
    // Without settings the address is empty; the request still goes through Transfer, so the
    // callback gets a network error instead of silence.
    Transfer(data ? data->GetUrl(request.script) : std::string(), request.method, request.form, std::move(callBack));
}

void kv_PortekWebRequest::Transfer(const std::string& url, platform::web::Method method, platform::web::Fields form,
                                   Callback callBack) {
    platform::web::WebRequest web;
    web.url = url;
    web.method = method;
    web.form = std::move(form);
    web.timeoutMs = TimeoutMs();
    web.allowPlainHttpLoopback = AllowPlainHttpLoopback();
    ++*pending_;
    engine::Ref<engine::Component> owner = behaviour_;
    platform::web::WebRequests::Get().Send(
        std::move(web), [owner, pending = pending_, callBack = std::move(callBack)](const platform::web::WebResult& r) {
            --*pending;
            if (!owner) return;
            callBack(PortekResult(r));
        });
}
