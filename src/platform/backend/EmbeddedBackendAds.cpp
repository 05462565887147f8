// The embedded back end's ad placements: seeded from ads.json, each with the views a player
// has per reset window and the currencies a watched video grants; activity reports are kept
// in order. Also the tables of the receipts (EmbeddedBackendReceipts.cpp).
#include <sqlite3.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackendParts.h"

namespace platform::backend {
namespace fs = std::filesystem;
using sqlite::Statement;

namespace {
// Loads ad placements from a seed into SQLite, lists them with the views a player has left, and
// pays out currency for a watched video. SeedAds fills ad_placements, and the client calls then
// look placements up there. DoRewardAd is where a view is counted in ad_views; UsedViews
// interprets that row for both the listing and the payout, so the two agree on when a window has
// run out. The client calls go through Answer and need signedIn_ to be set by an earlier login.
// Reports and payouts both append to ad_activity, which AdActivities reads back.
constexpr const char* kLogPrefix = "EmbeddedBackend: ";
using OrderedJson = nlohmann::ordered_json;
} // namespace

// A placement's currencies are kept as the JSON object of the seed (code -> amount, in order).
const char* const kRewardsSchema = R"(
CREATE TABLE IF NOT EXISTS ad_placements(
  placement_id TEXT PRIMARY KEY, app_id TEXT NOT NULL, position INTEGER NOT NULL, placement_name TEXT NOT NULL,
  views_per_reset INTEGER, reset_minutes REAL, reward_id TEXT NOT NULL, reward_name TEXT NOT NULL,
  reward_description TEXT NOT NULL, reward_asset_url TEXT NOT NULL, currencies TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ad_views(
  player_id TEXT NOT NULL, placement_id TEXT NOT NULL, window_start INTEGER NOT NULL, views INTEGER NOT NULL,
  PRIMARY KEY(player_id, placement_id));
CREATE TABLE IF NOT EXISTS ad_activity(
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL, placement_id TEXT NOT NULL, reward_id TEXT NOT NULL,
  activity TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS used_receipts(
  purchase_token TEXT PRIMARY KEY, player_id TEXT NOT NULL, order_id TEXT NOT NULL, product_id TEXT NOT NULL,
  currency_code TEXT NOT NULL, price INTEGER NOT NULL);
)";

// The columns and keys here must match kRewardsSchema, so change both together. CREATE TABLE IF
// NOT EXISTS leaves an existing table as it is, so a column added to the schema does not appear in
// a file made earlier.
const std::vector<TableShape>& RewardsTables() {
    static const std::vector<TableShape> tables = {
        {"ad_placements",
         {"placement_id", "app_id", "position", "placement_name", "views_per_reset", "reset_minutes", "reward_id",
          "reward_name", "reward_description", "reward_asset_url", "currencies"},
         {"placement_id"}},
        {"ad_views", {"player_id", "placement_id", "window_start", "views"}, {"player_id", "placement_id"}},
        {"ad_activity", {"id", "player_id", "placement_id", "reward_id", "activity"}, {"id"}},
        {"used_receipts", {"purchase_token", "player_id", "order_id", "product_id", "currency_code", "price"},
         {"purchase_token"}},
    };
    return tables;
}

namespace {

// These names are stored as text in ad_activity. Renaming one would leave older rows under the old
// name.
const char* ActivityName(AdActivity a) {
    switch (a) {
    case AdActivity::Opened: return "Opened";
    case AdActivity::Closed: return "Closed";
    case AdActivity::Start: return "Start";
    case AdActivity::End: return "End";
    }
    // Reached only by a value outside the enumerators listed above.
    return "?";
}

// A missing key and a value of another type both give "", so callers need one emptiness check for
// both: the number 5 under "PlacementId" is refused like no id at all.
std::string Text(const OrderedJson& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One placement of the seed, checked; none (logged) when it is not well formed.
struct SeedPlacement {
    std::string id, name, rewardId, rewardName, description, assetUrl;
    // No value means no limit, while 0 is a limit that leaves no views at all.
    std::optional<int> views;
    // No value means the window never ends, so a view limit then holds for good.
    std::optional<double> resetMinutes;
    std::string currencies; // JSON object text
};
// On failure `why` holds the end of a sentence that SeedAds completes with the entry's index, as
// in "placement 2 is not an object; left out".
std::optional<SeedPlacement> ReadPlacement(const OrderedJson& p, std::string& why) {
    if (!p.is_object()) {
        why = "is not an object";
        return std::nullopt;
    }
    SeedPlacement out{Text(p, "PlacementId"), Text(p, "PlacementName"), {}, {}, {}, {}, {}, {}, "{}"};
    if (out.id.empty() || out.name.empty()) {
        why = "needs a text \"PlacementId\" and \"PlacementName\"";
        return std::nullopt;
    }
    if (auto v = p.find("ViewsPerReset"); v != p.end() && !v->is_null()) {
        // The range is checked as long long before the value is narrowed to int. An unsigned
        // number too large for long long turns negative there and is refused as well.
        if (!v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > 1000000) {
            why = "has a \"ViewsPerReset\" that is not a whole number from 0 to 1000000";
            return std::nullopt;
        }
        out.views = v->get<int>();
    }
    if (auto m = p.find("ResetMinutes"); m != p.end() && !m->is_null()) {
        // Written as !(x > 0) so that a NaN would be refused too. The upper bound is 52,560,000
        // minutes, or 3,153,600,000 seconds, which no longer fits a 32-bit int; UsedViews
        // therefore compares in long long.
        if (!m->is_number() || !(m->get<double>() > 0) || m->get<double>() > 525600.0 * 100) {
            why = "has a \"ResetMinutes\" that is not a positive number of minutes";
            return std::nullopt;
        }
        out.resetMinutes = m->get<double>();
    }
    auto reward = p.find("Reward");
    if (reward == p.end() || !reward->is_object()) {
        why = "needs a \"Reward\" object";
        return std::nullopt;
    }
    out.rewardId = Text(*reward, "RewardId");
    out.rewardName = Text(*reward, "RewardName");
    out.description = Text(*reward, "RewardDescription");
    out.assetUrl = Text(*reward, "RewardAssetUrl");
    if (out.rewardId.empty()) {
        why = "needs a text \"Reward.RewardId\"";
        return std::nullopt;
    }
    // Rebuilt from checked entries rather than copied, so each stored amount is known to fit an
    // int. The ordered JSON type keeps the seed's order, which is also the order DoRewardAd grants
    // in. Without "GrantedVirtualCurrencies" the placement is still valid and stores "{}".
    OrderedJson currencies = OrderedJson::object();
    if (auto c = reward->find("GrantedVirtualCurrencies"); c != reward->end()) {
        if (!c->is_object()) {
            why = "has \"GrantedVirtualCurrencies\" that is not an object";
            return std::nullopt;
        }
        for (const auto& [code, amount] : c->items()) {
            // One bad entry rejects the whole placement, not just that currency. A number written
            // as 10.0 is a float to the JSON library and is refused as well.
            if (code.size() < 2 || code.size() > 4 || !amount.is_number_integer() || amount.get<long long>() < 0 ||
                amount.get<long long>() > 1000000) {
                why = "grants \"" + code + "\" that is not a currency code with a whole amount from 0 to 1000000";
                return std::nullopt;
            }
            currencies[code] = amount.get<int>();
        }
    }
    out.currencies = currencies.dump();
    return out;
}

} // namespace

bool EmbeddedBackend::SeedAds(const fs::path& seedDir, std::string& error) {
    const fs::path file = seedDir / kAdsSeed;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    // A seed that cannot be read leaves the stored placements as they are.
    const auto text = ReadSeedText(file);
    if (!text) return true;
    // With exceptions turned off, malformed text gives a discarded value that is not an object, so
    // it ends in the same log message as a missing "AppId".
    const OrderedJson json = OrderedJson::parse(*text, nullptr, false);
    const std::string appId = json.is_object() ? Text(json, "AppId") : "";
    // The contains test must come before the subscript: on a const JSON object, operator[] with a
    // missing key is undefined behaviour.
    if (appId.empty() || !json.contains("Placements") || !json["Placements"].is_array()) {
        engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.string() +
                                " needs a text \"AppId\" and a \"Placements\" array; not read");
        return true;
    }
    // Once BEGIN has succeeded, every early return has to go through here, because SeedFailed is
    // what rolls the write back and brings the old placements back.
    auto failed = [&](const std::string& why) { return SeedFailed("the ad placements", why, error); };
    std::string why;
    if (!sqlite::Exec(db_, "BEGIN", why)) return failed(why);
    // Clears this app's rows only, so placements dropped from the seed disappear while those of
    // other app ids stay. ad_views is not touched, so views already used still count after a
    // reseed.
    Statement clear(db_, "DELETE FROM ad_placements WHERE app_id = ?");
    if (!clear.Bind(1, appId).Run()) return failed(clear.error());
    // The placement id alone is the key, across all apps. If an id occurs twice in the seed the
    // later entry wins, and an id held by another app moves to this one.
    Statement insert(db_, "INSERT OR REPLACE INTO ad_placements(placement_id, app_id, position, placement_name, "
                          "views_per_reset, reset_minutes, reward_id, reward_name, reward_description, "
                          "reward_asset_url, currencies) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Counts left-out entries too, so the logged index matches the zero-based place in the file.
    // If entry 1 of three is bad, positions 0 and 2 are stored; the gap is harmless because
    // position is only used for sorting.
    int position = 0;
    for (const OrderedJson& entry : json["Placements"]) {
        std::string bad;
        auto p = ReadPlacement(entry, bad);
        if (!p) {
            engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.filename().string() + ": placement " +
                                    std::to_string(position) + " " + bad + "; left out");
            ++position;
            continue;
        }
        insert.Bind(1, p->id).Bind(2, appId).Bind(3, position++).Bind(4, p->name);
        // When there is no value the parameter stays unbound, which SQLite stores as NULL;
        // ReadDetails turns that back into no limit.
        if (p->views) insert.Bind(5, *p->views);
        if (p->resetMinutes) sqlite3_bind_double(insert.get(), 6, *p->resetMinutes);
        insert.Bind(7, p->rewardId).Bind(8, p->rewardName).Bind(9, p->description).Bind(10, p->assetUrl);
        insert.Bind(11, p->currencies);
        if (!insert.Run()) return failed(insert.error());
        insert.Reset();
        // Resetting a statement keeps its bindings. Without this, a placement with no view limit
        // or reset time would inherit the one bound for the entry before it.
        sqlite3_clear_bindings(insert.get());
    }
    if (!sqlite::Exec(db_, "COMMIT", why)) return failed(why);
    return true;
}

namespace {

// The placement's columns: id, name, views per reset (NULL: no limit), reset minutes,
// reward id, name, description, asset address, currencies.
constexpr const char* kPlacementColumns =
    "placement_id, placement_name, views_per_reset, reset_minutes, reward_id, reward_name, reward_description, "
    "reward_asset_url, currencies";

// Wall-clock seconds, because window starts are stored in the database and must still compare
// correctly after a restart.
long long Now() { return static_cast<long long>(std::time(nullptr)); }

// The views the player has used in the placement's current window; a window that has run
// out starts again at 0.
bool UsedViews(sqlite3* db, const std::string& player, const std::string& placement, std::optional<double> resetMinutes,
               int& used, BackendError& error) {
    Statement st(db, "SELECT window_start, views FROM ad_views WHERE player_id = ? AND placement_id = ?");
    const int rc = st.Bind(1, player).Bind(2, placement).Step();
    used = 0;
    // No row means the player has not yet been rewarded for this placement.
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
        error = StoreError(st);
        return false;
    }
    // The window runs from its first rewarded view, not from fixed clock times. With 30 minutes
    // the length is 1800 seconds, so a window started at 1000 has run out from 2800 on. Fractions
    // of a second are cut off.
    const bool expired = resetMinutes && Now() - st.Int64(0) >= static_cast<long long>(*resetMinutes * 60);
    const long long views = st.Int64(1);
    // Capped before the cast so that a large stored count cannot overflow int.
    used = expired || views < 0 ? 0 : static_cast<int>(std::min<long long>(views, 1000000));
    return true;
}

// Expects the columns in the order of kPlacementColumns. PlacementViewsRemaining holds the full
// limit per window at this point; callers must take off the used views themselves. Column 8, the
// currencies, is left for DoRewardAd to read.
AdPlacementDetails ReadDetails(const Statement& st) {
    AdPlacementDetails d;
    d.PlacementId = st.Text(0);
    d.PlacementName = st.Text(1);
    // SQLite reads NULL as 0, so without this test a placement with no limit would look as if it
    // had no views left.
    if (sqlite3_column_type(st.get(), 2) != SQLITE_NULL)
        d.PlacementViewsRemaining = static_cast<int>(std::clamp<long long>(st.Int64(2), 0, 1000000));
    if (sqlite3_column_type(st.get(), 3) != SQLITE_NULL) d.PlacementViewsResetMinutes = sqlite3_column_double(st.get(), 3);
    d.RewardId = st.Text(4);
    d.RewardName = st.Text(5);
    d.RewardDescription = st.Text(6);
    d.RewardAssetUrl = st.Text(7);
    return d;
}

} // namespace

// Only reads. A window that has run out is listed with its full views, but its row in ad_views
// stays unchanged until the next reward.
void EmbeddedBackend::GetAdPlacements(const GetAdPlacementsRequest& request,
                                      ResultCallback<GetAdPlacementsResult> onResult, ErrorCallback onError) {
    Answer<GetAdPlacementsResult>(
        Call::GetAdPlacements,
        [this, request](GetAdPlacementsResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            if (request.AppId.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "App id is required");
            Statement st(db_, (std::string("SELECT ") + kPlacementColumns +
                               " FROM ad_placements WHERE app_id = ? ORDER BY position")
                                  .c_str());
            st.Bind(1, request.AppId);
            int rc;
            while ((rc = st.Step()) == SQLITE_ROW) {
                AdPlacementDetails d = ReadDetails(st);
                if (request.PlacementName && d.PlacementName != *request.PlacementName) continue;
                if (d.PlacementViewsRemaining) {
                    int used = 0;
                    if (BackendError e; !UsedViews(db_, signedIn_, d.PlacementId, d.PlacementViewsResetMinutes, used, e))
                        return Outcome{false, e};
                    // The result can fall below 0 when a reseed lowers the limit: with 4 views
                    // used and a new limit of 2 it would be -2, so it is held at 0.
                    d.PlacementViewsRemaining = std::max(0, *d.PlacementViewsRemaining - used);
                }
                r.AdPlacements.push_back(std::move(d));
            }
            // Any other code means the rows stopped early, so the call fails rather than passing
            // on a partial list.
            return rc == SQLITE_DONE ? Outcome::Ok() : Outcome::Failed(st);
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::ReportAdActivity(const ReportAdActivityRequest& request, ResultCallback<Empty> onResult,
                                       ErrorCallback onError) {
    Answer<Empty>(
        Call::ReportAdActivity,
        [this, request](Empty&) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            // Placement and reward must belong together; a known placement with another reward's
            // id is answered as not found. Reporting does not use up a view.
            Statement find(db_, "SELECT 1 FROM ad_placements WHERE placement_id = ? AND reward_id = ?");
            const int rc = find.Bind(1, request.PlacementId).Bind(2, request.RewardId).Step();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(find);
            if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::AdPlacementNotFound, "Ad placement not found");
            Statement st(db_, "INSERT INTO ad_activity(player_id, placement_id, reward_id, activity) VALUES(?, ?, ?, ?)");
            st.Bind(1, signedIn_).Bind(2, request.PlacementId).Bind(3, request.RewardId);
            st.Bind(4, std::string(ActivityName(request.Activity)));
            return st.Run() ? Outcome::Ok() : Outcome::Failed(st);
        },
        std::move(onResult), std::move(onError));
}

// All refusals come before BEGIN and so write nothing. From there on the counted view, the
// currencies and the log row are kept together or not at all.
EmbeddedBackend::Outcome EmbeddedBackend::DoRewardAd(const RewardAdActivityRequest& request,
                                                     RewardAdActivityResult& out) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    Statement st(db_, (std::string("SELECT ") + kPlacementColumns +
                       " FROM ad_placements WHERE placement_id = ? AND reward_id = ?")
                          .c_str());
    const int rc = st.Bind(1, request.PlacementId).Bind(2, request.RewardId).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(st);
    if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::AdPlacementNotFound, "Ad placement not found");
    const AdPlacementDetails d = ReadDetails(st);
    const OrderedJson currencies = OrderedJson::parse(st.Text(8), nullptr, false);
    // The stored text is parsed again without exceptions, so damaged JSON becomes a store error
    // before anything is written.
    if (!currencies.is_object()) return {false, StoreError("the rewards of placement " + d.PlacementId + " are damaged")};
    int used = 0;
    if (BackendError e; !UsedViews(db_, signedIn_, d.PlacementId, d.PlacementViewsResetMinutes, used, e))
        return {false, e};
    // With a limit of 3, a player who has used 2 passes and one who has used 3 is refused. A limit
    // of 0 refuses even the first view.
    if (d.PlacementViewsRemaining && used >= *d.PlacementViewsRemaining)
        return Outcome::Fail(ErrorCode::AllAdPlacementViewsAlreadyConsumed, "All ad placement views already consumed");

    std::string error;
    if (!sqlite::Exec(db_, "BEGIN", error)) return AbortWrite(error);
    // A window that ran out starts again with this view.
    Statement view(db_, "INSERT INTO ad_views(player_id, placement_id, window_start, views) VALUES(?1, ?2, ?3, 1) "
                        "ON CONFLICT(player_id, placement_id) DO UPDATE SET "
                        "window_start = CASE WHEN ?4 THEN ?3 ELSE window_start END, "
                        "views = CASE WHEN ?4 THEN 1 ELSE views + 1 END");
    // UsedViews gives 0 when there is no row or the window has run out. In the first case the
    // plain insert applies; in the second the update must move window_start and set views to 1.
    // Otherwise window_start stays, so later views do not extend the window.
    const bool restart = used == 0;
    view.Bind(1, signedIn_).Bind(2, d.PlacementId).Bind(3, Now()).Bind(4, restart ? 1 : 0);
    if (!view.Run()) return AbortWrite(view.error());
    for (const auto& [code, amount] : currencies.items()) {
        const int value = amount.is_number_integer() ? amount.get<int>() : 0;
        // An amount of 0 is valid in the seed but grants nothing and is not listed in the result.
        if (value <= 0) continue;
        ModifyUserVirtualCurrencyResult added;
        // A failure here also undoes the counted view and any currency added earlier in the loop.
        // RollBack is used instead of AbortWrite so that the caller gets DoModifyCurrency's own
        // error.
        if (Outcome o = DoModifyCurrency(code, value, true, added); !o.ok) {
            RollBack();
            return o;
        }
        out.GrantedVirtualCurrencies.emplace_back(code, value);
    }
    Statement log(db_, "INSERT INTO ad_activity(player_id, placement_id, reward_id, activity) VALUES(?, ?, ?, 'Rewarded')");
    if (!log.Bind(1, signedIn_).Bind(2, d.PlacementId).Bind(3, d.RewardId).Run()) return AbortWrite(log.error());
    // Must be read straight after the insert above, since a later insert on this connection would
    // change it. It is the id of the new ad_activity row.
    out.AdActivityEventId = std::to_string(sqlite3_last_insert_rowid(db_));
    if (!sqlite::Exec(db_, "COMMIT", error)) return AbortWrite(error);
    out.PlacementId = d.PlacementId;
    out.PlacementName = d.PlacementName;
    // `used` was read before this view was counted, hence the extra 1: with a limit of 3 and 2
    // used, 0 remain. Without a limit the field stays unset.
    if (d.PlacementViewsRemaining) out.PlacementViewsRemaining = *d.PlacementViewsRemaining - used - 1;
    return Outcome::Ok();
}

void EmbeddedBackend::RewardAdActivity(const RewardAdActivityRequest& request,
                                       ResultCallback<RewardAdActivityResult> onResult, ErrorCallback onError) {
    Answer<RewardAdActivityResult>(
        Call::RewardAdActivity, [this, request](RewardAdActivityResult& r) { return DoRewardAd(request, r); },
        std::move(onResult), std::move(onError));
}

// The list also holds the "Rewarded" rows written by DoRewardAd, placed among the reported
// activities in the order they were stored.
std::vector<std::string> EmbeddedBackend::AdActivities() const {
    std::vector<std::string> out;
    Statement st(db_, "SELECT activity, placement_id, reward_id FROM ad_activity ORDER BY id");
    while (st.Step() == SQLITE_ROW) out.push_back(st.Text(0) + " " + st.Text(1) + " " + st.Text(2));
    return out;
}

} // namespace platform::backend
