/*
 * Keeps a single list of declared seams and runs each seam's isBound check at the moment of the
 * query, so the answer follows what is loaded then.
 */
#include "framework/match/Seams.h"

#include <algorithm>
#include <set>

#include "engine/Debug.h"
#include "engine/SessionState.h"

namespace Seams {

namespace {
std::vector<Seam>& Declared() {
    static std::vector<Seam> seams;
    return seams;
}
} // namespace

void Declare(Seam seam) {
    auto& seams = Declared();
    if (std::any_of(seams.begin(), seams.end(), [&](const Seam& s) { return s.name == seam.name; })) return;
    seams.push_back(std::move(seam));
}

// The returned pointers aim into the declared list, so use them before another Declare, which may
// move its elements.
std::vector<const Seam*> Unbound(Where where) {
    std::vector<const Seam*> out;
    for (const Seam& s : Declared())
        if (std::find(s.where.begin(), s.where.end(), where) != s.where.end() && !s.isBound()) out.push_back(&s);
    return out;
}

void LogUnbound(Where where) {
    static engine::SessionValue<std::set<std::string>> logged{{}};
    for (const Seam* s : Unbound(where))
        if (logged.get().insert(s->name).second)
            engine::Debug::LogWarning("Unbound seam " + s->name + ": nothing in the loaded scenes binds it (" + s->boundBy +
                                      ")");
}

} // namespace Seams
