#pragma once
// The kit's shop screen (buying items with coins through the web database) and friends
// list (kept in the preferences and, for a signed-in account, on the web database).
#include <memory>
#include <string>
#include <vector>

#include "accounts/kv_PortekWebRequest.h"
#include "accounts/kv_ShopData.h"
#include "engine/Component.h"

class kv_ShopManager : public engine::Component {
public:
    std::vector<kv_ShopItemData> Items;

    // Buys with coins; false (logged) when it cannot be sent.
    bool BuyItem(const kv_ShopItemData& item);
    bool IsOwned(const kv_ShopItemData& item) const;

private:
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_FriendList : public engine::Component {
public:
    static constexpr const char* kPrefsKey = "kv.friends";
    std::vector<std::string> Friends;

    void Awake() override;
    // False with the reason logged when the name is refused.
    bool AddFriend(const std::string& name);
    void RemoveFriend(const std::string& name);

private:
    void Store();
    void SaveOnline();
    std::unique_ptr<kv_PortekWebRequest> request_;
    bool saving_ = false;
    bool saveAgain_ = false;
};
