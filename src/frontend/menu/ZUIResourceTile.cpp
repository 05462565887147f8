/*
 * Fills a coin pack's tile from the store's strings. SetCoinPackText writes the texts, hands the
 * custom data to CoinPackTags::Parse and switches the tag objects by the result, then names the
 * tile, places it and picks its picture. Parsing falls back to defaults on bad data, so a tile is
 * still filled when its JSON is broken.
 */
#include "frontend/menu/ZUIResourceTile.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "frontend/menu/MenuSupport.h"

CoinPackTags CoinPackTags::Parse(const std::string& customData) {
    CoinPackTags tags;
    if (customData.empty()) return tags;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test catches.
    const auto json = nlohmann::json::parse(customData, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Debug::LogWarning("ZUIResourceTile: the pack's custom data is not a JSON object");
        return tags;
    }
    // Only a JSON true counts; a missing key, 1 or "true" reads as false.
    auto flag = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    tags.BestValue = flag("BestValue");
    tags.HotDeal = flag("HotDeal");
    // 25 is stored as 25, while -5, 12.5, "25" and 3000000000 leave the 0 and log a warning. A
    // missing key leaves 0 silently.
    if (const auto it = json.find("Discount"); it != json.end()) {
        if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= std::numeric_limits<int>::max())
            tags.Discount = static_cast<int>(it->get<long long>());
        else if (it->is_number_unsigned() && it->get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            tags.Discount = static_cast<int>(it->get<unsigned long long>());
        else
            engine::Debug::LogWarning("ZUIResourceTile: the pack's \"Discount\" is not a whole number from 0 up");
    }
    return tags;
}

void ZUIResourceTile::SetCoinPackText(int itemIndex, const std::string& prefix, const std::string& price,
                                      const std::string& productName, const std::string& customData) {
    MenuSupport::SetText(BtnText.get(), price);
    MenuSupport::SetText(TitleText.get(), productName);
    MenuSupport::SetText(prefixText.get(), prefix);
    const CoinPackTags tags = CoinPackTags::Parse(customData);
    MenuSupport::SetActive(BestValueTag, tags.BestValue);
    MenuSupport::SetActive(HotDealTag, tags.HotDeal);
    MenuSupport::SetActive(ExtraOfferCard, tags.Discount != 0);
    // With a Discount of 20, "*% EXTRA" becomes "20% EXTRA"; a text with no star is left alone.
    if (tags.Discount != 0)
        if (engine::Text* offer = ExtraOfferText.get())
            if (const auto star = offer->text.find('*'); star != std::string::npos)
                offer->text.replace(star, 1, std::to_string(tags.Discount));
    gameObject()->name = "ResourceTile " + std::to_string(itemIndex);
    engine::Transform* parent = transform()->parent();
    MenuSupport::PlaceInGrid(GetComponent<engine::RectTransform>(), itemIndex,
                             parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr);
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. With
    // three pictures, indices 1 and 2 change the sprite and 3 keeps it.
    if (itemIndex > 0 && static_cast<size_t>(itemIndex) < CoinImageRefs.size())
        if (engine::Image* coin = CoinImage.get()) coin->sprite = CoinImageRefs[static_cast<size_t>(itemIndex)];
}

// The button's text comes first and the title second; both are strings, so the compiler does not
// catch a swap.
void ZARNCoinPack::SetCoinPackText(const std::string& btnText, const std::string& titleText) {
    MenuSupport::SetText(BtnText.get(), btnText);
    MenuSupport::SetText(TitleText.get(), titleText);
}
