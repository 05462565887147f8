#pragma once
// The player's key/value strings on the back end, with a local copy that answers reads at once.
#include <map>
#include <string>

#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

class IUserDataService : public IGameService {
public:
    virtual void SetUserData(const std::string& key, const std::string& value) = 0;
    virtual std::string GetUserData(const std::string& key) = 0;
    // Calls back only when the back end holds the key.
    virtual void FetchUpdatedUserDataAndCall(const std::string& key, std::function<void(const std::string&)> callback) = 0;
};

class BackendUserDataService : public IUserDataService {
public:
    BackendUserDataService();
    std::string ClassName() const override { return "BackendUserDataService"; }
    bool IsServiceEnabled() override { return true; }
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    void SetUserData(const std::string& key, const std::string& value) override;
    std::string GetUserData(const std::string& key) override;
    void FetchUpdatedUserDataAndCall(const std::string& key, std::function<void(const std::string&)> callback) override;

    std::map<std::string, std::string> LocalData;
};

} // namespace Velqo::Framework::PlatformServices
