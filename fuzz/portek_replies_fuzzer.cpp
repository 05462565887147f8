// Every reader of the web database's replies (login reply, result wrapper, start-up check,
// ban list, ranking, tickets, user look-up, statistics, metadata, shop data) and the
// remembered-sign-in entry: any text is read without a crash, and what a reader accepts
// keeps the shape it promised.
#include <cstdlib>

#include "FuzzSupport.h"
#include "accounts/PortekProtocol.h"
#include "accounts/kv_DataBaseUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::SetUpGame();
        return true;
    }();
    (void)ready;
    const std::string text = fuzz::Text(data, size);
    LoginUserInfo info;
    std::string error;
    bool notActive = false;
    if (Portek::ReadLoginReply(text, info, error, &notActive) && Portek::Split(text, '|').size() < 16) std::abort();
    platform::web::WebResult web;
    web.status = 200;
    web.body = text;
    const PortekResult result(web);
    if (result.resultState == PortekResult::Status::Success && text.compare(0, 7, "success") != 0 &&
        text.substr(0, 7).find("success") == std::string::npos)
        std::abort();
    (void)result.FromJson();
    (void)Portek::ReadInit(text);
    if (const auto bans = Portek::ReadBanList(text))
        for (const auto& b : *bans)
            if (b.User.find('|') != std::string::npos) std::abort();
    (void)Portek::ReadRanking(text);
    (void)Portek::ReadTicket(text);
    (void)Portek::ReadTicketList(text);
    (void)Portek::ReadRequestedUser(text);
    (void)Portek::ReadStatistics(text);
    (void)kv_UserMetaData::FromJson(text).ToString();
    const auto purchases = kv_ShopData::DecompilePurchases(text);
    if (kv_ShopData::DecompilePurchases(kv_ShopData::CompilePurchases(purchases)) != purchases) std::abort();
    (void)ORVO::Portek::ErrorMessage(text);
    (void)kv_DataBaseUtils::ToInt(text);
    static const std::string key = kv_DataBaseUtils::LegacyKey("fuzz-secret");
    (void)kv_DataBaseUtils::DecryptWith(text, key);
    return 0;
}
