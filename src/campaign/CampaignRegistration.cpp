#include "campaign/CampaignRegistration.h"

#include "ai/AIRegistration.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CampaignSeams.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "campaign/CutsceneCameraHandler.h"
#include "campaign/LevelEndUi.h"
#include "campaign/ObjectiveMarker.h"
#include "campaign/RealtimeCutsceneHandler.h"
#include "campaign/RestingMarkers.h"
#include "campaign/RestingSystem.h"
#include "campaign/UI_CheckpointsProgress.h"
#include "campaign/UI_PauseScreenUI.h"
#include "engine/ComponentRegistry.h"
#include "framework/triggers/TriggerTypes.h"
#include "player/PlayerTypes.h"

void RegisterCampaignTypes() {
    RegisterAITypes();
    RegisterPlayerTypes();
    DeclareCampaignSeams();
    Velqo::Framework::RegisterTriggerTypes();
    auto& r = engine::ComponentRegistry::Get();

    r.RegisterStruct<ProgressCheckPointData>("ProgressCheckPointData")
        .Field("checkpointId", &ProgressCheckPointData::checkpointId)
        .Field("checkpointSpawnPoint", &ProgressCheckPointData::checkpointSpawnPoint)
        .Field("checkpointAfterCampId", &ProgressCheckPointData::checkpointAfterCampId);
    r.Register<BrawlerGameProgressController>("BrawlerGameProgressController")
        .Field("progressCheckPoints", &BrawlerGameProgressController::progressCheckPoints);

    r.Register<AreaReachedTrigger>("AreaReachedTrigger")
        .Base<Velqo::Framework::TriggerBase>()
        .Field("triggerCollider", &AreaReachedTrigger::triggerCollider)
        .Field("destroyOnComplete", &AreaReachedTrigger::destroyOnComplete);
    r.Register<CheckpointAreaTrigger>("CheckpointAreaTrigger")
        .Base<AreaReachedTrigger>()
        .Field("checkPointId", &CheckpointAreaTrigger::checkPointId);

    // in-engine cut-scenes
    r.Register<RealtimeCutsceneHandler>("RealtimeCutsceneHandler")
        .Field("MajorEntryTransform", &RealtimeCutsceneHandler::MajorEntryTransform);
    r.Register<CutsceneCameraHandler>("CutsceneCameraHandler");

    r.Register<RestingSystem>("RestingSystem");
    r.Register<IRestAnimationPlayingObject>("IRestAnimationPlayingObject");
    r.Register<ICampFire>("ICampFire");
    r.Register<RockRestPosition>("RockRestPosition")
        .Field("RestPosition", &RockRestPosition::RestPosition)
        .Field("RestEndPosition", &RockRestPosition::RestEndPosition)
        .Field("campId", &RockRestPosition::campId);

    // in-level panels
    r.Register<ObjectiveMarker>("ObjectiveMarker")
        .Field("Target", &ObjectiveMarker::Target)
        .Field("Marker", &ObjectiveMarker::Marker)
        .Field("DistanceTxt", &ObjectiveMarker::DistanceTxt)
        .Field("VisiblityRange", &ObjectiveMarker::VisiblityRange)
        .Field("safeArea", &ObjectiveMarker::safeArea);
    r.Register<UI_CheckpointsProgress>("UI_CheckpointsProgress")
        .Field("CheckpointNotCleared", &UI_CheckpointsProgress::CheckpointNotCleared)
        .Field("CheckpointCleared", &UI_CheckpointsProgress::CheckpointCleared)
        .Field("CheckPointFinalFlag", &UI_CheckpointsProgress::CheckPointFinalFlag)
        .Field("BarRect", &UI_CheckpointsProgress::BarRect)
        .Field("progressBar", &UI_CheckpointsProgress::progressBar)
        .Field("CheckPointStarHolder", &UI_CheckpointsProgress::CheckPointStarHolder)
        .Field("CheckPointStarPrefab", &UI_CheckpointsProgress::CheckPointStarPrefab);
    r.Register<UI_PauseScreenUI>("UI_PauseScreenUI")
        .Field("TutorialUI", &UI_PauseScreenUI::TutorialUI)
        .Field("Btn_Restart", &UI_PauseScreenUI::Btn_Restart)
        .Field("Btn_Tutorial", &UI_PauseScreenUI::Btn_Tutorial)
        .Field("soundBtnText", &UI_PauseScreenUI::soundBtnText);
    r.Register<LevelEndUi>("LevelEndUi")
        .Field("visibilityLayer", &LevelEndUi::visibilityLayer)
        .Field("redBg", &LevelEndUi::redBg)
        .Field("greenBg", &LevelEndUi::greenBg)
        .Field("redLeftLine", &LevelEndUi::redLeftLine)
        .Field("greenLeftLine", &LevelEndUi::greenLeftLine)
        .Field("redRightLine", &LevelEndUi::redRightLine)
        .Field("greenRightLine", &LevelEndUi::greenRightLine)
        .Field("colourBg", &LevelEndUi::colourBg)
        .Field("leftColourLine", &LevelEndUi::leftColourLine)
        .Field("rightColourLine", &LevelEndUi::rightColourLine)
        .Field("message", &LevelEndUi::message)
        .Field("gradeLabel", &LevelEndUi::gradeLabel)
        .Field("titleLabelLine1", &LevelEndUi::titleLabelLine1)
        .Field("titleLabel", &LevelEndUi::titleLabel)
        .Field("totalTime", &LevelEndUi::totalTime)
        .Field("damageDealt", &LevelEndUi::damageDealt)
        .Field("honorPoints", &LevelEndUi::honorPoints)
        .Field("lowHealthVingette", &LevelEndUi::lowHealthVingette)
        .Field("playerInfoHUDUI", &LevelEndUi::playerInfoHUDUI)
        .Field("shouldShowHonorRoadUI", &LevelEndUi::shouldShowHonorRoadUI);
}
