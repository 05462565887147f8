/*
 * Turns the honor road's designer data into numbers the screens can use, and back into stored
 * text. Load rejects an asset whose values or order would break the arithmetic, so the node loops
 * here can count on finite, ascending honor. From such a road a level score becomes a new honor
 * total, NodePositions lays the markers out by reward count, and PlaceOnRoad maps an honor onto
 * those positions. ParseHonorText and HonorText are the two directions of the saved value, and the
 * registration at the end names the fields.
 */
#include "frontend/honor/HonorRoadSO.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

// With the default ratio of 0.025, a previous honor of 100 and a score of 1200 give 100 + 30 =
// 130. The tutorial level replaces that sum instead of adding to it, so its score counts for
// nothing. The cap comes last and therefore limits the tutorial grant too.
float HonorRoadSO::HonorAfterLevel(float previous, float score, bool tutorialLevel, bool tutorialAlreadyRewarded) const {
    float honor = previous + HonorToScoreratio * score;
    if (tutorialLevel) honor = tutorialAlreadyRewarded ? previous : previous + TutorialHonor;
    return std::min(honor, MaxHonorValue);
}

std::string HonorRoadSO::GetMilestoneNameForHonor(float honor) const {
    std::string name;
    // There is no early exit: each later match overwrites the name, which leaves the furthest
    // milestone reached. Plain nodes in between don't clear it.
    for (const HonorNode& node : honorNodes)
        if (node.isMilestone && node.HonorValue <= honor) name = node.milestoneName;
    return name;
}

std::vector<int> HonorRoadSO::NodePositions() const {
    std::vector<int> xs;
    // The running total includes the node's own rewards, so nodes with 1 and 2 rewards land at 390
    // - 100 = 290 and 1170 - 100 = 1070. A node without rewards shares its predecessor's place, or
    // sits at -100 when it comes first. The sum is kept in 64 bits and cut to the int range only
    // when stored.
    long long rewardsSoFar = 0;
    for (const HonorNode& node : honorNodes) {
        rewardsSoFar += static_cast<long long>(node.rewards.size());
        const long long x = RewardSpacing * rewardsSoFar - FirstMarkerOffset;
        xs.push_back(static_cast<int>(std::min<long long>(x, std::numeric_limits<int>::max())));
    }
    return xs;
}

std::vector<std::string> HonorRoadSO::Problems() const {
    std::vector<std::string> problems;
    const auto usable = [](float v) { return std::isfinite(v) && v >= 0.f; };
    if (!usable(HonorToScoreratio)) problems.push_back("HonorToScoreratio is no finite number of 0 or more");
    if (!usable(MaxHonorValue)) problems.push_back("MaxHonorValue is no finite number of 0 or more");
    // Equal neighbours pass, since only a drop in honor counts as disorder. The scan carries on
    // after a problem so that one load can report them all.
    for (size_t k = 0; k < honorNodes.size(); ++k) {
        const float honor = honorNodes[k].HonorValue;
        if (!usable(honor))
            problems.push_back("honorNodes[" + std::to_string(k) + "].HonorValue is no finite number of 0 or more");
        else if (k > 0 && honor < honorNodes[k - 1].HonorValue)
            problems.push_back("honorNodes[" + std::to_string(k) + "] is below the node before it");
    }
    return problems;
}

std::shared_ptr<HonorRoadSO> HonorRoadSO::Load(const std::string& name) {
    auto road = engine::Resources::Load<HonorRoadSO>(name);
    if (!road) return nullptr;
    const std::vector<std::string> problems = road->Problems();
    if (problems.empty()) return road;
    // Every problem is logged before the asset is refused, and callers see the same null as for a
    // missing asset.
    for (const std::string& problem : problems) engine::Debug::LogError("Honor road '" + name + "': " + problem);
    return nullptr;
}

// Finds the last node reached, then interpolates between the two places around h. With nodes at
// honor 100 and 300 placed at 290 and 1070, h = 150 reaches node 0 and is a quarter of the way on:
// 290 + 780 * 0.25 = 485. Before the first node the segment starts at place 0 and honor 0; after
// the last it runs to the slider's width at the honor cap.
RoadPlace PlaceOnRoad(const HonorRoadSO& road, const std::vector<int>& xs, float sliderWidth, float h) {
    RoadPlace place;
    // The shorter of the two lists sets the limit, so a mismatch can't index past either one.
    const int n = static_cast<int>(std::min(xs.size(), road.honorNodes.size()));
    if (n == 0) return place; // an empty road: the start
    // Stops at the first node above h, which gives the right index only because the nodes ascend.
    for (int k = 0; k < n && h >= road.honorNodes[static_cast<size_t>(k)].HonorValue; ++k) place.lastReached = k;
    const int i = place.lastReached;
    // `span` of honor between two places `from` and `to`; a span of 0 puts h at `to`.
    auto between = [h](float from, float to, float honorFrom, float honorTo) {
        const float span = honorTo - honorFrom;
        return span > 0.f ? from + (to - from) * std::clamp((h - honorFrom) / span, 0.f, 1.f) : to;
    };
    const auto x = [&](int k) { return static_cast<float>(xs[static_cast<size_t>(k)]); };
    const auto honorAt = [&](int k) { return road.honorNodes[static_cast<size_t>(k)].HonorValue; };
    if (i < 0)
        place.position = between(0.f, x(0), 0.f, honorAt(0));
    else if (i < n - 1)
        place.position = between(x(i), x(i + 1), honorAt(i), honorAt(i + 1));
    else
        place.position = between(x(i), sliderWidth, honorAt(i), road.MaxHonorValue);
    return place;
}

std::optional<float> ParseHonorText(const std::string& text) {
    if (text.empty()) return 0.f;
    float value = 0.f;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be consumed. "12,5" stops at the comma with 12 already read, and
    // without the end check it would pass as 12.
    if (ec != std::errc() || at != end) {
        // The device's own format (a decimal comma, say), as older builds wrote it.
        const std::string copy = text;
        char* stop = nullptr;
        const double device = std::strtod(copy.c_str(), &stop);
        if (stop == copy.c_str() || *stop != '\0') return std::nullopt;
        value = static_cast<float>(device);
    }
    // Both parsers accept words such as "inf" and "nan", so the range is checked after parsing.
    if (!std::isfinite(value) || value < 0.f) return std::nullopt;
    return value;
}

std::string HonorText(float honor) {
    char buffer[32];
    // to_chars ignores the locale and writes no terminator, hence the string is built from the
    // returned end.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, honor);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Registered from the inside out: the enum, the reward that uses it, the node that holds rewards,
// then the road that holds nodes.
void RegisterHonorRoadData() {
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterEnum<RewardType>({{"SOFT_CURRENCY", RewardType::SOFT_CURRENCY},
                                {"SKIN_UNLOCK", RewardType::SKIN_UNLOCK},
                                {"CHARACTER_SKIN_UNLOCK", RewardType::CHARACTER_SKIN_UNLOCK}});
    r.RegisterStruct<PlayerReward>("PlayerReward")
        .Field("honorRewardId", &PlayerReward::honorRewardId)
        .Field("storeProductId", &PlayerReward::storeProductId)
        .Field("rwardType", &PlayerReward::rwardType)
        .Field("rewardValue", &PlayerReward::rewardValue)
        .Field("iconImage", &PlayerReward::iconImage)
        .Field("itemPreview", &PlayerReward::itemPreview)
        .Field("iconCustomGlow", &PlayerReward::iconCustomGlow)
        .Field("itemName", &PlayerReward::itemName)
        .Field("customNameColor", &PlayerReward::customNameColor)
        .Field("itemDescription", &PlayerReward::itemDescription)
        .Field("customDescColor", &PlayerReward::customDescColor)
        .Field("glowFx", &PlayerReward::glowFx);
    r.RegisterStruct<HonorNode>("HonorNode")
        .Field("NodeNumber", &HonorNode::NodeNumber)
        .Field("HonorValue", &HonorNode::HonorValue)
        .Field("rewards", &HonorNode::rewards)
        .Field("isMilestone", &HonorNode::isMilestone)
        .Field("milestoneName", &HonorNode::milestoneName);
    r.RegisterStruct<HonorRoadSO>("HonorRoadSO")
        .Field("honorNodes", &HonorRoadSO::honorNodes)
        .Field("HonorToScoreratio", &HonorRoadSO::HonorToScoreratio)
        .Field("MaxHonorValue", &HonorRoadSO::MaxHonorValue);
}
