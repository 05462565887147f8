#pragma once
// The seams of the game: interfaces (and installed hooks) that a lower layer declares for a
// higher one, each with the scenes that need it bound and the piece that binds it. A level
// or the menu checks them when it starts and logs, once per name, each one nothing binds, so
// a missing binding is never silent.
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SessionState.h"

namespace Seams {

enum class Where { Menu, Level };

struct Seam {
    std::string name;
    std::vector<Where> where;
    std::string boundBy; // the piece that implements or installs it
    std::function<bool()> isBound;
};

// Declares a seam once; a second declaration of the same name is ignored.
void Declare(Seam seam);

// A seam that a live component implements (found through the engine's index).
template <class I>
void DeclareInterface(const char* name, std::vector<Where> where, const char* boundBy) {
    Declare({name, std::move(where), boundBy, [] { return engine::FindObjectOfType<I>(true) != nullptr; }});
}

// Whether a hook holds something other than its initial answer (it was installed).
template <class Sig>
std::function<bool()> Installed(engine::SessionValue<std::function<Sig>>& hook) {
    return [&hook] {
        const auto& now = hook.get();
        const auto& initial = hook.initial();
        return now && (!initial || now.target_type() != initial.target_type());
    };
}

// The seams of `where` that nothing binds now, in declaration order.
std::vector<const Seam*> Unbound(Where where);
// Logs each of them as a warning, once per name in an engine session.
void LogUnbound(Where where);

} // namespace Seams
