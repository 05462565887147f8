#pragma once
// The HUD marker that points the player to the next camp: it follows the camp on the
// screen within the safe area (pinned to an edge when the camp is behind the camera),
// shows the distance, hides in combat and close to the camp, and only ever moves forward
// along the camps as the bot spawner reports them clear.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "player/PlayerHooks.h"

class CampController;
namespace Velqo::Framework::AI {
class BotSpawnManager;
}

class ObjectiveMarker : public engine::Component, public IObjectiveMarker {
public:
    engine::Ref<engine::Transform> Target; // none: hidden
    engine::Ref<engine::Image> Marker;
    engine::Ref<engine::Text> DistanceTxt;
    float VisiblityRange = 8.f; // shown only at least this far away
    float DistanceToTarget = 0.f;
    engine::Ref<engine::RectTransform> safeArea; // none: the whole screen
    bool Init = false;
    engine::Ref<engine::RectTransform> MarkerObjectRect; // the marker's parent
    float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
    std::vector<engine::Ref<CampController>> CampFireCamps; // ordered by camp id
    engine::Ref<Velqo::Framework::AI::BotSpawnManager> BotSpawnManager_;
    int currentCampID = 0;

    static constexpr float InitializeAfter = 0.5f;

    ObjectiveMarker();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void Initialize();
    void RefreshScreen();
    void SetMarkerTo(int campId);
    void SetMarkerToNextCamp(int clearedCamp) { SetMarkerTo(clearedCamp + 1); }
    void DisableMarker();

    // IObjectiveMarker: the game manager writes the distance every frame.
    engine::Transform* MarkerTarget() const override { return Target.get(); }
    void SetDistanceToTarget(float distance) override { DistanceToTarget = distance; }

private:
    void Show(bool visible);

    InterfaceRef<ICameraDirector> cameraDirector_;
};
