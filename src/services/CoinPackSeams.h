#pragma once
// What the coin-pack screen needs of the front end's widgets, which the front end implements:
// a resource tile per pack (built from the screen's button template) and the result popup.
#include <string>

#include "services/InAppPurchaseService.h"

namespace engine {
class Button;
}

namespace Velqo::Framework::PlatformServices {

class IResourceTile {
public:
    virtual ~IResourceTile() = default;
    // index from 0, the store's currency code, its price text, the pack
    virtual void SetCoinPackText(int itemIndex, const std::string& prefix, const std::string& price,
                                 const StoreProduct& product) = 0;
    // The tile's buy button; none when the tile has none.
    virtual engine::Button* BuyButton() = 0;
};

class IPurchasePopup {
public:
    virtual ~IPurchasePopup() = default;
    virtual void SetupSuccessfulPurchase() = 0;
    virtual void ShowVantelPopup(const std::string& messageText) = 0;
};

// Declares the two for the menu (once per run).
void DeclareServiceSeams();

} // namespace Velqo::Framework::PlatformServices
