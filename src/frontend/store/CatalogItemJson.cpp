/*
 * Turns untrusted JSON text into typed records without throwing. Parsing runs in two stages: first
 * the outer record, then its custom data, which may be an object or JSON text inside a string.
 * Single bad members are dropped or read as empty, while a bad outer structure or bad custom data
 * refuses the whole record.
 */
#include "frontend/store/CatalogItemJson.h"

#include <cmath>
#include <limits>

namespace {

std::string TextMember(const CustomDataJson& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// A listed price of 0 is returned as 0, so callers can tell free from unlisted by passing a value
// such as -1 for `absent`.
float CatalogItemJson::PriceIn(const std::string& code, float absent) const {
    for (const auto& [listed, amount] : VirtualCurrencyPrices)
        if (listed == code) return amount;
    return absent;
}

std::string CustomText(const CustomDataJson& customData, const char* key) { return TextMember(customData, key); }

std::optional<CatalogItemJson> ParseCatalogItemJson(const std::string& json, std::string& why) {
    const CustomDataJson record = CustomDataJson::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!record.is_object()) {
        why = "the item's JSON does not parse as an object";
        return std::nullopt;
    }
    CatalogItemJson out;
    out.ItemClass = TextMember(record, "ItemClass");
    out.DisplayName = TextMember(record, "DisplayName");
    out.Description = TextMember(record, "Description");
    if (auto prices = record.find("VirtualCurrencyPrices"); prices != record.end() && prices->is_object()) {
        for (const auto& [code, amount] : prices->items()) {
            if (!amount.is_number()) continue;
            const double value = amount.get<double>();
            // Checked as a double, before narrowing: 1e300 is left out, so PriceIn later reports
            // that currency as absent.
            if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) continue;
            out.VirtualCurrencyPrices.emplace_back(code, static_cast<float>(value));
        }
    }
    auto custom = record.find("CustomData");
    if (custom == record.end() || custom->is_null() ||
        (custom->is_string() && custom->get_ref<const std::string&>().empty()))
        return out;
    if (custom->is_object()) {
        out.CustomData = *custom;
        return out;
    }
    if (custom->is_string()) {
        // The string holds JSON of its own and needs a second parse. Text such as "[1]" parses but
        // is an array, so it is refused too.
        CustomDataJson parsed = CustomDataJson::parse(custom->get<std::string>(), nullptr, false);
        if (parsed.is_object()) {
            out.CustomData = std::move(parsed);
            return out;
        }
    }
    why = "its \"CustomData\" does not parse as a JSON object";
    return std::nullopt;
}
