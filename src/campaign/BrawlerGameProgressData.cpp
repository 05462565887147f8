/*
 * Turns a level's progress record into one line of JSON and back. Reading goes through a Reader
 * that remembers its first failure: from then on its getters leave their targets alone and return
 * false, so FromJson can list the fields flatly and test the outcome once at the end. Array gives
 * each element a Reader of its own and carries an inner failure outwards with the path to the bad
 * value. The key strings in ToJson and in the reading code must stay the same, because an
 * unmatched key counts as missing and silently leaves the default.
 */
#include "campaign/BrawlerGameProgressData.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Reads the fields of one JSON object; the first bad value stops it with a reason.
class Reader {
public:
    // Holds a reference, not a copy, so the parsed JSON must outlive the reader. `where` is the
    // path put before a key in error texts: empty at the top level, "equippedWeapons[0]." inside
    // the first weapon.
    Reader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    bool Int(const char* key, int& out) {
        const Json* v = Find(key);
        if (!v) return ok_;
        std::int64_t n = 0;
        // The unsigned case comes first because the library also calls an unsigned number an
        // integer. Comparing before the cast matters: 18446744073709551615 cast straight to 64-bit
        // signed would become -1 and pass the range test. A value written as 5.0 is a floating
        // number here and is refused.
        if (v->is_number_unsigned()) {
            const std::uint64_t u = v->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return Fail(key, "out of the 32-bit range");
            n = static_cast<std::int64_t>(u);
        } else if (v->is_number_integer()) {
            n = v->get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
                return Fail(key, "out of the 32-bit range");
        } else {
            return Fail(key, "not a whole number");
        }
        out = static_cast<int>(n);
        return ok_;
    }
    bool Float(const char* key, float& out) {
        const Json* v = Find(key);
        if (!v) return ok_;
        if (!v->is_number()) return Fail(key, "not a number");
        const double d = v->get<double>();
        // The value is judged as a double, before narrowing: 1e39 is finite as a double but above
        // the largest float, about 3.4e38, so it is refused. Whole numbers are accepted too.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return Fail(key, "not a finite 32-bit number");
        out = static_cast<float>(d);
        return ok_;
    }
    bool Bool(const char* key, bool& out) {
        const Json* v = Find(key);
        if (!v) return ok_;
        if (!v->is_boolean()) return Fail(key, "not a boolean");
        out = v->get<bool>();
        return ok_;
    }
    bool String(const char* key, std::string& out) {
        const Json* v = Find(key);
        if (!v) return ok_;
        if (!v->is_string()) return Fail(key, "not a string");
        out = v->get<std::string>();
        return ok_;
    }
    // Each element must be an object; `read` fills one entry from its reader.
    template <class T, class F>
    bool Array(const char* key, std::vector<T>& out, F read) {
        const Json* v = Find(key);
        if (!v) return ok_;
        if (!v->is_array()) return Fail(key, "not an array");
        // A key that is present replaces the list, even with an empty one; a missing key has
        // already returned and left the list as it was.
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            const Json& element = (*v)[i];
            const std::string where = where_ + key + "[" + std::to_string(i) + "].";
            if (!element.is_object()) {
                error_ = where_ + key + "[" + std::to_string(i) + "]: not an object";
                return ok_ = false;
            }
            // The entry starts from its type's defaults, so a key missing in one element never
            // picks up the value of the element before it.
            Reader inner(element, where);
            T entry;
            if (!read(inner, entry)) {
                // The inner text already carries the full path, such as "enemiesData[2].health:
                // not a whole number", so it is taken over unchanged. Entries read before the bad
                // one stay in `out`; FromJson drops the whole record in that case.
                error_ = inner.error_;
                return ok_ = false;
            }
            out.push_back(std::move(entry));
        }
        return ok_;
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    const Json* Find(const char* key) const {
        // Null means either a missing key or an earlier failure. The getters answer both with ok_,
        // which is true for the first and false for the second.
        if (!ok_) return nullptr;
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    bool Fail(const char* key, const char* why) {
        error_ = where_ + key + ": " + why;
        return ok_ = false;
    }

    const Json& object_;
    std::string where_;
    std::string error_;
    bool ok_ = true;
};

// The single results can be ignored because a failure sticks in the reader; r.ok() covers all
// three fields.
bool ReadWeapon(Reader& r, BrawlerGameProgressData::EquippedWeaponData& w) {
    r.Int("weaponId", w.weaponId);
    r.Int("lastDurability", w.lastDurability);
    r.Int("skinId", w.skinId);
    return r.ok();
}

bool ReadEnemy(Reader& r, BrawlerGameProgressData::EnemyData& e) {
    r.String("enemyName", e.enemyName);
    r.String("enemyType", e.enemyType);
    r.Int("health", e.health);
    r.Bool("killed", e.killed);
    return r.ok();
}

} // namespace

BrawlerGameProgressData BrawlerGameProgressData::Fresh(const std::string& levelName) {
    BrawlerGameProgressData data;
    data.levelName = levelName;
    return data;
}

std::string BrawlerGameProgressData::ToJson() const {
    // Made as an array explicitly: a default JSON value is null, so an empty list would be written
    // as null and refused on reading as "not an array".
    OrderedJson weapons = OrderedJson::array();
    for (const auto& w : equippedWeapons)
        weapons.push_back({{"weaponId", w.weaponId}, {"lastDurability", w.lastDurability}, {"skinId", w.skinId}});
    OrderedJson enemies = OrderedJson::array();
    for (const auto& e : enemiesData)
        enemies.push_back(
            {{"enemyName", e.enemyName}, {"enemyType", e.enemyType}, {"health", e.health}, {"killed", e.killed}});
    // The ordered JSON type keeps the keys as listed here; the plain one would sort them by name.
    const OrderedJson j = {{"levelName", levelName},
                           {"timeSpent", timeSpent},
                           {"health", health},
                           {"stamina", stamina},
                           {"checkPoint", checkPoint},
                           {"skinId", skinId},
                           {"totalDamageGiven", totalDamageGiven},
                           {"totalDamageTaken", totalDamageTaken},
                           {"highestHitStreak", highestHitStreak},
                           {"equippedWeapons", weapons},
                           {"enemiesData", enemies}};
    // Invalid UTF-8 in a name (it came from outside) is replaced rather than thrown on.
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<BrawlerGameProgressData> BrawlerGameProgressData::FromJson(const std::string& text, std::string* error) {
    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before anything else is asked of it.
    const Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    auto fail = [&](const std::string& why) -> std::optional<BrawlerGameProgressData> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail("not a JSON object");

    BrawlerGameProgressData data;
    Reader r(j, "");
    r.String("levelName", data.levelName);
    r.Float("timeSpent", data.timeSpent);
    r.Float("health", data.health);
    r.Float("stamina", data.stamina);
    r.Int("checkPoint", data.checkPoint);
    r.Int("skinId", data.skinId);
    r.Int("totalDamageGiven", data.totalDamageGiven);
    r.Int("totalDamageTaken", data.totalDamageTaken);
    r.Int("highestHitStreak", data.highestHitStreak);
    r.Array("equippedWeapons", data.equippedWeapons, ReadWeapon);
    r.Array("enemiesData", data.enemiesData, ReadEnemy);
    if (!r.ok()) return fail(r.error());
    return data;
}
