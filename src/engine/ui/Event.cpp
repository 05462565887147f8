#include "engine/ui/Event.h"

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"

#include <cmath>
#include <limits>

namespace engine {
namespace detail {
namespace {

std::any FromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number()) {
        // An integer argument when it fits one, else a float; a number neither can hold is none.
        int whole = 0;
        if (j.is_number_integer() && FitWhole(ReadWhole(j), whole)) return whole;
        const double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
        return {};
    }
    if (j.is_string()) return j.get<std::string>();
    return {};
}

} // namespace

void InvokePersistentCall(const PersistentCall& call, const MethodArgs& eventArgs) {
    GameObject* go = call.target.get();
    if (!go) return; // the bound object is gone
    MethodArgs args = eventArgs;
    if (!call.argument.is_null()) args = MethodArgs{FromJson(call.argument)};
    bool handled = go->SendMessage(call.method, args, false);
    if (!handled && call.method == "SetActive" && args.size() == 1 && std::any_cast<bool>(&args[0])) {
        go->SetActive(std::any_cast<bool>(args[0]));
        handled = true;
    }
    if (!handled) Debug::LogError("Event binding: " + go->name + " has no method '" + call.method + "'");
}

} // namespace detail
} // namespace engine
