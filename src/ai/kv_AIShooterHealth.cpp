/*
 * Carries a hit on an enemy from the first call to the end of its death. DoDamage filters the hit
 * on the calling client, shows the damage number there and passes the hit on through the network
 * view, or to the same registered method locally when there is no view. RpcDoDamage then lowers
 * Health, remembers the attacker and either lets that attacker compete for the enemy's attention
 * or calls Die. Die sets the agent's death flag before anything else, and both damage entries test
 * that flag, so a dead enemy takes no further hits. Both also need the agent that Awake looks up.
 */
#include "ai/kv_AIShooterHealth.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "ai/EnemyHooks.h"
#include "ai/kv_AIAnimation.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/media/Audio.h"
#include "player/PlayerHooks.h"
#include "engine/media/CameraBrain.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/ui/Graphic.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/GruntSoundLib.h"

namespace {
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Erases each copy of the mark, since a name may carry more than one, then trims the spaces left
// at the end.
std::string WithoutDieMark(std::string name) {
    const std::string mark = kv_AIShooterAgent::DieMark;
    for (size_t at; (at = name.find(mark)) != std::string::npos;) name.erase(at, mark.size());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The camera that renders the level: the object tagged "MainCamera", else the first brain.
const engine::Transform* MainCameraTransform() {
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("MainCamera")) return tagged->transform();
    if (auto* brain = engine::FindObjectOfType<engine::CameraBrain>()) return brain->transform();
    return nullptr;
}

// A clip played once at a point of the world by a source of its own, removed when the clip ends.
void PlayClipAtPoint(const engine::AudioClip& clip, const glm::vec3& position, float volume) {
    if (!clip) return;
    engine::GameObject* go = engine::CreateGameObject("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->volume = volume;
    source->spatialBlend = 1.f;
    source->Play();
    // The removal is delayed by the clip's length. Because the source sits on an object of its
    // own, the sound plays out even if the enemy that made it is already gone.
    engine::Destroy(go, clip.length);
}
} // namespace

kv_AIShooterHealth::kv_AIShooterHealth() {
    // The positions must match the argument list built in DoDamage. The attacker's team is not
    // among them, because DoDamage has already tested it before sending. A call without the eighth
    // argument gets AttackName::None.
    RegisterMethod(RpcDoDamageMethod, [this](const engine::MethodArgs& a) {
        RpcDoDamage(engine::MethodArg<int>(a, 0), engine::MethodArg<std::string>(a, 1),
                    engine::MethodArg<glm::vec3>(a, 2), engine::MethodArg<int>(a, 3), engine::MethodArg<bool>(a, 4),
                    engine::MethodArg<bool>(a, 5), engine::MethodArg<int>(a, 6),
                    engine::MethodArg<AttackName>(a, 7, AttackName::None));
    });
}

void kv_AIShooterHealth::Awake() {
    // Taken from Health, so HealthPercentage starts at 100 for any positive starting value.
    MaxHealth = static_cast<float>(Health);
    Agent = GetComponent<kv_AIShooterAgent>();
    AIManager = kv_AIMananger::Instance();
    AIAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
}

engine::Color kv_AIShooterHealth::DamageColor(int damage) {
    // The higher limit must be tested first: 18 passes the second test as well, so with the two
    // swapped no number would turn red.
    if (damage >= 18) return {1.f, 0.f, 0.f, 1.f};
    if (damage >= 14) return {1.f, 0.92156863f, 0.015686275f, 1.f}; // the kit's yellow
    return engine::Color::white();
}

void kv_AIShooterHealth::ShowDamagePopUp(int damage) {
    if (DamagePopUp.empty()) return;
    const glm::vec3 at = DamageTarget ? DamageTarget->position() : transform()->position();
    const engine::Transform* camera = MainCameraTransform();
    // Taking the camera's rotation turns the number flat to the screen; without a camera it gets
    // the identity rotation.
    const glm::quat facing = camera ? camera->rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    engine::GameObject* popUp = engine::Instantiate(DamagePopUp, at, facing, transform());
    if (!popUp) return;
    if (auto* text = popUp->GetComponentInChildren<engine::Text>(true)) {
        text->text = std::to_string(damage);
        text->color = DamageColor(damage);
    }
}

void kv_AIShooterHealth::PlayGrunt(bool death) {
    if (!gruntSoundLib) return;
    PlayClipAtPoint(death ? gruntSoundLib->GetRandomPlayerDeathGrunts() : gruntSoundLib->GetRandomDamageGrunts(),
                    transform()->position(), 1.f);
}

void kv_AIShooterHealth::OverrideHealthInitially(int health) {
    // Both values change together, so the enemy counts as unhurt at its new health: 250 gives 250
    // of 250, not 250 of the old maximum.
    Health = health;
    MaxHealth = static_cast<float>(health);
}

// Skips the death sequence: neither Health nor the death flag is touched here, and no kill is
// reported. The "instant" entry is what tells BotDestroyRpc apart from the call Die makes.
void kv_AIShooterHealth::DestroyBot() {
    engine::MethodArgs args{kv_AIShooterAgent::DestroyData{{"instant", true}}};
    if (platform::NetworkView* view = networkView())
        view->RPC(kv_AIShooterAgent::BotDestroyRpcMethod, platform::RpcTarget::All, args);
    else if (Agent)
        Agent->BotDestroyRpc(kv_AIShooterAgent::DestroyData{{"instant", true}});
}

void kv_AIShooterHealth::DoDamage(int damage, const std::string& weaponName, const glm::vec3& direction,
                                  int attackerViewId, bool fromBot, Team team, bool isHeadShot, int hitBoxId,
                                  AttackName reaction) {
    if (!Agent || Agent->death) return;
    const GameMode mode = GetGameMode();
    // In the two team modes a hit from the enemy's own team ends here, before the number is shown
    // or anything is sent. Other modes let hits from any team through.
    if ((mode == GameMode::TDM || mode == GameMode::CDM) && team == Agent->AITeam) return;
    // Shown before the hit is sent, so the number appears on the client that dealt the blow and
    // not on those that receive the call.
    ShowDamagePopUp(damage);
    if (mode == GameMode::BRAWLER) UpdateLocalPlayerDamageDealt(damage);
    const engine::MethodArgs args{damage, weaponName, direction, attackerViewId, fromBot, isHeadShot, hitBoxId, reaction};
    if (platform::NetworkView* view = networkView())
        view->RPC(RpcDoDamageMethod, platform::RpcTarget::All, args);
    else
        CallMethod(RpcDoDamageMethod, args);
}

void kv_AIShooterHealth::UpdateLocalPlayerDamageDealt(int damage) {
    platform::NetPlayer* local = platform::NetworkClient::LocalPlayer();
    if (!local) return;
    const auto& props = local->CustomProperties();
    // The streak grows by one per hit, whatever the damage, and the record follows it when passed.
    // With a streak of 4 and a record of 4 both become 5; with a record of 9 the record stays 9.
    const int streak = platform::GetProperty<int>(props, PropertiesKeys::HitStreakCounterKey, 0) + 1;
    platform::PropertyTable table;
    table[PropertiesKeys::DamageDealtKey] = platform::GetProperty<int>(props, PropertiesKeys::DamageDealtKey, 0) + damage;
    table[PropertiesKeys::HitStreakCounterKey] = streak;
    table[PropertiesKeys::HighestHitStreakKey] =
        std::max(platform::GetProperty<int>(props, PropertiesKeys::HighestHitStreakKey, 0), streak);
    // Written back unchanged, which leaves the key present with 0 for a player who has not had it
    // yet.
    table[PropertiesKeys::DamageTakenKey] = platform::GetProperty<int>(props, PropertiesKeys::DamageTakenKey, 0);
    local->SetCustomProperties(table);
}

void kv_AIShooterHealth::RpcDoDamage(int damage, const std::string& weaponName, const glm::vec3& direction,
                                     int attackerViewId, bool fromBot, bool isHeadShot, int hitBoxId,
                                     AttackName reaction) {
    // Tested again although DoDamage did so, because a hit sent while the enemy lived can arrive
    // after another one has killed it.
    if (!Agent || Agent->death) return;
    Health -= damage;
    // Must come before LastActorEnemy is overwritten, or the comparison could not notice a new
    // attacker. ConsiderAttacker may set the flag again further down.
    if (attackerViewId != LastActorEnemy) Agent->personal = false;
    lastHitBoxHitted = hitBoxId;
    LastActorEnemy = attackerViewId;
    // The call arrives on every client, but the reaction is started by the owner alone.
    if (isMine()) Agent->OnGetHit(direction, reaction);
    if (attackerViewId == kv_GameManager::LocalPlayerViewID)
        if (ICrosshair* crosshair = PlayerHooks::Crosshair()) crosshair->OnHit();
    // Health is whole, so this means 0 or less; overkill may leave it negative. Returning after
    // Die keeps a dead enemy from choosing a new target.
    if (Health < 1) {
        PlayGrunt(true);
        Die(attackerViewId, fromBot, isHeadShot, weaponName, direction);
        return;
    }
    ConsiderAttacker(attackerViewId);
    PlayGrunt(false);
}

void kv_AIShooterHealth::ConsiderAttacker(int attackerViewId) {
    kv_GameManager* gm = kv_GameManager::Instance();
    platform::NetworkView* view = platform::NetworkClient::GetView(attackerViewId);
    ORVOPlayerPtr actor = gm && view ? gm->FindActor(view) : nullptr;
    // The attacker must be a known actor, and one whose name carries the death mark is not taken
    // as a target.
    if (!actor || !actor->Actor || Contains(actor->Actor->gameObject()->name, kv_AIShooterAgent::DieMark)) return;
    engine::Transform* attacker = actor->Actor.get();
    if (!Agent->m_Target) {
        Agent->m_Target = attacker;
        Agent->personal = true;
        return;
    }
    if (Agent->m_Target.get() == attacker) return;
    const glm::vec3 here = transform()->position();
    // The margin keeps the enemy from switching between attackers at similar range. With the
    // present target 12 away, an attacker at 4 takes over (4 + 7 < 12), while one at 5 does not
    // (12 < 12 fails).
    if (glm::distance(here, attacker->position()) + StealAttentionMargin < glm::distance(here, Agent->m_Target->position())) {
        Agent->m_Target = attacker;
        Agent->personal = true;
    }
}

void kv_AIShooterHealth::Die(int attackerViewId, bool fromBot, bool isHeadShot, const std::string& weaponName,
                             const glm::vec3& direction) {
    // Set first, so that code reached from OnDeath and the calls after it already finds the enemy
    // dead.
    Agent->death = true;
    Agent->OnDeath();

    // The mark in the name is how other code, such as ConsiderAttacker, recognises the dead. The
    // aim target is renamed too when it is a separate object; the comparison prevents a double
    // suffix when it is this one.
    gameObject()->name += kv_AIShooterAgent::DieSuffix;
    if (Agent->AimTarget && Agent->AimTarget->gameObject() != gameObject())
        Agent->AimTarget->gameObject()->name += kv_AIShooterAgent::DieSuffix;

    if (Agent->AIWeapon) Agent->AIWeapon->StopWeaponRoutines();
    Agent->SetEnabled(false);
    if (Agent->Agent && Agent->Agent->isOnNavMesh()) Agent->Agent->isStopped = true;

    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm)
        if (ORVOPlayerPtr record = gm->FindActor(Agent->AIName())) record->isAlive = false;

    // Die runs on each client that receives the fatal hit, so this test gives the kill to the one
    // whose player dealt it. Kills by bots are not reported.
    if (attackerViewId == kv_GameManager::LocalPlayerViewID && !fromBot) ReportLocalKill(weaponName, isHeadShot);

    // Looks the manager up again if Awake ran before it existed. SetBotDeath then runs on each
    // client, OnBotDeath on the owner alone.
    if (AIManager || (AIManager = kv_AIMananger::Instance())) {
        AIManager->SetBotDeath(Agent->AIName());
        if (isMine()) AIManager->OnBotDeath(Agent.get(), attackerViewId);
    }

    kv_AIShooterAgent::DestroyData data{{"direction", direction}};
    if (Contains(weaponName, "Grenade")) data["explosion"] = true;
    if (platform::NetworkView* view = networkView())
        view->RPC(kv_AIShooterAgent::BotDestroyRpcMethod, platform::RpcTarget::AllBuffered, {data});
    else
        Agent->BotDestroyRpc(data);

    // After the death bookkeeping, so the dead enemy no longer counts in its camp.
    if (gm && gm->ShowTutorial && AIManager) AIManager->OnBotKilled_Tutorial(Agent.get());
}

void kv_AIShooterHealth::ReportLocalKill(const std::string& weaponName, bool isHeadShot) {
    // Die has already added the suffix to the object's name, so the fallback strips it for the
    // feed.
    const std::string killed = Agent->AIName().empty() ? WithoutDieMark(gameObject()->name) : Agent->AIName();
    if (IEnemyKillFeed* feed = FindImplementation<IEnemyKillFeed>()) {
        const kv_GameData* settings = kv_GameData::Instance();
        int gunId = settings ? settings->GetWeaponID(weaponName) : -1;
        if (gunId == -1 || Contains(weaponName, "cmd:")) {
            std::string icon = weaponName;
            for (size_t at; (at = icon.find("cmd:")) != std::string::npos;) icon.erase(at, 4);
            // Negative ids stand for feed icons, positive ones for weapons. A weapon named
            // "cmd:fall" is looked up as "fall", and icon index 3 is sent as -3.
            gunId = -feed->GetCustomIconIndex(icon);
        }
        feed->SendKillMessage(LocalName(), killed, gunId, myTeam(), isHeadShot);
    }

    // Kills and score of the local room player.
    if (platform::NetPlayer* local = platform::NetworkClient::LocalPlayer()) {
        const auto& props = local->CustomProperties();
        const kv_GameData* data = kv_GameData::Instance();
        // The head shot reward comes on top of the kill reward: with 50 and 25 in the settings, a
        // head shot adds 75. Without settings the kill still counts but scores 0.
        int score = data ? data->ScoreReward.ScorePerKill : 0;
        if (isHeadShot && data) score += data->ScoreReward.ScorePerHeadShot;
        platform::PropertyTable table;
        table[PropertiesKeys::KillsKey] = platform::GetProperty<int>(props, PropertiesKeys::KillsKey, 0) + 1;
        table[PropertiesKeys::ScoreKey] = platform::GetProperty<int>(props, PropertiesKeys::ScoreKey, 0) + score;
        local->SetCustomProperties(table);
    }
    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm && isHeadShot) ++gm->Headshots;

    KillInfo info;
    info.Killer = LocalName();
    info.Killed = killed;
    info.KillMethod = weaponName;
    info.byHeadShot = isHeadShot;
    kv_EventHandler::FireLocalKillEvent(info);

    // The point follows the kill event, so listeners run before the team's point is added.
    if (gm) gm->SetPoint(1, myTeam());
}
