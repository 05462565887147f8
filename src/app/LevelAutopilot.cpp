/*
 * Plays a level without a person: each Step() looks at the scene, settles on what matters most and
 * expresses it as finger input, a held stick or taps on the HUD. Begin() comes first, because it
 * installs the input source that turns the stick fields set by MoveToward() into a touch. A
 * listener component, made by Step(), brings the level's events back as milestones and as the dead
 * and level-ended flags Step() obeys. Once the level has ended, repeated calls of PlayHonorRoad()
 * lead through the reward screens.
 */
#include "app/LevelAutopilot.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <vector>

#include "ai/kv_AIShooterAgent.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/Camp.h"
#include "campaign/CutSceneModuleHandler.h"
#include "campaign/ObjectiveMarker.h"
#include "campaign/RestingMarkers.h"
#include "campaign/RestingSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "frontend/honor/HonorRewardIcon.h"
#include "frontend/honor/HonorRoadManager.h"
#include "frontend/honor/UI_RewardCollectScreen.h"
#include "platform/network/NetworkClient.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUp.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/TouchButtons.h"
#include "player/kv_TouchHelperExtended.h"

namespace app {

namespace {

// Marks the autopilot's own entry in the shared finger list, so that Poll() finds and changes no
// other finger.
constexpr int StickFinger = 1;
constexpr float SightRange = 14.f;   // metres: an enemy this close is fought
constexpr float StrikeRange = 1.6f;  // metres: close enough to hit
constexpr float DetourRange = 9.f;   // metres: a weapon this close is worth the walk
constexpr float RestBelow = 0.45f;   // health fraction that sends the player to a fire
constexpr float WalkStick = 0.7f;    // stick length that walks (a full push runs)
constexpr float ReadStep = 0.6f;     // real seconds spent reading a tutorial step before acting
constexpr float WatchSkipAfter = 2.f; // real seconds of a cut-scene watched before skipping it

// Drops the height, so distances and directions are measured along the ground: an offset of (3, 5,
// 4) has a flat length of 5, whatever the slope.
glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.f, v.z}; }

// Feeds the stick finger the autopilot chose; the HUD's widgets see it as a touch.
class StickSource final : public engine::InputSource {
public:
    explicit StickSource(LevelAutopilot* pilot) : pilot_(pilot) {}
    // Turns stickHeld into the press, move and lift of one finger. The first held poll adds the
    // finger at the centre, later ones move it to stickAt, and the first poll after letting go
    // erases it. A press therefore needs two polls before it pushes in a direction.
    void Poll(engine::InputDeviceState& state) override {
        auto it = std::find_if(state.fingers.begin(), state.fingers.end(),
                               [](const auto& f) { return f.fingerId == StickFinger; });
        if (!pilot_->stickHeld) {
            if (it != state.fingers.end()) state.fingers.erase(it);
            return;
        }
        if (it == state.fingers.end()) {
            // A new press starts at the stick's centre, then moves out.
            state.fingers.push_back({StickFinger, pilot_->stickCentre, false});
            return;
        }
        it->position = pilot_->stickAt;
    }

private:
    LevelAutopilot* pilot_;
};

} // namespace

// Hears the level's events on behalf of the autopilot (callbacks need a component target).
class LevelAutopilot::Listener : public engine::Component {
public:
    // Filled in by Step() after the component is added, so OnEnable() must not rely on it.
    LevelAutopilot* pilot = nullptr;
    void OnEnable() override {
        kv_EventHandler::onCampCleared.Add({this, &Listener::Camp});
        kv_EventHandler::onCheckPointCleared.Add({this, &Listener::Checkpoint});
        kv_EventHandler::onLocalPlayerDeath.Add({this, &Listener::Death});
        kv_EventHandler::onLocalPlayerSpawn.Add({this, &Listener::Spawn});
        kv_EventHandler::TriggerBossEntry.Add({this, &Listener::Boss});
        kv_MatchTimeManager::onLevelComplete.Add({this, &Listener::End});
    }
    // Mirrors OnEnable() pair by pair. An event added there has to be removed here too, or it
    // would keep a callback into a disabled component.
    void OnDisable() override {
        kv_EventHandler::onCampCleared.Remove({this, &Listener::Camp});
        kv_EventHandler::onCheckPointCleared.Remove({this, &Listener::Checkpoint});
        kv_EventHandler::onLocalPlayerDeath.Remove({this, &Listener::Death});
        kv_EventHandler::onLocalPlayerSpawn.Remove({this, &Listener::Spawn});
        kv_EventHandler::TriggerBossEntry.Remove({this, &Listener::Boss});
        kv_MatchTimeManager::onLevelComplete.Remove({this, &Listener::End});
    }
    // Clearing the pointer makes the next Step() build a new listener. The comparison keeps an old
    // listener from wiping the pointer to a newer one.
    void OnDestroy() override {
        if (pilot && pilot->listenerObject_ == gameObject()) pilot->listenerObject_ = nullptr;
    }

private:
    void Camp(int id) { pilot->OnCampCleared(id); }
    void Checkpoint(int id) { pilot->OnCheckpointCleared(id); }
    void Death() { pilot->OnDeath(); }
    void Spawn() { pilot->OnSpawn(); }
    void Boss() { pilot->OnBossEntry(); }
    void End(bool shown) { pilot->OnLevelComplete(shown); }
};

LevelAutopilot::LevelAutopilot(uint64_t seed, Say say) : rng_(seed), say_(std::move(say)) {}

LevelAutopilot::~LevelAutopilot() {
    if (listenerObject_) listenerObject_->GetComponent<Listener>()->pilot = nullptr;
}

void LevelAutopilot::Begin() {
    // Without this source the stick fields would change but no touch would reach the HUD.
    engine::Input::SetSource(std::make_shared<StickSource>(this));
    // Present only while the level plays as a tutorial (the game manager activates it).
    tutorial_ = engine::FindObjectOfType<TutorialHandler>();
    isTutorial_ = static_cast<bool>(tutorial_);
}

// ---------------------------------------------------------------- milestones

void LevelAutopilot::OnCampCleared(int campId) { say_("milestone: camp " + std::to_string(campId) + " cleared"); }

void LevelAutopilot::OnCheckpointCleared(int checkpointId) {
    say_("milestone: checkpoint " + std::to_string(checkpointId) + " saved");
}

// dead_ keeps Step() standing still until the next spawn, and clearing alive_ lets that spawn
// count as a new life.
void LevelAutopilot::OnDeath() {
    ++deaths_;
    dead_ = true;
    alive_ = false;
    say_("milestone: death " + std::to_string(deaths_));
}

void LevelAutopilot::OnSpawn() {
    // The spawn event reaches us once per life; a repeat in the same life is not news.
    if (alive_) return;
    alive_ = true;
    // The death test comes first because a player who died may also have visited a checkpoint, and
    // would otherwise be announced as resumed instead of respawned.
    if (dead_) {
        say_("milestone: respawn");
    } else if (const auto* progress = BrawlerGameProgressController::Instance();
               progress && progress->GetLastCheckpointVisited() > 0) {
        say_("milestone: resumed from checkpoint " + std::to_string(progress->GetLastCheckpointVisited()));
    } else {
        say_("milestone: player spawned");
    }
    dead_ = false;
}

void LevelAutopilot::OnBossEntry() { say_("milestone: boss entry"); }

// Meant to be called again until it returns true: each call tries the tap, and after one that
// lands the result is remembered and nothing is tapped again.
bool LevelAutopilot::ContinueToMenu() {
    if (continued_) return true;
    continued_ = Tap("LevelEnd/Screen/Lobby");
    if (continued_) say_("autopilot: continued from the level end");
    return continued_;
}

namespace {
bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }

// Tiles come in the order of the holder's children. PlayHonorRoad() and ReportHonorRoad() match
// them by that index, so both must get their list from here.
std::vector<HonorRewardIcon*> RewardTiles(const HonorRoadManager& road) {
    std::vector<HonorRewardIcon*> tiles;
    if (const engine::Transform* holder = road.rewardHolder.get())
        for (engine::Transform* child : holder->children())
            if (auto* tile = child->gameObject()->GetComponent<HonorRewardIcon>()) tiles.push_back(tile);
    return tiles;
}
} // namespace

// Moves on by at most one screen per call and returns false until the road's continue button has
// been tapped, so the caller keeps calling. The stages are: leave the level end, note the road's
// starting state, close an open reward screen, then report and continue.
bool LevelAutopilot::PlayHonorRoad() {
    if (roadContinued_) return true;
    if (!ContinueToMenu()) return false;
    // Without a road the level end leaves for the menu by itself.
    const HonorRoadManager* road = engine::FindObjectOfType<HonorRoadManager>(true);
    if (!road) return false;
    // Taken once, on the first call that finds the road visible. ReportHonorRoad() later measures
    // the gain and the new ticks against this snapshot.
    if (!roadSeen_ && Shown(road->visibilityLayer.get())) {
        roadSeen_ = true;
        honorAtStart_ = road->honorText ? road->honorText->text : std::string();
        for (const HonorRewardIcon* tile : RewardTiles(*road)) tickedAtStart_.push_back(Shown(tile->collectedTick.get()));
    }
    // An open reward screen holds everything else back. Even after its back button is tapped the
    // call returns false, and the next one looks at the screen afresh.
    if (const UI_RewardCollectScreen* screen = road->rewardScreen.get(); screen && Shown(screen->gameObject())) {
        if (engine::GameObject* back = screen->backButton.get(); Shown(back)) Tap(engine::UiDriver::PathOf(back));
        return false;
    }
    engine::GameObject* next = road->continueButton.get();
    if (!roadSeen_ || !Shown(next)) return false;
    // The report reads the live texts and ticks, so it has to come before the tap that leaves the
    // road.
    ReportHonorRoad();
    roadContinued_ = Tap(engine::UiDriver::PathOf(next));
    if (roadContinued_) say_("autopilot: continued from the honor road");
    return roadContinued_;
}

void LevelAutopilot::ReportHonorRoad() {
    const HonorRoadManager* road = engine::FindObjectOfType<HonorRoadManager>(true);
    if (!road) return;
    const std::string end = road->honorText ? road->honorText->text : std::string();
    // Text that does not start with a number counts as 0. With "120" at the start and "150" now,
    // the line reads "120 -> 150 (+30)".
    const int from = std::atoi(honorAtStart_.c_str()), to = std::atoi(end.c_str());
    say_("milestone: honor road: " + std::to_string(from) + " -> " + std::to_string(to) + " (+" +
         std::to_string(to - from) + ")");
    const std::vector<HonorRewardIcon*> tiles = RewardTiles(*road);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const HonorRewardIcon* tile = tiles[i];
        const std::string name = tile->nameText ? tile->nameText->text : std::string("?");
        const bool counted = tile->countLabel && Shown(tile->countLabel->gameObject());
        const std::string what = counted ? name + " " + tile->countLabel->text : name;
        // A tile beyond the end of the starting list counts as not ticked then, so a tick on it is
        // reported as new.
        const bool wasTicked = i < tickedAtStart_.size() && tickedAtStart_[i];
        if (Shown(tile->collectedTick.get()) && !wasTicked)
            say_("milestone: reward collected: " + what);
        else if (Shown(tile->collectLabel.get()))
            say_("milestone: reward not collected: " + what);
    }
}

// Reduces the playing clip to a state and speaks only when that state changes. Both combat clips
// give "combat" and both boss clips "boss", so passing from one part to the next is silent. A
// pause or an unknown clip leaves the last state standing, so the same music coming back is not
// announced again.
void LevelAutopilot::ReportMusic() {
    const AudioManager* music = AudioManager::Instance();
    const engine::AudioSource* channel = music ? music->audioSource() : nullptr;
    if (!channel || !channel->isPlaying()) return;
    const engine::AudioClip& clip = channel->clip;
    std::string state;
    if (clip == music->Exploring)
        state = "exploring";
    else if (clip == music->Engaged || clip == music->Engaged2ndPart)
        state = "combat";
    else if (clip == music->FinalCombatMusic || clip == music->FinalCombatMusicLoop)
        state = "boss";
    if (state.empty() || state == musicState_) return;
    musicState_ = state;
    say_("milestone: music " + state);
}

void LevelAutopilot::OnLevelComplete(bool) {
    // A repeated event must not push the report back. An end at game time 100 sets endAt_ to
    // 100.5, and the first Step() from then on reads the screen.
    if (levelEnded_) return;
    levelEnded_ = true;
    endAt_ = engine::Time::time() + 0.5f;
}

// Texts that read as empty are replaced so the line keeps its shape. A win with no title, grade or
// time and a score of 1200 gives "level end: won, GRADE ?, score 1200, time ?".
void LevelAutopilot::ReportLevelEnd() {
    const kv_GameManager* gm = kv_GameManager::Instance();
    const bool won = gm && gm->isLocalPlayerWinner();
    const std::string grade = ui_.ReadText("LevelEnd/Screen/Grade");
    const std::string time = ui_.ReadText("LevelEnd/Screen/Time");
    const int score = kv_Extensions::GetPlayerScore(platform::NetworkClient::LocalPlayer());
    // The training level's screen carries a title line of its own.
    const std::string title = ui_.ReadText("LevelEnd/Screen/TitleLine1");
    say_(std::string("milestone: level end: ") + (title.empty() ? "" : title + ", ") + (won ? "won" : "lost") + ", " +
         (grade.empty() ? std::string("GRADE ?") : grade) + ", score " + std::to_string(score) + ", time " +
         (time.empty() ? std::string("?") : time));
    // Stops Step() from reporting the same end again.
    finished_ = true;
}

// ---------------------------------------------------------------- the fingers

bool LevelAutopilot::Tap(const std::string& path) { return static_cast<bool>(ui_.Click(path)); }

// A null control gives an empty path, which the callers pass on to the UI driver unchecked.
std::string LevelAutopilot::ControlPath(const engine::Component* control) const {
    return control ? engine::UiDriver::PathOf(control->gameObject()) : std::string();
}

// ---------------------------------------------------------------- the training level

void LevelAutopilot::ReportTutorial() {
    TutorialHandler* tutorial = tutorial_.get();
    if (!tutorial) return;
    const int index = tutorial->Index();
    // Speaks once per change of index, and the range test protects the lookup in Tutorials below.
    // A step that comes and goes between two calls is not reported.
    if (index == tutorialStepSeen_ || index < 0 || index >= tutorial->TutorialStepCount()) return;
    tutorialStepSeen_ = index;
    say_("milestone: tutorial step " + std::to_string(index) + " " + tutorial->Tutorials[static_cast<size_t>(index)].Name);
}

// Returns true for as long as an input step holds the game, which makes Step() leave the rest of
// the level alone, even in calls where nothing is tapped.
bool LevelAutopilot::PlayTutorialStep() {
    TutorialHandler* tutorial = tutorial_.get();
    TutorialUIManager* overlay = tutorial ? tutorial->TutorialUI.get() : nullptr;
    // Only an input step holds the game; the others are played as the level is.
    if (!overlay || !TutorialHandler::GamePaused) {
        tutorialTapAt_ = -1.f;
        return false;
    }
    StopMoving();
    const float real = engine::Time::unscaledTime();
    // A negative value means no wait is running. Pausing at real time 10.0 sets the first action
    // for 10.6, and acting then sets the next try for about 11.2. Unscaled time keeps the wait the
    // same length whatever the game's time scale.
    if (tutorialTapAt_ < 0.f) tutorialTapAt_ = real + ReadStep;
    if (real < tutorialTapAt_) return true;
    tutorialTapAt_ = real + ReadStep; // again, should this one not take
    const int index = tutorial->Index();
    if (overlay->CameraTutorialObj && overlay->CameraTutorialObj->activeInHierarchy()) {
        const std::string area = ControlPath(overlay->CameraTutorialObj->transform());
        if (ui_.Drag(area, {240.f, 0.f})) say_("autopilot: swiped to look around");
    } else if (overlay->ImagePanel && overlay->ImagePanel->activeInHierarchy()) {
        // The picture panel's own button closes it.
        engine::GameObject* button = index >= 0 && index < tutorial->TutorialStepCount()
                                         ? tutorial->Tutorials[static_cast<size_t>(index)].InputObject.get()
                                         : nullptr;
        if (button && Tap(engine::UiDriver::PathOf(button))) say_("autopilot: closed the picture panel");
    } else if (engine::GameObject* control = overlay->currentTutorialInteractable.get()) {
        if (Tap(engine::UiDriver::PathOf(control))) say_("autopilot: tapped " + control->name + " where the tutorial points");
    }
    return true;
}

// Gives the first active marker in list order, not the nearest. The output is written only when
// the result is true.
bool LevelAutopilot::TutorialMarker(glm::vec3& at) const {
    const TutorialHandler* tutorial = tutorial_.get();
    if (!tutorial) return false;
    for (const auto& marker : tutorial->AreaMarkers)
        if (marker && marker->activeInHierarchy()) {
            at = marker->transform()->position();
            return true;
        }
    return false;
}

bool LevelAutopilot::TutorialWaits() const {
    // From the fire to the last camp the script leads step by step: the player waits for it.
    const TutorialHandler* tutorial = tutorial_.get();
    if (!tutorial) return false;
    const int index = tutorial->Index();
    // The last two steps are left out of the wait. With 12 steps it covers RestStep up to index 9,
    // and from index 10 the player moves freely again.
    return index >= TutorialHandler::RestStep && index < tutorial->TutorialStepCount() - 2;
}

// ---------------------------------------------------------------- cut-scenes

bool LevelAutopilot::HandleCutScene() {
    const auto* videos = engine::FindObjectOfType<CutSceneModuleHandler>();
    // Resetting the start time here is what lets the next cut-scene count as a new one. While one
    // plays the result is true, so Step() does nothing else. A second scene first seen at real
    // time 50 gets its skip button tapped from 52 on, at each call until it ends.
    if (!videos || !videos->IsCutScenePlaying()) {
        cutSceneSince_ = -1.f;
        return false;
    }
    StopMoving();
    const float real = engine::Time::unscaledTime();
    if (cutSceneSince_ < 0.f) {
        cutSceneSince_ = real;
        ++cutScenesSeen_;
    }
    // The first one is watched to its end.
    if (cutScenesSeen_ > 1 && real - cutSceneSince_ >= WatchSkipAfter) Tap("CutSceneCanvas/CutSceneUI/Skip");
    return true;
}

// Sets the stick for this call alone; the target is not remembered, so Step() has to call again to
// keep steering.
void LevelAutopilot::MoveToward(const glm::vec3& from, const glm::vec3& to, bool walk) {
    const auto* stick = ui_.Get<engine::RectTransform>("HUD/Stick/Back");
    engine::GameObject* player = kv_GameManager::Instance() ? kv_GameManager::Instance()->LocalPlayer.get() : nullptr;
    // A hidden stick takes no touch: wait until it shows again.
    if (!stick || !stick->gameObject()->activeInHierarchy() || !player) return StopMoving();
    glm::vec3 direction = Flat(to - from);
    // Counts as arrived, and also keeps a zero-length vector away from the normalize below.
    if (glm::length(direction) < 0.2f) return StopMoving();
    direction = glm::normalize(direction);
    if (now_ < sidestepUntil_) {
        // Stuck against something: slide along it for a moment.
        direction = glm::normalize(direction + glm::vec3(-direction.z, 0.f, direction.x) * (2.f * sidestepSign_));
    }
    // The stick is read in the character's own frame (forward up, right to the right).
    const glm::vec3 forward = Flat(player->transform()->forward());
    const glm::vec3 right = Flat(player->transform()->right());
    // Projects the world direction on the character's axes. A target straight ahead gives (0, 1),
    // a full push up.
    glm::vec2 push{glm::dot(direction, right), glm::dot(direction, forward)};
    if (glm::length(push) > 1e-4f) push = glm::normalize(push);
    const float length = walk ? WalkStick : 1.f;
    const engine::Rect rect = stick->ScreenRect();
    stickCentre = rect.center();
    // Half the stick's width serves as its radius: at a width of 200, walking puts the finger 70
    // from the centre and running 100.
    stickAt = stickCentre + push * length * rect.width() * 0.5f;
    stickHeld = true;
}

// ---------------------------------------------------------------- deciding

void LevelAutopilot::Step() {
    // One clock reading serves the whole call. The checks below run from most to least urgent, and
    // a branch that takes control returns, so that a later one cannot overwrite its stick or add a
    // tap. Moving a block therefore changes its priority.
    now_ = engine::Time::time();
    ReportMusic();
    // Also true again after the listener's object was destroyed, for instance with its scene, so
    // event reports resume by themselves.
    if (!listenerObject_) {
        listenerObject_ = engine::Engine::Get().CreateGameObject("LevelAutopilot");
        auto* l = listenerObject_->AddComponent<Listener>();
        l->pilot = this;
    }
    if (levelEnded_) {
        StopMoving();
        // The usual release further down is not reached once the level has ended, so a held block
        // is lifted here.
        if (blocking_) ui_.Release(), blocking_ = false;
        // The screen fills in when it is shown; read it a moment later.
        if (!finished_ && now_ >= endAt_) ReportLevelEnd();
        return;
    }
    ReportTutorial();
    // The cut-scene is asked first, and while it plays the tutorial step is not touched.
    if (HandleCutScene() || PlayTutorialStep()) return;
    kv_GameManager* gm = kv_GameManager::Instance();
    engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
    if (!player || dead_) return StopMoving();
    const glm::vec3 me = player->transform()->position();
    // A held stick that moves nothing: lift the finger (a press the stick missed is not
    // felt again), and when that does not help either, step aside.
    if (!stickHeld || glm::length(Flat(me - progressFrom_)) > 0.3f) {
        // The mark moves along while the player gains ground or the stick is free, so the timer
        // measures only time spent pushing without moving more than 0.3 m.
        progressFrom_ = me;
        progressAt_ = now_;
    } else if (now_ - progressAt_ > 1.5f) {
        progressAt_ = now_;
        // The first stall just lifts the finger. Pushing again and stalling for another 1.5
        // seconds falls within the 4 second window, so the second stall also starts a 0.8 second
        // sidestep. The sign flips each time, so successive attempts try opposite sides.
        if (now_ - lastRelease_ < 4.f) {
            sidestepUntil_ = now_ + 0.8f;
            sidestepSign_ = -sidestepSign_;
        }
        lastRelease_ = now_;
        return StopMoving();
    }
    const auto* health = health_.Get(player, [player] { return player->GetComponent<kv_PlayerHealthManager>(); });
    // A missing health component or a maximum of 0 reads as full health, which avoids the division
    // and triggers neither blocking nor the walk to a fire.
    const float healthLeft = health && health->maxHealth > 0.f ? health->health / health->maxHealth : 1.f;

    // Resting: wait on the spot until the rest ends by itself.
    if (RestingSystem::CurrentState == RestingSystem::RestButtonState::RESTING) return StopMoving();

    // The nearest living enemy in sight.
    kv_AIShooterAgent* enemy = nullptr;
    // Starting from the sight range makes it the cut-off: an enemy at 14 m or more fails the
    // comparison and is ignored.
    float enemyDistance = SightRange;
    for (kv_AIShooterAgent* agent : engine::FindObjectsOfType<kv_AIShooterAgent>()) {
        if (agent->isDeath() || !agent->gameObject()->activeInHierarchy()) continue;
        const float d = glm::length(Flat(agent->transform()->position() - me));
        if (d < enemyDistance) enemyDistance = d, enemy = agent;
    }

    // Comes before the fight so that the block is also lifted when its enemy is already gone.
    if (blocking_ && now_ >= blockUntil_) {
        ui_.Release();
        blocking_ = false;
    }

    if (enemy) {
        // The control set on screen: bare hands or a weapon.
        const engine::GameObject* melee = ui_.Find("HUD/Controls/Melee");
        const bool armed = melee && melee->activeInHierarchy();
        const std::string set = armed ? "HUD/Controls/Melee/" : "HUD/Controls/Fist/";
        const auto* hud = engine::FindObjectOfType<kv_TouchHelperExtended>();
        // The paths are made only for the control tapped (nothing before the tap runs game code).
        const auto attack = [&] {
            return hud ? ControlPath(armed ? hud->WeaponAttack_Btn.get() : hud->Attack_Btn.get()) : std::string();
        };
        const auto skill1 = [&] {
            return hud ? ControlPath(armed ? hud->Skill_1_Weapon_Btn.get() : hud->Skill_1_Btn.get()) : std::string();
        };
        const auto skill2 = [&] {
            return hud ? ControlPath(armed ? hud->Skill_2_Weapon_Btn.get() : hud->Skill_2_Btn.get()) : std::string();
        };
        if (enemyDistance > StrikeRange) MoveToward(me, enemy->transform()->position(), true);
        else StopMoving();
        // No attack or skill is tapped while the block is held, though the approach set above goes
        // on.
        if (blocking_) return;
        std::uniform_real_distribution<float> jitter(0.f, 1.f);
        if (enemyDistance < 3.f && now_ >= nextBlock_ && healthLeft < 0.7f) {
            // Brace for a moment now and then when hurt.
            if (ui_.Press(set + "Block")) {
                blocking_ = true;
                blockUntil_ = now_ + 0.4f;
            }
            // The wait starts whether or not the press took, and lasts 2.5 to 4 seconds, so a
            // missing button is not tried at every step.
            nextBlock_ = now_ + 2.5f + jitter(rng_) * 1.5f;
            return;
        }
        // Reaches to 2.2 m, a little beyond the 1.6 m at which walking stops, so blows start
        // during the last of the approach. A skill that is due goes before a plain attack, and a
        // call makes one tap at most. Skills come 4 to 6 seconds apart, attacks 0.15 to 0.3.
        if (enemyDistance <= StrikeRange + 0.6f) {
            if (now_ >= nextSkill_) {
                const bool first = std::uniform_int_distribution<int>(0, 1)(rng_) == 0;
                Tap(first ? skill1() : skill2());
                nextSkill_ = now_ + 4.f + jitter(rng_) * 2.f;
            } else if (now_ >= nextAttack_) {
                Tap(attack());
                nextAttack_ = now_ + 0.15f + jitter(rng_) * 0.15f;
            }
        }
        // Ends the turn even if nothing was tapped: fires, pick-ups and markers wait until no
        // enemy is in sight.
        return;
    }

    // Out of a fight: switch to a weapon held in the strip when bare-handed.
    if (now_ >= nextSwitch_) {
        // Limits the search to once every 2 seconds. Unlike the branches around it this one does
        // not return, so the player switches weapon and walks on in the same call.
        nextSwitch_ = now_ + 2.f;
        kv_GunManager* guns = player->GetComponent<kv_GunManager>();
        if (guns && guns->GetCurrentWeaponIndex() == 0)
            for (const char* slot : {"HUD/Weapons/Slot1", "HUD/Weapons/Slot2", "HUD/Weapons/Slot3"})
                if (engine::GameObject* go = ui_.Find(slot); go && go->activeInHierarchy() && Tap(slot)) break;
    }

    // Hurt: a lit camp-fire's resting spot (the training level leads to its fire itself).
    if (!tutorial_ && healthLeft < RestBelow) {
        const std::vector<Camp*> fires = engine::FindObjectsOfType<Camp>();
        const std::vector<RockRestPosition*> spots = engine::FindObjectsOfType<RockRestPosition>();
        RockRestPosition* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (Camp* fire : fires)
            for (RockRestPosition* spot : spots) {
                const float d = glm::length(Flat(spot->transform()->position() - me));
                // Takes the spot nearest the player among those within 5 m of a fire. One 3 m away
                // but 6 m from every fire loses to one 20 m away that lies 2 m from a fire.
                if (d < bestDistance && glm::length(Flat(spot->transform()->position() - fire->transform()->position())) < 5.f)
                    bestDistance = d, best = spot;
            }
        if (best) {
            // Runs while far off, walks the last 4 m and stops within 1 m. The rest button is then
            // tapped at most once a second, until the resting check above takes over.
            if (bestDistance > 1.f) return MoveToward(me, best->transform()->position(), bestDistance < 4.f);
            StopMoving();
            if (now_ >= nextRestTap_) {
                nextRestTap_ = now_ + 1.f;
                Tap("HUD/Rest");
            }
            return;
        }
    }

    // A weapon lying close by.
    for (kv_GunPickUp* pickUp : engine::FindObjectsOfType<kv_GunPickUp>()) {
        if (pickUp->Equiped || !pickUp->gameObject()->activeInHierarchy()) continue;
        // The first pick-up found in range is taken, not the nearest. Walking up to it is all that
        // happens here; no button is tapped.
        if (glm::length(Flat(pickUp->transform()->position() - me)) < DetourRange)
            return MoveToward(me, pickUp->transform()->position(), true);
    }

    // The training level's markers lead; between its steps the player waits for the next.
    if (glm::vec3 marker; TutorialMarker(marker)) return MoveToward(me, marker, false);
    // Asked after the markers, so a visible marker is followed even during the steps where the
    // player would otherwise wait.
    if (TutorialWaits()) return StopMoving();

    // The objective marker's target, else straight on up the valley.
    const auto* marker = engine::FindObjectOfType<ObjectiveMarker>();
    engine::Transform* target = marker ? marker->MarkerTarget() : nullptr;
    // With no target the goal is 10 m along +z from wherever the player stands now, so it moves
    // ahead with them and is not reached.
    MoveToward(me, target ? target->position() : me + glm::vec3(0.f, 0.f, 10.f), false);
}

} // namespace app
