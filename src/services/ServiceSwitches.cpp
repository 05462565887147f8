/*
 * Answers whether a service is switched on by looking up the live facade and its title data on
 * every call, so nothing is cached and a changed value counts at the next read.
 */
#include "services/ServiceSwitches.h"

#include "services/PlatformServices.h"
#include "services/TitleDataService.h"

namespace Velqo::Framework::PlatformServices {

namespace {
std::shared_ptr<ITitleDataService> TitleData() {
    auto* facade = PlatformServices::Instance();
    return facade ? facade->GetService<ITitleDataService>() : nullptr;
}
} // namespace

// The comparison is exact: "True", "1" and an empty text all mean off.
bool TextSwitchOn(const std::string& value) { return value == "true"; }

bool TitleTextSwitch(const char* key) {
    auto titleData = TitleData();
    return TextSwitchOn(titleData ? titleData->GetData(key, "true") : "true");
}

bool TitleBoolSwitch(const char* key, bool defaultValue) {
    auto titleData = TitleData();
    return titleData ? titleData->GetBoolData(key, defaultValue) : defaultValue;
}

} // namespace Velqo::Framework::PlatformServices
