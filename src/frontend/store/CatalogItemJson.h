#pragma once
// Reading the back end's item records (catalogue items, sale-store items, owned instances)
// that the store services hand over as JSON text, and the game's own keys in a catalogue
// item's "CustomData" text. Records come from outside the program: anything that does not
// parse is refused with the reason, and numbers are range-checked before use.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The CustomData object, members in the order written.
using CustomDataJson = nlohmann::ordered_json;

struct CatalogItemJson {
    std::string ItemClass;
    std::string DisplayName;
    std::string Description;
    // "VirtualCurrencyPrices" in the order listed; amounts that are not finite numbers in
    // a float's range are left out.
    std::vector<std::pair<std::string, float>> VirtualCurrencyPrices;
    // "CustomData" parsed; an empty object when the record has none.
    CustomDataJson CustomData = CustomDataJson::object();

    // The price in a currency, or `absent` when it is not listed.
    float PriceIn(const std::string& code, float absent) const;
};

// None, with the reason in `why`, when the text is not a JSON object or its "CustomData"
// is neither absent, null, an object nor text holding a JSON object.
std::optional<CatalogItemJson> ParseCatalogItemJson(const std::string& json, std::string& why);

// A text member of CustomData; "" when absent or not text.
std::string CustomText(const CustomDataJson& customData, const char* key);
