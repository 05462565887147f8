#pragma once
// What the campaign asks of the developer tools. Without them a level loads its saved
// progress as usual.
#include <functional>

struct CampaignHooks {
    // The developer tools' switch that starts a level as if nothing were saved.
    static std::function<bool()>& LoadIgnoringMapProgressData();
    // Whether the developer tools installed it.
    static std::function<bool()> LoadIgnoringMapProgressDataInstalled();
};
