/*
 * Builds the table through which scene data, which knows only strings, reaches the campaign's C++
 * types and members. It first runs the registrations the campaign builds on, then adds its own
 * types to the same registry. Components go in with Register, plain value records with
 * RegisterStruct, and enum values by name. A type that others contain or derive from is entered
 * ahead of them where both are registered here, as with the cut-scene clip records and the area
 * triggers. State that a component works out at run time is left out.
 */
#include "campaign/CampaignRegistration.h"

#include "ai/AIRegistration.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CampaignSeams.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "campaign/CutSceneModuleHandler.h"
#include "campaign/CutsceneCameraHandler.h"
#include "campaign/LevelEndUi.h"
#include "campaign/ObjectiveMarker.h"
#include "campaign/RealtimeCutsceneHandler.h"
#include "campaign/RestingMarkers.h"
#include "campaign/RestingSystem.h"
#include "campaign/TutorialHandler.h"
#include "campaign/TutorialUIManager.h"
#include "campaign/UI_CheckpointsProgress.h"
#include "campaign/UI_PauseScreenUI.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "framework/triggers/TriggerTypes.h"
#include "player/CineCameraController.h"
#include "player/PlayerTypes.h"

// RegisterCampaignLevelTypes calls this before adding its own components, so a type needed by both
// belongs here.
void RegisterCampaignTypes() {
    RegisterAITypes();
    RegisterPlayerTypes();
    // Declares the hooks that a level looks up from other layers; unlike its neighbours it adds no
    // component type.
    DeclareCampaignSeams();
    // Runs before the area triggers below, which name TriggerBase as their base.
    Velqo::Framework::RegisterTriggerTypes();
    // The reference matters: the entries have to land in the shared registry, not in a local copy
    // of it.
    auto& r = engine::ComponentRegistry::Get();

    // A plain record without a component's life cycle, hence RegisterStruct. It is entered ahead
    // of the progress controller.
    r.RegisterStruct<ProgressCheckPointData>("ProgressCheckPointData")
        .Field("checkpointId", &ProgressCheckPointData::checkpointId)
        .Field("checkpointSpawnPoint", &ProgressCheckPointData::checkpointSpawnPoint)
        .Field("checkpointAfterCampId", &ProgressCheckPointData::checkpointAfterCampId);
    r.Register<BrawlerGameProgressController>("BrawlerGameProgressController")
        .Field("progressCheckPoints", &BrawlerGameProgressController::progressCheckPoints);

    // Base names the parent class, and the fields listed here are the ones this level of the
    // hierarchy contributes.
    r.Register<AreaReachedTrigger>("AreaReachedTrigger")
        .Base<Velqo::Framework::TriggerBase>()
        .Field("triggerCollider", &AreaReachedTrigger::triggerCollider)
        .Field("destroyOnComplete", &AreaReachedTrigger::destroyOnComplete);
    // Builds on the AreaReachedTrigger entry just above, so triggerCollider and destroyOnComplete
    // are not repeated. The one field added is the id that CheckpointEnemyManager::Start copies
    // from the trigger on its own object.
    r.Register<CheckpointAreaTrigger>("CheckpointAreaTrigger")
        .Base<AreaReachedTrigger>()
        .Field("checkPointId", &CheckpointAreaTrigger::checkPointId);

    // in-engine cut-scenes
    r.Register<RealtimeCutsceneHandler>("RealtimeCutsceneHandler")
        .Field("MajorEntryTransform", &RealtimeCutsceneHandler::MajorEntryTransform);
    // No fields to bind: its constructor registers OnCameraAnimtionComplete for calls by name, and
    // the animation event supplies the rest.
    r.Register<CutsceneCameraHandler>("CutsceneCameraHandler");

    // video cut-scenes
    r.RegisterStruct<PlatformCutSceneClip>("PlatformCutSceneClip")
        .Field("AndroidClip", &PlatformCutSceneClip::AndroidClip)
        .Field("iOSClip", &PlatformCutSceneClip::iOSClip);
    // Holds a PlatformCutSceneClip by value, which is why that struct is registered first.
    // CutSceneName is the key that GetCutSceneClip compares exactly, so its spelling must agree
    // with the names passed to StartCutScene.
    r.RegisterStruct<PlatformCutScene>("PlatformCutScene")
        .Field("CutSceneName", &PlatformCutScene::CutSceneName)
        .Field("platformCutSceneClip", &PlatformCutScene::platformCutSceneClip);
    // A struct and not a component, because the table is loaded as a named resource by the pathSO
    // property below instead of sitting on a scene object.
    r.RegisterStruct<CutScenePathSO>("CutScenePathSO").Field("platformCutScenes", &CutScenePathSO::platformCutScenes);
    // AudioVolume, cutScenePlaying and currentCutScene are public too but stay out of the list:
    // the handler sets them itself while running, and scene values would be overwritten or mislead
    // it.
    r.Register<CutSceneModuleHandler>("CutSceneModuleHandler")
        .Field("CutSceneUI", &CutSceneModuleHandler::CutSceneUI)
        .Field("CutScenePlayer", &CutSceneModuleHandler::CutScenePlayer)
        .Field("tempIntroClip", &CutSceneModuleHandler::tempIntroClip)
        .Field("TextureTargetRef", &CutSceneModuleHandler::TextureTargetRef)
        .Property<std::string>("pathSO", [](CutSceneModuleHandler& h, const std::string& name) {
            // Scene data holds the name of the table, while the member is a shared pointer to the
            // loaded table, so a setter does the conversion. StartCutScene tests the pointer and
            // plays nothing when it is null.
            h.pathSO = engine::Resources::Load<CutScenePathSO>(name);
        });
    // There is no field for the cut-scene's name because ExecuteTrigger takes it from the object's
    // tag. What the designer links here is the handler that plays it.
    r.Register<CutSceneTrigger>("CutSceneTrigger")
        .Base<AreaReachedTrigger>()
        .Field("cutSceneModuleHandler", &CutSceneTrigger::cutSceneModuleHandler);

    // tutorial
    r.RegisterEnum<TutorialType>({{"TimerBased", TutorialType::TimerBased},
                                  {"InputBased", TutorialType::InputBased},
                                  {"EventBased", TutorialType::EventBased}});
    // The scene key is TutorialType although the member is tutorialType, so the string must not be
    // "corrected" to match the member. Its value is written as one of the three enum names bound
    // just above, for example TimerBased.
    r.RegisterStruct<Tutorial>("Tutorial")
        .Field("Name", &Tutorial::Name)
        .Field("ID", &Tutorial::ID)
        .Field("TutorialDescription", &Tutorial::TutorialDescription)
        .Field("TutorialType", &Tutorial::tutorialType)
        .Field("Timer_", &Tutorial::Timer_)
        .Field("InputObject", &Tutorial::InputObject);
    r.Register<AreaMarker>("AreaMarker")
        .Field("Pointer", &AreaMarker::Pointer)
        .Field("Pointer_Canvas", &AreaMarker::Pointer_Canvas)
        .Field("IsPointerInCanvas", &AreaMarker::IsPointerInCanvas)
        .Field("AnimationAmplitude", &AreaMarker::AnimationAmplitude)
        .Field("AnimationSpeed", &AreaMarker::AnimationSpeed);
    // Some keys end in an underscore, such as ObjectiveMarker_ here and Timer_ above. The
    // underscore is part of the key that scene data has to use.
    r.Register<TutorialHandler>("TutorialHandler")
        .Field("TutorialUI", &TutorialHandler::TutorialUI)
        .Field("Tutorials", &TutorialHandler::Tutorials)
        .Field("AreaMarkers", &TutorialHandler::AreaMarkers)
        .Field("Weapon_Axe", &TutorialHandler::Weapon_Axe)
        .Field("GateAnim", &TutorialHandler::GateAnim)
        .Field("RestingStone", &TutorialHandler::RestingStone)
        .Field("cineCameraControl", &TutorialHandler::cineCameraControl)
        .Field("ObjectiveMarker_", &TutorialHandler::ObjectiveMarker_);
    // Entered ahead of TutorialUIManager, as the other value records are ahead of the components
    // that follow them.
    r.RegisterStruct<PulseKey>("PulseKey").Field("time", &PulseKey::time).Field("value", &PulseKey::value);
    // A long list of separate bindings: each pairs one key with one member, so adding a member to
    // the class does not expose it to scene data until it gets a line here.
    r.Register<TutorialUIManager>("TutorialUIManager")
        .Field("ImagePanel", &TutorialUIManager::ImagePanel)
        .Field("TextPanel", &TutorialUIManager::TextPanel)
        .Field("DescText", &TutorialUIManager::DescText)
        .Field("CameraTutorialObj", &TutorialUIManager::CameraTutorialObj)
        .Field("PointerSwipe", &TutorialUIManager::PointerSwipe)
        .Field("TutorialOverlay", &TutorialUIManager::TutorialOverlay)
        .Field("PointerWobble", &TutorialUIManager::PointerWobble)
        .Field("ButtonHighlighter", &TutorialUIManager::ButtonHighlighter)
        .Field("PointerOffset", &TutorialUIManager::PointerOffset)
        .Field("ActivateAfterSeconds", &TutorialUIManager::ActivateAfterSeconds)
        .Field("TapToContinue", &TutorialUIManager::TapToContinue)
        .Field("PulseCurve", &TutorialUIManager::PulseCurve)
        .Field("PulseSpeed", &TutorialUIManager::PulseSpeed)
        .Field("ObjectiveMarkerAnimator", &TutorialUIManager::ObjectiveMarkerAnimator)
        .Field("FloatingJoystick", &TutorialUIManager::FloatingJoystick)
        .Field("Joystick", &TutorialUIManager::Joystick)
        .Field("FightMode", &TutorialUIManager::FightMode)
        .Field("SwitchMeleeToHand", &TutorialUIManager::SwitchMeleeToHand)
        .Field("SwitchMeleeToWeapon", &TutorialUIManager::SwitchMeleeToWeapon)
        .Field("WeaponSwitch", &TutorialUIManager::WeaponSwitch)
        .Field("Hand_Attack", &TutorialUIManager::Hand_Attack)
        .Field("Hand_SK1", &TutorialUIManager::Hand_SK1)
        .Field("Hand_SK2", &TutorialUIManager::Hand_SK2)
        .Field("Melee_Attack", &TutorialUIManager::Melee_Attack)
        .Field("Melee_SK1", &TutorialUIManager::Melee_SK1)
        .Field("Melee_SK2", &TutorialUIManager::Melee_SK2)
        .Field("Evade", &TutorialUIManager::Evade)
        .Field("Block", &TutorialUIManager::Block)
        .Field("Rest", &TutorialUIManager::Rest);

    r.Register<RestingSystem>("RestingSystem");
    // Despite the interface-like name this is a concrete component: CampfireRestingStoneHandler
    // adds it to stones with AddComponent. Registering it also lets a scene place the marker
    // directly.
    r.Register<IRestAnimationPlayingObject>("IRestAnimationPlayingObject");
    // Registered in the same way, as a component that scene data can name, with no fields.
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
    // The honor road is not bound here because Show looks it up each time the panel opens. The
    // keys are matched as spelled, so lowHealthVingette, like VisiblityRange above, can change
    // only together with the scene data that uses it.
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
