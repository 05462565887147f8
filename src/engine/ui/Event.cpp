#include "engine/ui/Event.h"

#include "engine/Debug.h"

namespace engine {
namespace detail {
namespace {

std::any FromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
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
