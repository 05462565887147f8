/*
 * Buys shop items with coins and keeps the friends list, both through the web database. A purchase
 * is checked against the local user, sent as the complete new purchase list, and applied locally
 * once the server confirms it. The friends list works the other way round: a change takes effect
 * locally and in the preferences at once, and is then sent for accounts that are signed in and not
 * guests. Each component creates its request object on first use.
 */
#include "accounts/kv_ShopManager.h"

#include <algorithm>

#include "accounts/kv_DataBase.h"
#include "engine/Debug.h"
#include "framework/settings/kv_GameData.h"
#include "platform/prefs/PlayerPrefs.h"

// ---------------------------------------------------------------- shop

bool kv_ShopManager::IsOwned(const kv_ShopItemData& item) const {
    const kv_DataBase* db = kv_DataBase::Instance();
    return db && db->isLogged() && db->LocalUser.ShopData.isItemPurchase(item);
}

// True means the request went out, not that the item is owned; that changes when the answer
// arrives. Having exactly the price is enough: 100 coins buy an item of 100.
bool kv_ShopManager::BuyItem(const kv_ShopItemData& item) {
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db || !db->isLogged() || db->isGuest()) {
        engine::Debug::Log("You have to log in with an account in order to make a purchase.");
        return false;
    }
    if (IsOwned(item)) return false;
    if (db->LocalUser.Coins < item.Price) {
        engine::Debug::Log("Not enough coins for " + item.Name);
        return false;
    }
    // Works on a copy, so a refused or failed purchase leaves the local record untouched. The
    // whole list is sent: owning {0,3} and buying type 1, ID 7 sends "0,3-1,7-".
    auto owned = db->LocalUser.ShopData.ShopPurchases;
    const kv_ShopPurchase bought{static_cast<int>(item.Type), item.ID};
    owned.push_back(bought);
    const std::string line = kv_ShopData::CompilePurchases(owned);
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::ShopPurchase(db->LocalUser.LoginName, db->LocalUser.ID, item.Price, line, db->Secret()),
                   [bought, line, price = item.Price](const PortekResult& r) {
                       if (r.isError()) return r.PrintError();
                       if (r.WWW.body.find("done") == std::string::npos) return engine::Debug::Log(r.WWW.body);
                       engine::Debug::Log("Purchase successfully");
                       // The database is fetched again because the user may have signed out while
                       // the request was under way.
                       if (kv_DataBase* base = kv_DataBase::Instance(); base && base->isLogged()) {
                           base->LocalUser.ShopData.AddPurchase(bought);
                           base->LocalUser.ShopData.PurchasesSource = line;
                           base->LocalUser.Coins -= price;
                           base->FireUpdateData();
                       }
                   });
    return true;
}

// ---------------------------------------------------------------- friends

void kv_FriendList::Awake() {
    // The preferences are read first, and a non-empty list from the account then replaces them. An
    // empty account list leaves the local friends in place.
    const std::string stored = platform::PlayerPrefs::GetString(kPrefsKey);
    Friends.clear();
    if (!stored.empty()) Friends = Portek::Split(stored, '/');
    if (const kv_DataBase* db = kv_DataBase::Instance(); db && db->isLogged() && !db->LocalUser.FriendList.empty())
        Friends = db->LocalUser.FriendList;
}

bool kv_FriendList::AddFriend(const std::string& name) {
    const kv_GameData* game = kv_GameData::Instance();
    // 25 is the limit when there are no game settings. With it the 25th friend is accepted and the
    // 26th refused.
    const int max = game ? game->MaxFriendsAdded : 25;
    const kv_DataBase* db = kv_DataBase::Instance();
    std::string refused;
    // Store joins names with "/" and Awake splits on it, so a name containing one would come back
    // as two friends. The first check that fails supplies the logged reason.
    if (name.empty() || name.find_first_of("/|") != std::string::npos) refused = "That name can't be added.";
    else if (static_cast<int>(Friends.size()) >= max) refused = "Max friends reached!";
    else if (std::find(Friends.begin(), Friends.end(), name) != Friends.end()) refused = "Already has added this friend.";
    else if (db && db->isLogged() && (name == db->LocalUser.NickName || name == db->LocalUser.LoginName))
        refused = "You can't add yourself.";
    if (!refused.empty()) {
        engine::Debug::Log(refused);
        return false;
    }
    Friends.push_back(name);
    Store();
    return true;
}

void kv_FriendList::RemoveFriend(const std::string& name) {
    const auto before = Friends.size();
    std::erase(Friends, name);
    // Saves after a real change, so removing an unknown name costs no request.
    if (Friends.size() != before) Store();
}

void kv_FriendList::Store() {
    std::string line;
    // The separator goes in front of each name but the first, so "a" and "b" give "a/b" with no
    // empty piece at the ends.
    for (size_t i = 0; i < Friends.size(); ++i) line += (i ? "/" : "") + Friends[i];
    platform::PlayerPrefs::SetString(kPrefsKey, line);
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db || !db->isLogged() || db->isGuest()) return;
    db->LocalUser.FriendList = Friends;
    SaveOnline();
}

// The web database keeps the last list it is sent, and two saves on their way at once can be
// answered in either order: one save is in flight at a time, and the newest list follows it.
void kv_FriendList::SaveOnline() {
    if (saving_) {
        // However many changes arrive meanwhile, one flag is enough, because the follow-up reads
        // Friends when it is sent. Adding A, B and C quickly sends A, then A/B/C.
        saveAgain_ = true;
        return;
    }
    kv_DataBase* db = kv_DataBase::Instance();
    if (!db || !db->isLogged() || db->isGuest()) return;
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    // Set before sending, so an answer that arrived during the call could not have its reset
    // overwritten.
    saving_ = true;
    // The answer comes only while this component lives.
    request_->Send(Portek::SaveFriends(db->LocalUser.LoginName, Friends, db->Secret()), [this](const PortekResult& r) {
        // Must be cleared before the follow-up below, or SaveOnline would just set the flag again
        // and return. A failed save is logged, and a waiting newer list is still sent.
        saving_ = false;
        if (r.isError())
            r.PrintError();
        else if (r.WWW.body.find("save") == std::string::npos)
            engine::Debug::Log(r.WWW.body);
        if (saveAgain_) {
            saveAgain_ = false;
            SaveOnline();
        }
    });
}
