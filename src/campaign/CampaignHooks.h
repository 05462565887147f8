#pragma once
// What the campaign needs from pieces that are not built yet: the developer tools, the
// tutorial flow's switches and the front end's honor road. Each answers as a level
// without that piece does; the piece installs its answer (or implements the interface on
// one of its components, found by a scene search) when it exists.
#include <functional>

struct CampaignHooks {
    // The developer tools' switch that starts a level as if nothing were saved.
    static std::function<bool()>& LoadIgnoringMapProgressData();
};
