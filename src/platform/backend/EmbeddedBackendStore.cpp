// The embedded back end's item economy: catalogues, stores, owned items, virtual currencies
// and purchases. Seeded from the designer files in data/backend at every open.
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackendParts.h"

namespace platform::backend {
namespace fs = std::filesystem;
using sqlite::Statement;
using OrderedJson = nlohmann::ordered_json;

namespace {

// Uses of the prefix wrap the next literal in std::string, because two C strings cannot be joined
// with +.
constexpr const char* kLogPrefix = "EmbeddedBackend: ";
// The upper limit for prices, deposits and balances alike. The results carry amounts as int while
// SQLite stores 64-bit integers, so seeding, reading and adding currency test against this one
// bound before they narrow a value.
constexpr int kMaxAmount = std::numeric_limits<int>::max();

// Turns the list of code and amount pairs into a JSON object. The ordered JSON type keeps the
// list's order; the plain nlohmann type would sort the codes by name.
OrderedJson PricesJson(const CurrencyPrices& prices) {
    OrderedJson out = OrderedJson::object();
    for (const auto& [code, amount] : prices) out[code] = amount;
    return out;
}

// Writes compact JSON on one line. With the replace handler a byte that is not valid UTF-8 becomes
// the replacement character; the library's default handler would throw, so odd text in a seed or a
// row cannot stop a call here.
std::string Dump(const OrderedJson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

} // namespace

// Members come out in the order they are assigned below, since OrderedJson keeps insertion order.
// Moving an assignment changes the text that is produced.
std::string ToJson(const CatalogItem& item) {
    OrderedJson j;
    j["ItemId"] = item.ItemId;
    j["ItemClass"] = item.ItemClass;
    j["CatalogVersion"] = item.CatalogVersion;
    j["DisplayName"] = item.DisplayName;
    j["Description"] = item.Description;
    j["VirtualCurrencyPrices"] = PricesJson(item.VirtualCurrencyPrices);
    // The client library writes an item without custom data as null.
    j["CustomData"] = item.CustomData.empty() ? OrderedJson() : OrderedJson(item.CustomData);
    return Dump(j);
}

// A store entry carries just its id and the store's own prices. Class, name and description belong
// to the catalogue item with the same ItemId.
std::string ToJson(const StoreEntry& item) {
    OrderedJson j;
    j["ItemId"] = item.ItemId;
    j["VirtualCurrencyPrices"] = PricesJson(item.VirtualCurrencyPrices);
    return Dump(j);
}

// ItemInstanceId is written as a JSON string although the inventory table numbers its rows,
// because ReadInstance has already turned the number into text. UnitPrice stays a number.
std::string ToJson(const ItemInstance& item) {
    OrderedJson j;
    j["ItemId"] = item.ItemId;
    j["ItemInstanceId"] = item.ItemInstanceId;
    j["ItemClass"] = item.ItemClass;
    j["CatalogVersion"] = item.CatalogVersion;
    j["DisplayName"] = item.DisplayName;
    j["PurchaseDate"] = item.PurchaseDate;
    j["UnitCurrency"] = item.UnitCurrency;
    j["UnitPrice"] = item.UnitPrice;
    return Dump(j);
}

// Prices of catalogue items have store_id ""; a store's prices carry its id.
const char* const kStoreSchema = R"(
CREATE TABLE IF NOT EXISTS catalog_items(
  catalog_version TEXT NOT NULL, item_id TEXT NOT NULL, position INTEGER NOT NULL, item_class TEXT NOT NULL,
  display_name TEXT NOT NULL, description TEXT NOT NULL, custom_data TEXT NOT NULL,
  PRIMARY KEY(catalog_version, item_id));
CREATE TABLE IF NOT EXISTS store_items(
  catalog_version TEXT NOT NULL, store_id TEXT NOT NULL, item_id TEXT NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY(catalog_version, store_id, item_id));
CREATE TABLE IF NOT EXISTS item_prices(
  catalog_version TEXT NOT NULL, store_id TEXT NOT NULL, item_id TEXT NOT NULL, code TEXT NOT NULL,
  position INTEGER NOT NULL, amount INTEGER NOT NULL, PRIMARY KEY(catalog_version, store_id, item_id, code));
CREATE TABLE IF NOT EXISTS virtual_currencies(code TEXT PRIMARY KEY, initial_deposit INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS balances(
  player_id TEXT NOT NULL, code TEXT NOT NULL, balance INTEGER NOT NULL, PRIMARY KEY(player_id, code));
CREATE TABLE IF NOT EXISTS inventory(
  instance_id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL, catalog_version TEXT NOT NULL,
  item_id TEXT NOT NULL, item_class TEXT NOT NULL, display_name TEXT NOT NULL, purchase_date TEXT NOT NULL,
  unit_currency TEXT NOT NULL, unit_price INTEGER NOT NULL);
)";

// Must be changed together with kStoreSchema: a column added to one and not the other makes the
// described shape differ from the tables that the schema creates. The key lists follow the order
// of the PRIMARY KEY clauses. The list is built on the first call, and the returned reference
// stays valid afterwards.
const std::vector<TableShape>& StoreTables() {
    static const std::vector<TableShape> tables = {
        {"catalog_items",
         {"catalog_version", "item_id", "position", "item_class", "display_name", "description", "custom_data"},
         {"catalog_version", "item_id"}},
        {"store_items", {"catalog_version", "store_id", "item_id", "position"}, {"catalog_version", "store_id", "item_id"}},
        {"item_prices",
         {"catalog_version", "store_id", "item_id", "code", "position", "amount"},
         {"catalog_version", "store_id", "item_id", "code"}},
        {"virtual_currencies", {"code", "initial_deposit"}, {"code"}},
        {"balances", {"player_id", "code", "balance"}, {"player_id", "code"}},
        {"inventory",
         {"instance_id", "player_id", "catalog_version", "item_id", "item_class", "display_name", "purchase_date",
          "unit_currency", "unit_price"},
         {"instance_id"}},
    };
    return tables;
}

// ------------------------------------------------------------------ seeding

namespace {

// A currency code: two to four capital letters or digits ("CO", "DI", "ZR", "RM").
bool ValidCode(const std::string& code) {
    // The ranges are compared as plain ASCII, so the locale plays no part: "CO" and "R2" pass,
    // while "co", "C" and "COINS" are refused. An empty code fails the length test, which lets
    // callers pass on the "" that TextMember gives for an absent member.
    return code.size() >= 2 && code.size() <= 4 &&
           std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The type test comes first, as get on text or an object would throw. A number written as 5.0 is a
// float to the parser and is refused, as is 2147483648, one above the limit. An unsigned value too
// large for long long turns negative in the conversion and fails the lower bound.
bool ValidAmount(const OrderedJson& v) {
    return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= kMaxAmount;
}

// A seed file as JSON with its members in file order; none (logged) when it cannot be read.
std::optional<OrderedJson> ReadSeed(const fs::path& file) {
    const auto text = ReadSeedText(file);
    if (!text) return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // either. The one test below therefore catches both broken JSON and a file whose top level is,
    // say, an array.
    OrderedJson json = OrderedJson::parse(*text, nullptr, false);
    if (!json.is_object()) {
        engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.string() + " is not a JSON object");
        return std::nullopt;
    }
    return json;
}

// A text member: "" when absent; false when present and not text.
bool TextMember(const OrderedJson& object, const char* key, std::string& out) {
    // Cleared first, so the caller gets "" rather than an older value on the paths that find no
    // text. A JSON null counts as absent. Callers that need the member to be there must also test
    // for an empty result, as is done for "ItemId" and "StoreId".
    out.clear();
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// "VirtualCurrencyPrices": absent gives none; otherwise every member a valid code with a whole amount.
bool PricesMember(const OrderedJson& object, CurrencyPrices& out, std::string& why) {
    // One bad price refuses the whole list, and the caller then leaves out the entire item, so an
    // item is not sold with part of its prices missing. On failure `out` may still hold the prices
    // read before the bad one. `why` is worded to follow the entry's name in SeedWarning.
    out.clear();
    auto it = object.find("VirtualCurrencyPrices");
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) {
        why = "\"VirtualCurrencyPrices\" is not an object";
        return false;
    }
    for (const auto& [code, amount] : it->items()) {
        if (!ValidCode(code)) {
            why = "currency code \"" + code + "\" is not 2 to 4 capital letters or digits";
            return false;
        }
        if (!ValidAmount(amount)) {
            why = "the \"" + code + "\" price is not a whole number from 0 to " + std::to_string(kMaxAmount);
            return false;
        }
        // The narrowing to int loses nothing, as ValidAmount has just bounded the value. Appending
        // keeps the file's order, which insertPrices later stores as the position.
        out.emplace_back(code, amount.get<int>());
    }
    return true;
}

// For faults in a single entry: the entry is skipped and seeding goes on. Failures of the database
// take the other way, through `failed` in SeedStore, and end the seeding.
void SeedWarning(const fs::path& file, const std::string& where, const std::string& why) {
    engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.filename().string() + ": " + where + " " + why +
                            "; left out");
}

// One catalogue file after checking, held in memory so that the reading and its warnings are over
// before SeedStore opens its transaction.
struct SeedCatalog {
    std::string version;
    std::vector<CatalogItem> items;
};

// Gives none when the file as a whole is unusable; a catalogue whose entries were all left out is
// still returned, with no items, and SeedStore then empties that version's rows.
std::optional<SeedCatalog> ReadCatalogSeed(const fs::path& file) {
    auto json = ReadSeed(file);
    if (!json) return std::nullopt;
    SeedCatalog out;
    // An absent "CatalogVersion" is accepted and gives version "", the primary catalogue that
    // receipts are granted from. Only a version that is present and not text is refused.
    if (!TextMember(*json, "CatalogVersion", out.version) || !json->contains("Catalog") ||
        !(*json)["Catalog"].is_array()) {
        engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.string() +
                                " needs a text \"CatalogVersion\" and a \"Catalog\" array; not read");
        return std::nullopt;
    }
    // The ids met so far. A second row with the same version and id would break the table's
    // primary key and fail the whole seeding, so repeats are dropped here and the first entry
    // wins. An id counts as met even if its entry is left out by a later test.
    std::set<std::string> seen;
    int index = 0;
    for (const OrderedJson& entry : (*json)["Catalog"]) {
        // Counted before any test, so the number in a warning is the entry's place in the array
        // from 0, left-out entries included: "catalogue entry 2" is the third one.
        const std::string where = "catalogue entry " + std::to_string(index++);
        CatalogItem item;
        item.CatalogVersion = out.version;
        std::string why;
        if (!entry.is_object()) {
            SeedWarning(file, where, "is not an object");
            continue;
        }
        if (!TextMember(entry, "ItemId", item.ItemId) || item.ItemId.empty()) {
            SeedWarning(file, where, "has no text \"ItemId\"");
            continue;
        }
        if (!seen.insert(item.ItemId).second) {
            SeedWarning(file, where, "repeats the item id \"" + item.ItemId + "\"");
            continue;
        }
        if (!TextMember(entry, "ItemClass", item.ItemClass) || !TextMember(entry, "DisplayName", item.DisplayName) ||
            !TextMember(entry, "Description", item.Description)) {
            SeedWarning(file, where, "has an \"ItemClass\", \"DisplayName\" or \"Description\" that is not text");
            continue;
        }
        if (!PricesMember(entry, item.VirtualCurrencyPrices, why)) {
            SeedWarning(file, where, why);
            continue;
        }
        // Custom data is text; designers may write the object itself, which is kept as its JSON.
        if (auto custom = entry.find("CustomData"); custom != entry.end() && !custom->is_null())
            item.CustomData = custom->is_string() ? custom->get<std::string>() : Dump(*custom);
        // Reached once all tests have passed, so the list holds complete items whose order is that
        // of the file.
        out.items.push_back(std::move(item));
    }
    return out;
}

} // namespace

// Reads the seed files first and then replaces the stored rows in one transaction: catalogues,
// then stores, then currencies. Faults in a file are logged and skipped and the result is still
// true; false means that the database failed, with the reason passed through SeedFailed. Players'
// balances and inventory are not touched here.
bool EmbeddedBackend::SeedStore(const fs::path& seedDir, std::string& error) {
    std::vector<SeedCatalog> catalogs;
    std::error_code ec;
    // Every "catalog*.json": one catalogue version each, in file-name order.
    std::vector<fs::path> catalogFiles;
    // The error-code forms of the constructor and increment do not throw. A missing folder gives
    // an iterator equal to `end`, so it counts as having no catalogues.
    for (fs::directory_iterator it(seedDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("catalog") && name.ends_with(".json")) catalogFiles.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the result repeatable. It matters when two
    // files name the same version: the later file deletes the rows of the earlier one and its
    // items alone remain.
    std::sort(catalogFiles.begin(), catalogFiles.end());
    for (const fs::path& file : catalogFiles)
        if (auto c = ReadCatalogSeed(file)) catalogs.push_back(std::move(*c));
    const fs::path storesFile = seedDir / kStoresSeed;
    const fs::path currenciesFile = seedDir / kCurrenciesSeed;
    // A file that does not exist gives none without a log line, as each seed is optional. A file
    // that exists but cannot be used also gives none, after ReadSeed has logged it.
    std::optional<OrderedJson> stores = fs::exists(storesFile, ec) ? ReadSeed(storesFile) : std::nullopt;
    std::optional<OrderedJson> currencies = fs::exists(currenciesFile, ec) ? ReadSeed(currenciesFile) : std::nullopt;
    // With nothing to apply, the rows from an earlier open stay as they are and no transaction is
    // started.
    if (catalogs.empty() && !stores && !currencies) return true;

    auto failed = [&](const std::string& why) { return SeedFailed("the item economy", why, error); };
    std::string why;
    if (!sqlite::Exec(db_, "BEGIN", why)) return failed(why);
    // Prepared once and shared by the catalogue and store loops through insertPrices, which is why
    // callers ask `price` for the error when that lambda returns false.
    Statement price(db_, "INSERT INTO item_prices(catalog_version, store_id, item_id, code, position, amount) "
                         "VALUES(?, ?, ?, ?, ?, ?)");
    auto insertPrices = [&](const std::string& version, const std::string& store, const std::string& item,
                            const CurrencyPrices& prices) {
        // The position records the order of the prices in the file, and ReadPrices sorts by it.
        // Catalogue prices are passed with store "", which keeps them apart from a store's prices
        // for the same item.
        int position = 0;
        for (const auto& [code, amount] : prices) {
            price.Bind(1, version).Bind(2, store).Bind(3, item).Bind(4, code).Bind(5, position++).Bind(6, amount);
            if (!price.Run()) return false;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next price needs this. The failure path returns before it.
            price.Reset();
        }
        return true;
    };

    // The old rows of the version go first, so an item removed from the file disappears and the
    // plain INSERT meets no old key. Versions that no file names keep their rows.
    for (const SeedCatalog& catalog : catalogs) {
        Statement clearItems(db_, "DELETE FROM catalog_items WHERE catalog_version = ?");
        // Limited to store_id '' so that the prices of the version's stores survive; the stores
        // part below replaces those by itself.
        Statement clearPrices(db_, "DELETE FROM item_prices WHERE catalog_version = ? AND store_id = ''");
        if (!clearItems.Bind(1, catalog.version).Run()) return failed(clearItems.error());
        if (!clearPrices.Bind(1, catalog.version).Run()) return failed(clearPrices.error());
        Statement insert(db_, "INSERT INTO catalog_items(catalog_version, item_id, position, item_class, display_name, "
                              "description, custom_data) VALUES(?, ?, ?, ?, ?, ?, ?)");
        // Both listing calls sort by a stored position, since SQL promises no row order without
        // ORDER BY. This one keeps the catalogue in the designers' order.
        int position = 0;
        for (const CatalogItem& item : catalog.items) {
            insert.Bind(1, catalog.version).Bind(2, item.ItemId).Bind(3, position++).Bind(4, item.ItemClass);
            insert.Bind(5, item.DisplayName).Bind(6, item.Description).Bind(7, item.CustomData);
            if (!insert.Run()) return failed(insert.error());
            insert.Reset();
            if (!insertPrices(catalog.version, "", item.ItemId, item.VirtualCurrencyPrices)) return failed(price.error());
        }
    }

    // stores.json: {"CatalogVersion": v, "Stores": [{"StoreId": id, "Store": [{"ItemId", "VirtualCurrencyPrices"}]}]}
    if (stores) {
        std::string version;
        // TextMember runs first and fills `version` as a side effect. A file of the wrong shape is
        // logged, and the loop then runs over an empty array, so the currencies are still seeded.
        const bool shaped = TextMember(*stores, "CatalogVersion", version) && stores->contains("Stores") &&
                            (*stores)["Stores"].is_array();
        if (!shaped)
            engine::Debug::LogError(kLogPrefix + std::string("seed ") + storesFile.string() +
                                    " needs a text \"CatalogVersion\" and a \"Stores\" array; not read");
        int storeIndex = 0;
        // The two branches of the conditional give a temporary copy of the array, which the
        // range-for keeps alive until the loop ends.
        for (const OrderedJson& store : shaped ? (*stores)["Stores"] : OrderedJson::array()) {
            const std::string where = "store " + std::to_string(storeIndex++);
            std::string storeId;
            // This test stands before the deletes, so a store whose entry is malformed keeps its
            // rows from an earlier open.
            if (!store.is_object() || !TextMember(store, "StoreId", storeId) || storeId.empty() ||
                !store.contains("Store") || !store["Store"].is_array()) {
                SeedWarning(storesFile, where, "needs a text \"StoreId\" and a \"Store\" array");
                continue;
            }
            // Deletes by version and store id, so a store listed twice in the file ends up with
            // the later list. An empty "Store" array clears the store, and GetStoreItems then
            // answers StoreNotFound for it.
            Statement clearItems(db_, "DELETE FROM store_items WHERE catalog_version = ? AND store_id = ?");
            Statement clearPrices(db_, "DELETE FROM item_prices WHERE catalog_version = ? AND store_id = ?");
            if (!clearItems.Bind(1, version).Bind(2, storeId).Run()) return failed(clearItems.error());
            if (!clearPrices.Bind(1, version).Bind(2, storeId).Run()) return failed(clearPrices.error());
            // Sees the catalogue rows written earlier in this same transaction, which is why
            // catalogues are seeded before stores. It also finds items of a version that was
            // seeded at an earlier open.
            Statement inCatalog(db_, "SELECT 1 FROM catalog_items WHERE catalog_version = ? AND item_id = ?");
            Statement insert(db_, "INSERT OR IGNORE INTO store_items(catalog_version, store_id, item_id, position) "
                                  "VALUES(?, ?, ?, ?)");
            // Serves both as the entry number in warnings and as the stored order, so each path
            // through the loop must advance it exactly once. Left-out entries leave gaps: with
            // entries A, a bad one and B, A is stored at 0 and B at 2, which sorts the same.
            int position = 0;
            for (const OrderedJson& entry : store["Store"]) {
                const std::string itemWhere = where + " (\"" + storeId + "\") entry " + std::to_string(position);
                StoreEntry item;
                std::string priceWhy;
                if (!entry.is_object() || !TextMember(entry, "ItemId", item.ItemId) || item.ItemId.empty()) {
                    SeedWarning(storesFile, itemWhere, "has no text \"ItemId\"");
                    ++position;
                    continue;
                }
                if (!PricesMember(entry, item.VirtualCurrencyPrices, priceWhy)) {
                    SeedWarning(storesFile, itemWhere, priceWhy);
                    ++position;
                    continue;
                }
                // A row means that the item exists and SQLITE_DONE that it does not; other codes
                // are failures. The code is saved before the reset, which readies the statement
                // for the next entry.
                const int rc = inCatalog.Bind(1, version).Bind(2, item.ItemId).Step();
                inCatalog.Reset();
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(inCatalog.error());
                if (rc == SQLITE_DONE) {
                    SeedWarning(storesFile, itemWhere, "names \"" + item.ItemId + "\", which is not in the catalogue");
                    ++position;
                    continue;
                }
                insert.Bind(1, version).Bind(2, storeId).Bind(3, item.ItemId).Bind(4, position++);
                if (!insert.Run()) return failed(insert.error());
                // OR IGNORE reports success for a repeated item but changes no row, so the count
                // tells the two apart. It has to be read before insertPrices, whose inserts
                // overwrite it. A repeat is skipped before its prices, because a currency listed
                // both times would break the key of item_prices.
                const bool added = sqlite3_changes(db_) > 0;
                insert.Reset();
                if (!added) {
                    SeedWarning(storesFile, itemWhere, "repeats the item id \"" + item.ItemId + "\"");
                    continue;
                }
                if (!insertPrices(version, storeId, item.ItemId, item.VirtualCurrencyPrices))
                    return failed(price.error());
            }
        }
    }

    // currencies.json: {"VirtualCurrencies": [{"CurrencyCode": "CO", "InitialDeposit": 500}]}
    if (currencies) {
        // The iterator is tested again in the loop's header, so a missing or wrongly typed list
        // logs one error and leaves nothing to insert.
        auto list = currencies->find("VirtualCurrencies");
        if (list == currencies->end() || !list->is_array())
            engine::Debug::LogError(kLogPrefix + std::string("seed ") + currenciesFile.string() +
                                    " needs a \"VirtualCurrencies\" array; not read");
        // Replacing changes the deposit for players who have no balance in the currency yet. If CO
        // goes from 500 to 800, a player holding 120 keeps 120 and a new player starts with 800. A
        // currency dropped from the file is not deleted.
        Statement insert(db_, "INSERT OR REPLACE INTO virtual_currencies(code, initial_deposit) VALUES(?, ?)");
        int index = 0;
        for (const OrderedJson& entry : list != currencies->end() && list->is_array() ? *list : OrderedJson::array()) {
            const std::string where = "currency " + std::to_string(index++);
            std::string code;
            if (!entry.is_object() || !TextMember(entry, "CurrencyCode", code) || !ValidCode(code)) {
                SeedWarning(currenciesFile, where, "has no \"CurrencyCode\" of 2 to 4 capital letters or digits");
                continue;
            }
            // Calling value() needs an object, which the test above has ensured. An absent deposit
            // counts as 0, but a null one comes back as null, fails ValidAmount and drops the
            // currency.
            const OrderedJson deposit = entry.value("InitialDeposit", OrderedJson(0));
            if (!ValidAmount(deposit)) {
                SeedWarning(currenciesFile, where, "has an \"InitialDeposit\" that is not a whole number from 0 to " +
                                                       std::to_string(kMaxAmount));
                continue;
            }
            insert.Bind(1, code).Bind(2, deposit.get<int>());
            if (!insert.Run()) return failed(insert.error());
            insert.Reset();
        }
    }
    // Up to this point the deletes and inserts are provisional, so readers of the database file do
    // not see a catalogue that has been emptied and not yet refilled.
    if (!sqlite::Exec(db_, "COMMIT", why)) return failed(why);
    return true;
}

// ------------------------------------------------------------------ reads

namespace {

// A stored amount: the file may have been edited, so it is range-checked before use.
bool StoredAmount(long long value, int& out) {
    // The test is made on the 64-bit value, because narrowing first could make a bad one look
    // valid: 4294967297 would usually become 1. `out` is left alone on failure.
    if (value < 0 || value > kMaxAmount) return false;
    out = static_cast<int>(value);
    return true;
}

// item id -> prices, for one catalogue (store "") or store.
using PriceTable = std::map<std::string, CurrencyPrices>;

} // namespace

// Gives the player a row, holding the initial deposit, for each known currency that has none yet.
// Rows that exist are ignored, so repeated calls do no harm: a first call gives 500 CO, and after
// spending 100 a second call leaves 400. Running it before each use of balances also brings
// currencies added by a later seed to existing players.
EmbeddedBackend::Outcome EmbeddedBackend::OpenBalances(const std::string& playerId) {
    Statement st(db_, "INSERT OR IGNORE INTO balances(player_id, code, balance) "
                      "SELECT ?, code, initial_deposit FROM virtual_currencies");
    return st.Bind(1, playerId).Run() ? Outcome::Ok() : Outcome::Failed(st);
}

namespace {
// False, with the store's failure in `error`, when the prices cannot be read.
bool ReadPrices(sqlite3* db, const std::string& version, const std::string& store, PriceTable& out,
                BackendError& error);
} // namespace

// The request is captured by value because the work runs in a later frame, when the caller's
// object may be gone; `this` is still alive then, as Answer holds the back end while the work
// runs. Sign-in is likewise judged at that time. An unknown version is no error here and gives an
// empty list.
void EmbeddedBackend::GetCatalogItems(const GetCatalogItemsRequest& request,
                                      ResultCallback<GetCatalogItemsResult> onResult, ErrorCallback onError) {
    Answer<GetCatalogItemsResult>(
        Call::GetCatalogItems,
        [this, request](GetCatalogItemsResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            PriceTable prices;
            // All prices of the catalogue are read in one query and matched by item id below,
            // instead of one query for each item. A single price out of range fails the whole
            // call.
            if (BackendError e; !ReadPrices(db_, request.CatalogVersion, "", prices, e)) return Outcome{false, e};
            Statement st(db_, "SELECT item_id, item_class, display_name, description, custom_data FROM catalog_items "
                              "WHERE catalog_version = ? ORDER BY position");
            st.Bind(1, request.CatalogVersion);
            int rc;
            while ((rc = st.Step()) == SQLITE_ROW) {
                // Filled by position, so the SELECT's columns and the fields of CatalogItem have
                // to stay in step. The empty braces are the prices, set on the next line.
                CatalogItem item{st.Text(0), st.Text(1), request.CatalogVersion, st.Text(2), st.Text(3), {}, st.Text(4)};
                // Indexing the map adds an empty list for an item without prices, so such an item
                // is returned with none.
                item.VirtualCurrencyPrices = prices[item.ItemId];
                r.Catalog.push_back(std::move(item));
            }
            // The loop ends on any code other than a row, so the end of the rows must be told from
            // a failure. After a failure, the items gathered so far are not delivered, because
            // Answer then calls just the error callback.
            return rc == SQLITE_DONE ? Outcome::Ok() : Outcome::Failed(st);
        },
        std::move(onResult), std::move(onError));
}

// Works like GetCatalogItems, but returns the store's own prices and treats an empty result as an
// error.
void EmbeddedBackend::GetStoreItems(const GetStoreItemsRequest& request, ResultCallback<GetStoreItemsResult> onResult,
                                    ErrorCallback onError) {
    Answer<GetStoreItemsResult>(
        Call::GetStoreItems,
        [this, request](GetStoreItemsResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            PriceTable prices;
            // An empty id marks catalogue prices in item_prices and cannot name a store, as
            // seeding leaves out stores without an id.
            if (request.StoreId.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Store id is required");
            if (BackendError e; !ReadPrices(db_, request.CatalogVersion, request.StoreId, prices, e))
                return Outcome{false, e};
            Statement st(db_, "SELECT item_id FROM store_items WHERE catalog_version = ? AND store_id = ? "
                              "ORDER BY position");
            st.Bind(1, request.CatalogVersion).Bind(2, request.StoreId);
            int rc;
            while ((rc = st.Step()) == SQLITE_ROW) {
                StoreEntry item{st.Text(0), {}};
                item.VirtualCurrencyPrices = prices[item.ItemId];
                r.Store.push_back(std::move(item));
            }
            if (rc != SQLITE_DONE) return Outcome::Failed(st);
            // Stores have no table of their own and exist through their items, so an unknown store
            // and one with no items look alike and get the same answer.
            if (r.Store.empty()) return Outcome::Fail(ErrorCode::StoreNotFound, "Store not found");
            r.CatalogVersion = request.CatalogVersion;
            r.StoreId = request.StoreId;
            return Outcome::Ok();
        },
        std::move(onResult), std::move(onError));
}

namespace {
// Groups the rows by item, each item's prices in file order. The caller picks catalogue or store
// prices through `store`, with "" for the catalogue. When it returns false, `out` may hold some of
// the prices and should not be used.
bool ReadPrices(sqlite3* db, const std::string& version, const std::string& store, PriceTable& out,
                BackendError& error) {
    Statement st(db, "SELECT item_id, code, amount FROM item_prices WHERE catalog_version = ? AND store_id = ? "
                     "ORDER BY item_id, position");
    st.Bind(1, version).Bind(2, store);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        int amount = 0;
        if (!StoredAmount(st.Int64(2), amount)) {
            error = StoreError("the price of \"" + st.Text(0) + "\" in " + st.Text(1) + " is out of range");
            return false;
        }
        out[st.Text(0)].emplace_back(st.Text(1), amount);
    }
    if (rc == SQLITE_DONE) return true;
    error = StoreError(st);
    return false;
}

// The inventory rows' columns, in ItemInstance order.
constexpr const char* kInstanceColumns =
    "item_id, instance_id, item_class, catalog_version, display_name, purchase_date, unit_currency, unit_price";

// Reads by column number, so kInstanceColumns, these indexes and the fields of ItemInstance must
// change together. The price starts at 0 and is set last; when it is out of range the other fields
// are already filled, which lets GetUserInventory name the instance in its error.
bool ReadInstance(const Statement& st, ItemInstance& out) {
    out = {st.Text(0), std::to_string(st.Int64(1)), st.Text(2), st.Text(3), st.Text(4), st.Text(5), st.Text(6), 0};
    return StoredAmount(st.Int64(7), out.UnitPrice);
}
} // namespace

void EmbeddedBackend::GetUserInventory(const GetUserInventoryRequest&, ResultCallback<GetUserInventoryResult> onResult,
                                       ErrorCallback onError) {
    Answer<GetUserInventoryResult>(
        Call::GetUserInventory,
        [this](GetUserInventoryResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            // Although this call reads, it may write here: a player's first inventory request
            // creates the balances, so that the initial deposits show in the answer.
            if (Outcome o = OpenBalances(signedIn_); !o.ok) return o;
            // Instance ids grow with each insert, so sorting by them lists items in the order they
            // were granted.
            Statement items(db_, (std::string("SELECT ") + kInstanceColumns +
                                  " FROM inventory WHERE player_id = ? ORDER BY instance_id")
                                     .c_str());
            items.Bind(1, signedIn_);
            int rc;
            while ((rc = items.Step()) == SQLITE_ROW) {
                ItemInstance item;
                if (!ReadInstance(items, item))
                    return Outcome{false, StoreError("the unit price of item instance " + item.ItemInstanceId +
                                                     " is out of range")};
                r.Inventory.push_back(std::move(item));
            }
            if (rc != SQLITE_DONE) return Outcome::Failed(items);
            // Sorted by code to give a stable order, as the balances table keeps no position.
            Statement balances(db_, "SELECT code, balance FROM balances WHERE player_id = ? ORDER BY code");
            balances.Bind(1, signedIn_);
            while ((rc = balances.Step()) == SQLITE_ROW) {
                int balance = 0;
                if (!StoredAmount(balances.Int64(1), balance))
                    return Outcome{false, StoreError("the " + balances.Text(0) + " balance is out of range")};
                r.VirtualCurrency.emplace_back(balances.Text(0), balance);
            }
            return rc == SQLITE_DONE ? Outcome::Ok() : Outcome::Failed(balances);
        },
        std::move(onResult), std::move(onError));
}

// ------------------------------------------------------------------ writes

EmbeddedBackend::Outcome EmbeddedBackend::Grant(const std::string& playerId, const std::string& catalogVersion,
                                                const std::string& itemId, const std::string& currency, int price,
                                                ItemInstance& out) {
    // One statement both looks up the item and copies its class and display name, so an owned item
    // keeps them when a later seed changes or removes the catalogue entry. The numbered parameters
    // let values be bound in argument order though the SQL uses them in another. No transaction is
    // opened here: DoPurchase and DoValidateReceipt call this inside their own.
    Statement insert(db_, "INSERT INTO inventory(player_id, catalog_version, item_id, item_class, display_name, "
                          "purchase_date, unit_currency, unit_price) "
                          "SELECT ?1, catalog_version, item_id, item_class, display_name, "
                          "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?4, ?5 FROM catalog_items "
                          "WHERE catalog_version = ?2 AND item_id = ?3");
    insert.Bind(1, playerId).Bind(2, catalogVersion).Bind(3, itemId).Bind(4, currency).Bind(5, price);
    if (!insert.Run()) return Outcome::Failed(insert);
    // When the catalogue has no such item the SELECT yields no row, and the INSERT succeeds
    // without adding anything. The change count is what reveals it.
    if (sqlite3_changes(db_) == 0) return Outcome::Fail(ErrorCode::ItemNotFound, "Item not found");
    Statement read(db_, (std::string("SELECT ") + kInstanceColumns + " FROM inventory WHERE instance_id = ?").c_str());
    // The instance id is an INTEGER PRIMARY KEY and so is the rowid that SQLite has just given
    // out. It must be fetched before another insert on this connection. Reading the row back gives
    // the caller the purchase date, which SQLite computed.
    if (read.Bind(1, static_cast<long long>(sqlite3_last_insert_rowid(db_))).Step() != SQLITE_ROW)
        return Outcome::Failed(read);
    ReadInstance(read, out);
    return Outcome::Ok();
}

// Grants at once instead of through Answer, so no callback, call count or fault switch is
// involved. The item is recorded with an empty currency and price 0, and no balance changes.
bool EmbeddedBackend::GrantItem(const std::string& catalogVersion, const std::string& itemId) {
    if (signedIn_.empty()) {
        engine::Debug::LogError(kLogPrefix + std::string("GrantItem: no player is signed in"));
        return false;
    }
    ItemInstance granted;
    Outcome o = Grant(signedIn_, catalogVersion, itemId, "", 0, granted);
    // Grant fails either with ItemNotFound, which has not been logged yet, or through StoreError,
    // which logs by itself. The test on the code keeps a store failure from being logged twice.
    if (!o.ok && o.error.Error != ErrorCode::ServiceUnavailable)
        engine::Debug::LogError(kLogPrefix + std::string("GrantItem: ") + o.error.ErrorMessage + ": \"" + itemId + "\"");
    return o.ok;
}

// Checks everything before it writes, in a fixed order: item, store, listed price, price sent,
// funds. The first check that fails decides the error the caller sees. Payment and grant then
// share one transaction, so the player cannot pay without getting the item.
EmbeddedBackend::Outcome EmbeddedBackend::DoPurchase(const PurchaseItemRequest& request, PurchaseItemResult& out) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    if (request.ItemId.empty() || request.VirtualCurrency.empty())
        return Outcome::Fail(ErrorCode::InvalidParams, "Item id and virtual currency are required");
    // Looked up on its own so that an unknown item is reported as such; the price query alone
    // would find no row and blame the currency.
    Statement item(db_, "SELECT 1 FROM catalog_items WHERE catalog_version = ? AND item_id = ?");
    int rc = item.Bind(1, request.CatalogVersion).Bind(2, request.ItemId).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(item);
    if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::ItemNotFound, "Item not found");
    if (!request.StoreId.empty()) {
        Statement inStore(db_, "SELECT 1 FROM store_items WHERE catalog_version = ? AND store_id = ? AND item_id = ?");
        rc = inStore.Bind(1, request.CatalogVersion).Bind(2, request.StoreId).Bind(3, request.ItemId).Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(inStore);
        if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::StoreNotFound, "The store does not sell this item");
    }
    // The listed price: the store's when a store is named, else the catalogue's.
    Statement listed(db_, "SELECT amount FROM item_prices WHERE catalog_version = ? AND store_id = ? AND item_id = ? "
                          "AND code = ?");
    // An empty StoreId matches the key of the catalogue prices directly, so one query serves both
    // cases. There is no fallback: an item that a store lists without a price in this currency is
    // refused, even if the catalogue has one.
    rc = listed.Bind(1, request.CatalogVersion).Bind(2, request.StoreId).Bind(3, request.ItemId)
             .Bind(4, request.VirtualCurrency)
             .Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(listed);
    if (rc == SQLITE_DONE)
        return Outcome::Fail(ErrorCode::WrongVirtualCurrency,
                             "This item is not sold for " + request.VirtualCurrency);
    int price = 0;
    if (!StoredAmount(listed.Int64(0), price))
        return {false, StoreError("the price of \"" + request.ItemId + "\" is out of range")};
    // The price sent must match exactly, and the listed one is what gets charged. A client with an
    // old list that sends 100 for an item now at 120 gets an error instead of a surprise charge.
    if (request.Price != price)
        return Outcome::Fail(ErrorCode::WrongPrice, "The price sent (" + std::to_string(request.Price) +
                                                        ") is not the listed price (" + std::to_string(price) + ")");
    // Needed before the balance is read, or a new player would have no row and be told that the
    // currency is unknown.
    if (Outcome o = OpenBalances(signedIn_); !o.ok) return o;
    Statement balance(db_, "SELECT balance FROM balances WHERE player_id = ? AND code = ?");
    rc = balance.Bind(1, signedIn_).Bind(2, request.VirtualCurrency).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(balance);
    // A price may use a code that currencies.json does not define, as seeding does not compare the
    // two. OpenBalances makes no row for such a code, and the purchase ends here.
    if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::VirtualCurrencyNotFound, "Unknown virtual currency");
    // Compared as a 64-bit value, without narrowing. A balance equal to the price passes and
    // leaves 0. As the price is 0 or more, a negative stored balance is refused too.
    if (balance.Int64(0) < price) return Outcome::Fail(ErrorCode::InsufficientFunds, "Insufficient funds");

    std::string error;
    if (!sqlite::Exec(db_, "BEGIN", error)) return AbortWrite(error);
    // Lowers the balance inside SQL, so the new value is computed from the row as it stands in the
    // transaction.
    Statement pay(db_, "UPDATE balances SET balance = balance - ? WHERE player_id = ? AND code = ?");
    if (!pay.Bind(1, price).Bind(2, signedIn_).Bind(3, request.VirtualCurrency).Run()) return AbortWrite(pay.error());
    ItemInstance bought;
    if (Outcome o = Grant(signedIn_, request.CatalogVersion, request.ItemId, request.VirtualCurrency, price, bought);
        !o.ok) {
        // Undoes the payment made just above. Returning without it would leave the transaction
        // open, and the next BEGIN on this connection would fail.
        RollBack();
        return o;
    }
    if (!sqlite::Exec(db_, "COMMIT", error)) return AbortWrite(error);
    // Filled after COMMIT, so the result does not list an item that the database has not kept.
    out.Items.push_back(std::move(bought));
    return Outcome::Ok();
}

// Adds or subtracts according to `add`; the amount itself is positive both ways. The balance is
// read and checked first, then written as a finished value between 0 and kMaxAmount.
EmbeddedBackend::Outcome EmbeddedBackend::DoModifyCurrency(const std::string& code, int amount, bool add,
                                                           ModifyUserVirtualCurrencyResult& out) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    // A negative amount would turn an addition into a subtraction and slip past the funds check,
    // which looks at subtractions alone.
    if (amount <= 0) return Outcome::Fail(ErrorCode::InvalidParams, "The amount must be above 0");
    if (Outcome o = OpenBalances(signedIn_); !o.ok) return o;
    Statement read(db_, "SELECT balance FROM balances WHERE player_id = ? AND code = ?");
    const int rc = read.Bind(1, signedIn_).Bind(2, code).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(read);
    if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::VirtualCurrencyNotFound, "Unknown virtual currency");
    int balance = 0;
    if (!StoredAmount(read.Int64(0), balance)) return {false, StoreError("the " + code + " balance is out of range")};
    // Written as a subtraction because balance + amount could overflow int. With a balance of
    // 2147483600 the room left is 47, so adding 100 is refused. StoredAmount has bounded the
    // balance, so the subtraction cannot overflow.
    if (add && amount > kMaxAmount - balance)
        return Outcome::Fail(ErrorCode::InvalidParams, "The balance would go above " + std::to_string(kMaxAmount));
    if (!add && amount > balance) return Outcome::Fail(ErrorCode::InsufficientFunds, "Insufficient funds");
    const int next = add ? balance + amount : balance - amount;
    Statement write(db_, "UPDATE balances SET balance = ? WHERE player_id = ? AND code = ?");
    if (!write.Bind(1, next).Bind(2, signedIn_).Bind(3, code).Run()) return Outcome::Failed(write);
    // The change is reported with its sign: subtracting 200 from 500 gives -200 and a new balance
    // of 300.
    out = {signedIn_, code, add ? amount : -amount, next};
    return Outcome::Ok();
}

// The checks in DoPurchase run when the queued work does, so two purchases queued together are
// judged one after the other, the second against the balance that the first left.
void EmbeddedBackend::PurchaseItem(const PurchaseItemRequest& request, ResultCallback<PurchaseItemResult> onResult,
                                   ErrorCallback onError) {
    Answer<PurchaseItemResult>(
        Call::PurchaseItem, [this, request](PurchaseItemResult& r) { return DoPurchase(request, r); },
        std::move(onResult), std::move(onError));
}

// Shares DoModifyCurrency with the subtracting call; the `true` selects adding. Each has its own
// Call value, so they are counted and given faults separately.
void EmbeddedBackend::AddUserVirtualCurrency(const AddUserVirtualCurrencyRequest& request,
                                             ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                             ErrorCallback onError) {
    Answer<ModifyUserVirtualCurrencyResult>(
        Call::AddUserVirtualCurrency,
        [this, request](ModifyUserVirtualCurrencyResult& r) {
            return DoModifyCurrency(request.VirtualCurrency, request.Amount, true, r);
        },
        std::move(onResult), std::move(onError));
}

// The request's amount is how much to take away and must be above 0; passing `false` makes it a
// subtraction. Taking more than the balance fails and changes nothing.
void EmbeddedBackend::SubtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& request,
                                                  ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                                  ErrorCallback onError) {
    Answer<ModifyUserVirtualCurrencyResult>(
        Call::SubtractUserVirtualCurrency,
        [this, request](ModifyUserVirtualCurrencyResult& r) {
            return DoModifyCurrency(request.VirtualCurrency, request.Amount, false, r);
        },
        std::move(onResult), std::move(onError));
}

} // namespace platform::backend
