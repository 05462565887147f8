/*
 * Keeps the player's strings in a local map and mirrors writes to the back end. Initialize merges
 * the stored data into the map, GetUserData reads only the map, and SetUserData changes the map
 * first and sends afterwards. FetchUpdatedUserDataAndCall goes past the map to ask the back end
 * for one key.
 */
#include "services/UserDataService.h"

#include "engine/Debug.h"
#include "services/BackendCall.h"
#include "services/BackendManager.h"

namespace Velqo::Framework::PlatformServices {
namespace backend = platform::backend;

namespace {
const char* kPlace = "PlatformServices :: BackendUserDataService : ";
} // namespace

BackendUserDataService::BackendUserDataService() {
    // A missing player id is only logged; the object is still built, and later requests carry the
    // empty id.
    if (BackendManager::BackendPlayerId.empty())
        engine::Debug::LogError(std::string(kPlace) + "created without back-end sign-in");
}

void BackendUserDataService::Initialize(std::function<void(bool)> callback) {
    auto self = WeakSelf(this);
    auto onError = [callback](const backend::BackendError& e) {
        engine::Debug::LogError(std::string(kPlace) + "Initialize : " + e.ErrorMessage);
        if (callback) callback(false);
    };
    WithBackend(
        [&](backend::IBackendClient& c) {
            c.GetUserData({BackendManager::BackendPlayerId, std::nullopt},
                          [self, callback](const backend::GetUserDataResult& r) {
                              auto me = self.lock();
                              // With the service gone the callback is not run, whereas a failure
                              // reports false regardless.
                              if (!me) return;
                              // Merges key by key: the back end's value wins over a local one, and
                              // keys it does not hold stay.
                              for (const auto& [key, value] : r.Data) me->LocalData[key] = value;
                              if (callback) callback(true);
                          },
                          onError);
        },
        onError);
}

std::string BackendUserDataService::GetUserData(const std::string& key) {
    auto it = LocalData.find(key);
    // An unknown key and a stored empty string look the same to the caller.
    return it == LocalData.end() ? std::string() : it->second;
}

void BackendUserDataService::SetUserData(const std::string& key, const std::string& value) {
    // Written before the request, so GetUserData sees the value at once; a failed update is logged
    // and the local value stays.
    LocalData[key] = value;
    auto onError = [](const backend::BackendError& e) {
        engine::Debug::LogError(std::string(kPlace) + "SetUserData : " + e.ErrorMessage);
    };
    WithBackend(
        [&](backend::IBackendClient& c) {
            c.UpdateUserData({{{key, value}}},
                             [key](const backend::UpdateUserDataResult& r) {
                                 engine::Debug::Log(std::string(kPlace) + "SetUserData : " + key + " stored, version " +
                                                    std::to_string(r.DataVersion));
                             },
                             onError);
        },
        onError);
}

void BackendUserDataService::FetchUpdatedUserDataAndCall(const std::string& key,
                                                         std::function<void(const std::string&)> callback) {
    auto self = WeakSelf(this);
    auto onError = [](const backend::BackendError& e) {
        engine::Debug::LogError(std::string(kPlace) + "FetchUpdatedUserDataAndCall : " + e.ErrorMessage);
    };
    WithBackend(
        [&](backend::IBackendClient& c) {
            c.GetUserData({BackendManager::BackendPlayerId, std::vector<std::string>{key}},
                          [self, key, callback](const backend::GetUserDataResult& r) {
                              auto it = r.Data.find(key);
                              // No call back and no local change when the key is absent; a failed
                              // request is likewise only logged.
                              if (it == r.Data.end()) return;
                              std::string value = it->second;
                              // Runs even when the service is gone, and before the local copy
                              // changes: GetUserData called from here still gives the earlier
                              // value.
                              if (callback) callback(value);
                              if (auto me = self.lock()) me->LocalData[key] = value;
                          },
                          onError);
        },
        onError);
}

} // namespace Velqo::Framework::PlatformServices
