/*
 * Damage passes through stages: GetDamage or GetFallDamage decides on the calling client whether a
 * hit counts, SyncDamage applies it on each client that receives the message, and Die runs there
 * once health drops below 1. Repeated damage and suicide enter through GetDamage as well. The
 * owner's client drives the HUD and regeneration and reports health to the others as totals, not
 * differences. `dead` and `protecTime` gate the path, so a hit after death or during spawn
 * protection changes nothing. Timers and messages find their methods by name, which is why Awake
 * registers them first.
 */
#include "player/kv_PlayerHealthManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "combat/CombatAnimEventSystem.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/media/CameraBrain.h"
#include "engine/ui/Graphic.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_RoomCallbacks.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/GruntSoundLib.h"
#include "player/PlayerHooks.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_GunManager.h"
#include "player/kv_PlayerNetwork.h"

using platform::NetworkClient;
using Velqo::Framework::Combat::CombatAnimEventSystem;

namespace {
bool MeleeGame() { return kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER; }

bool TutorialGame() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm && gm->ShowTutorial;
}

// A number as the HUD label writes it: no trailing zeros.
std::string Number(float value) {
    // The stream's default format gives 100 as "100" and 12.5 as "12.5", where std::to_string
    // would pad with zeros.
    std::ostringstream out;
    out << value;
    return out.str();
}

const char* CauseName(Velqo::Framework::Combat::DamageCause cause) {
    using C = Velqo::Framework::Combat::DamageCause;
    switch (cause) {
    case C::Player: return "Player";
    case C::Bot: return "Bot";
    case C::Explosion: return "Explosion";
    case C::FallDamage: return "FallDamage";
    case C::Self: return "Self";
    case C::Map: return "Map";
    case C::Fire: return "Fire";
    }
    // The cause arrives in a message as a plain integer, so a value outside the enum is possible
    // and needs a name too.
    return "Unknown";
}
} // namespace

bool kv_PlayerHealthManager::MatchWaiting() {
    kv_GameManager* gm = kv_GameManager::Instance();
    // Without a game manager the match does not count as waiting, so damage goes through.
    return gm && gm->GameMatchState == MatchState::Waiting;
}

// lifecycle

void kv_PlayerHealthManager::Awake() {
    // Registration stands before the connection check below because timers, and SendToAll when
    // there is no network view, call these methods by name offline too.
    RegisterMethod(ProtectCountMethod, [this] { OnProtectCount(); });
    RegisterMethod(RepeatingDamageMethod, [this] { MakeDamageRepeting(); });
    RegisterMethod(RemoveCharacterMethod, [this] { RemoveCharacter(); });
    RegisterMethod(SyncDamageRpc, [this](const engine::MethodArgs& a) {
        // The sender and the giver are optional. Their types are tested before the cast, so a
        // missing or different argument becomes null instead of throwing.
        const platform::NetPlayer* sender = a.size() > 6 && a[6].type() == typeid(const platform::NetPlayer*)
                                                ? std::any_cast<const platform::NetPlayer*>(a[6])
                                                : nullptr;
        engine::Transform* giver = nullptr;
        if (a.size() > 7 && a[7].type() == typeid(engine::Ref<engine::Transform>))
            giver = std::any_cast<engine::Ref<engine::Transform>>(a[7]).get();
        SyncDamage(engine::MethodArg<int>(a, 0), engine::MethodArg<std::string>(a, 1),
                   static_cast<DamageCause>(engine::MethodArg<int>(a, 2)), engine::MethodArg<glm::vec3>(a, 3),
                   engine::MethodArg<bool>(a, 4), engine::MethodArg<int>(a, 5), sender, giver);
    });
    RegisterMethod(PickUpHealthRpc, [this](const engine::MethodArgs& a) { PickUpHealth(engine::MethodArg<float>(a, 0)); });
    RegisterMethod(SyncHealthRpc, [this](const engine::MethodArgs& a) {
        // The pointer form of any_cast gives null on a type mismatch. Only a message sent by the
        // owner of this view counts as its own; without sender details the health is refused.
        const auto* info = a.size() > 1 ? std::any_cast<platform::RpcInfo>(&a[1]) : nullptr;
        const platform::NetworkView* view = networkView();
        RpcSyncHealth(engine::MethodArg<float>(a, 0), info && view && info->Sender == view->Owner());
    });
    // Offline, the component lookups and settings below are skipped and those members keep the
    // values they had.
    if (!NetworkClient::IsConnected()) return;
    kv_UpdatableBehaviour::Awake();
    capsule = GetComponent<engine::CharacterController>();
    PlayerSync = gameObject()->GetComponentInChildren<kv_PlayerNetwork>(true);
    GunManager = gameObject()->GetComponentInChildren<kv_GunManager>(true);
    if (!BodyManager) BodyManager = gameObject()->GetComponentInChildren<Velqo::Framework::Combat::kv_BodyPartManager>(true);
    if (kv_GameData* data = kv_GameData::Instance()) {
        HealthRegeneration = data->HealthRegeneration;
        protecTime = data->SpawnProtectedTime;
    }
}

void kv_PlayerHealthManager::Start() {
    health = TutorialGame() ? maxHealth / 2.f : maxHealth;
    kv_GameData* data = kv_GameData::Instance();
    if (MeleeGame()) {
        SavedPlayerRecord saved;
        // Without a checkpoint the freshly constructed record is published below, replacing
        // statistics left in the player's properties.
        if (PlayerHooks::GetPlayerLastCheckPoint() != 0) {
            saved = PlayerHooks::SavedPlayer();
            // A respawn keeps the statistics but starts at full health.
            if (!PlayerHooks::PlayerRespawned()) health = saved.health;
        }
        if (platform::NetPlayer* local = NetworkClient::LocalPlayer())
            local->SetCustomProperties({{PropertiesKeys::DamageDealtKey, saved.damageDealt},
                                        {PropertiesKeys::DamageTakenKey, saved.damageTaken},
                                        {PropertiesKeys::HighestHitStreakKey, saved.highestHitStreak}});
        playerController = gameObject()->GetComponentInParent<kv_FirstPersonController>();
        // With campfire resting turned off, health comes back by itself, at the rate the settings
        // give for health and stamina.
        if (data && !data->CampfireRestingMechanic) {
            HealthRegeneration = true;
            RegenerationSpeed = data->UnitsToRegenHealthAndStamina;
        }
    }
    // The first instantiation value carries the team; with no data the team stays as it was.
    if (const platform::NetworkView* view = networkView(); view && !view->InstantiationData().empty())
        thisPlayerTeam = static_cast<Team>(engine::MethodArg<int>(view->InstantiationData(), 0));
    if (isMine()) {
        kv_GameManager::SetLocalAlive(true);
        if (NetworkClient::IsConnected()) gameObject()->name = NetworkClient::NickName();
        UpdateUI();
    }
    // With protecTime at 3, ticks after 1, 2 and 3 seconds leave 2, 1 and 0, and the last one
    // stops the timer. A value below 1 starts no timer.
    if (protecTime >= 1) InvokeRepeating(ProtectCountMethod, 1.f, 1.f);
}

void kv_PlayerHealthManager::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    // Only the owner's character listens to these events, or one pick-up would be applied to other
    // players' characters on this client too. The flag keeps a second enable from subscribing
    // twice.
    if (!isMine() || isSuscribed) return;
    isSuscribed = true;
    if (const platform::NetworkView* view = networkView()) kv_GameManager::LocalPlayerViewID = view->ViewID;
    kv_EventHandler::onPickUpItem.Add({this, &kv_PlayerHealthManager::OnPickUp});
    kv_EventHandler::OnRoundEnd.Add({this, &kv_PlayerHealthManager::OnRoundEnded});
    // GetDamage is overloaded, so the cast names the version that takes an optional hit area.
    // OnDisable has to name the same one for the removal to match.
    kv_EventHandler::OnDamage.Add({this, static_cast<void (kv_PlayerHealthManager::*)(const DamageData&, std::optional<int>)>(
                                             &kv_PlayerHealthManager::GetDamage)});
    kv_RoomCallbacks::Bind();
    kv_RoomCallbacks::onPlayerEnteredRoom.Add({this, &kv_PlayerHealthManager::OnRemotePlayerConnected});
    RestingEvents::OnRestingStarted.Add({this, &kv_PlayerHealthManager::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Add({this, &kv_PlayerHealthManager::OnRestingCompleted});
}

void kv_PlayerHealthManager::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    // This tests the flag and not ownership, so the handlers come off even if the character no
    // longer belongs to this client.
    if (!isSuscribed) return;
    isSuscribed = false;
    kv_EventHandler::onPickUpItem.Remove({this, &kv_PlayerHealthManager::OnPickUp});
    kv_EventHandler::OnRoundEnd.Remove({this, &kv_PlayerHealthManager::OnRoundEnded});
    kv_EventHandler::OnDamage.Remove({this, static_cast<void (kv_PlayerHealthManager::*)(const DamageData&, std::optional<int>)>(
                                                &kv_PlayerHealthManager::GetDamage)});
    kv_RoomCallbacks::onPlayerEnteredRoom.Remove({this, &kv_PlayerHealthManager::OnRemotePlayerConnected});
    RestingEvents::OnRestingStarted.Remove({this, &kv_PlayerHealthManager::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_PlayerHealthManager::OnRestingCompleted});
}

void kv_PlayerHealthManager::OnProtectCount() {
    --protecTime;
    // The count runs on each client, as SyncDamage checks it there, but only the owner sees it on
    // the HUD.
    if (isMine())
        if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->ShowSpawnProtection(protecTime);
    if (protecTime <= 0) CancelInvoke(ProtectCountMethod);
}

void kv_PlayerHealthManager::SendToAll(const char* method, platform::RpcTarget target, engine::MethodArgs args) {
    // Without a network view the method is called directly on this object, except for the targets
    // that leave out the sender, where nobody remains to receive it.
    if (platform::NetworkView* view = networkView())
        view->RPC(method, target, std::move(args));
    else if (target != platform::RpcTarget::Others && target != platform::RpcTarget::OthersBuffered)
        CallMethod(method, args);
}

// damage

void kv_PlayerHealthManager::GetDamage(const DamageData& damageData, AttackName reaction) {
    // The reaction travels as a plain number; the other overload casts it back for the damage
    // event.
    GetDamage(damageData, std::optional<int>(static_cast<int>(reaction)));
}

void kv_PlayerHealthManager::GetDamage(const DamageData& e, std::optional<int> hitArea) {
    const bool sameTeam = e.ORVOActor && e.ORVOActor->Team == thisPlayerTeam;
    // While DamageEnabled is off, only a team-mate's hit is refused here: an attacker on another
    // team, or damage with no actor, still passes. Protection and a waiting match stop damage from
    // anyone.
    if ((!DamageEnabled && sameTeam) || protecTime > 0 || MatchWaiting()) return;
    if (MeleeGame()) {
        UpdateDamageTaken(e.Damage);
        // Damage without a hit area, such as repeated damage or suicide, triggers no reaction.
        if (hitArea)
            if (auto* cae = gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true))
                cae->TriggerDamageReceivedEvent(static_cast<AttackName>(*hitArea));
    }
    // The order of these values is the order in which the handler registered in Awake reads them,
    // index 0 to 7. Changing one side means changing the other.
    SendToAll(SyncDamageRpc, platform::RpcTarget::AllBuffered,
              {e.Damage, e.From, static_cast<int>(e.Cause), e.Direction, e.isHeadShot, e.GunID,
               static_cast<const platform::NetPlayer*>(NetworkClient::LocalPlayer()), e.DamageCauser});
}

// Adds to the damage taken and ends the hit streak in one update: 40 taken and a hit of 15 give 55
// with the streak at 0. The damage dealt is written back unchanged, and left out if it was never
// set.
void kv_PlayerHealthManager::UpdateDamageTaken(int damage) {
    platform::NetPlayer* local = NetworkClient::LocalPlayer();
    if (!local) return;
    const auto& props = local->CustomProperties();
    platform::PropertyTable table;
    if (auto dealt = platform::GetProperty<int>(props, PropertiesKeys::DamageDealtKey)) table[PropertiesKeys::DamageDealtKey] = *dealt;
    table[PropertiesKeys::DamageTakenKey] = platform::GetProperty<int>(props, PropertiesKeys::DamageTakenKey, 0) + damage;
    table[PropertiesKeys::HitStreakCounterKey] = 0;
    local->SetCustomProperties(table);
}

// Used for falls: unlike UpdateDamageTaken it leaves the hit streak alone.
void kv_PlayerHealthManager::AddToDamageTaken(int damage) {
    platform::NetPlayer* local = NetworkClient::LocalPlayer();
    if (!local) return;
    const int taken = platform::GetProperty<int>(local->CustomProperties(), PropertiesKeys::DamageTakenKey, 0);
    local->SetCustomProperties({{PropertiesKeys::DamageTakenKey, taken + damage}});
}

void kv_PlayerHealthManager::GetFallDamage(int damage) {
    if (protecTime > 0 || MatchWaiting()) return;
    AddToDamageTaken(damage);
    // A point five units below and one behind the character in its own frame, passed on as the
    // direction of the damage.
    const glm::vec3 from = transform()->position() - transform()->TransformDirection(glm::vec3(0.f, 5.f, 1.f));
    // Sent directly and not through GetDamage, so neither the team check nor the melee reaction
    // applies. The empty reference at the end keeps the argument's expected type while naming no
    // giver.
    SendToAll(SyncDamageRpc, platform::RpcTarget::AllBuffered,
              {damage, NetworkClient::NickName(), static_cast<int>(DamageCause::FallDamage), from, false, FallDamageGunId,
               static_cast<const platform::NetPlayer*>(NetworkClient::LocalPlayer()), engine::Ref<engine::Transform>()});
}

void kv_PlayerHealthManager::SyncDamage(int damage, const std::string& killer, DamageCause cause,
                                        const glm::vec3& m_direction, bool isHeatShot, int weaponID,
                                        const platform::NetPlayer* m_sender, engine::Transform* DamageGiver) {
    // Messages may still arrive after death, and this check keeps Die from running twice.
    // Protection is tested again because each client runs its own countdown.
    if (dead || protecTime > 0) return;
    const bool own = isMine();
    if (DamageEnabled) {
        if (own && health >= 0.f) {
            // Health is still the value from before this hit. At 60 of 100, with 20 damage and a
            // 0.02 s frame, this adds (40 * 0.02 * 3.14 + 20) * 0.2, about 4.5; OnUpdate drains it
            // again.
            damageAlphaValue +=
                ((maxHealth - health) * engine::Time::deltaTime() * std::numbers::pi_v<float> + static_cast<float>(damage)) * 0.2f;
            kv_EventHandler::DoPlayerCameraShake(damageShakerPresent, "damage", 1.f);
            if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->ShowDamageDirection(m_direction);
            // A hit restarts the waiting time that Regenerate counts down before health returns.
            TimeToRegenerate = StartRegenerateIn;
        } else if (!own && health >= 0.f && m_sender && m_sender->NickName() == kv_RoomBehaviour::LocalName() &&
                   cause != DamageCause::Bot) {
            // Bot damage is excluded above because GetDamage names the local player as sender
            // whatever the cause.
            if (ICrosshair* crosshair = PlayerHooks::Crosshair()) crosshair->OnHit(); // the local player landed it
        }
        // Falls, fire and melee hits are voiced by the character; other hits take a random impact
        // sound, and an empty list stays silent.
        if (cause == DamageCause::FallDamage || cause == DamageCause::Fire || MeleeGame()) {
            if (gruntSoundLib) PlayAtCharacter(gruntSoundLib->GetRandomDamageGrunts());
        } else if (!HitsSound.empty()) {
            PlayAtCharacter(HitsSound[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(HitsSound.size())))]);
        }
        lastDamageGiverActor = killer;
    }
    if (health > 0.f) {
        health -= static_cast<float>(damage);
        if (own) UpdateUI();
    }
    // This must come before the death test below: a health of exactly 1 is not below 1, so the
    // character lives on.
    if (TutorialGame() && own && health < 1.f) {
        health = 1.f; // the tutorial cannot be lost
        UpdateUI();
        return;
    }
    // Fractions below 1 count as dead, which agrees with the HUD: 0.6 is rounded down to 0 there.
    if (health < 1.f) {
        if (gruntSoundLib) PlayAtCharacter(gruntSoundLib->GetRandomPlayerDeathGrunts());
        health = 0.f;
        if (own) {
            // Cleared before the event is raised, so its listeners already find the player dead.
            kv_GameManager::SetLocalAlive(false);
            kv_EventHandler::PlayerLocalDeathEvent();
        }
        if (DamageGiver)
            if (auto* taunt = DamageGiver->gameObject()->GetComponentInParent<IDeathTaunt>()) taunt->PlayDeathTauntDialoug();
        Die(lastDamageGiverActor, isHeatShot, cause, weaponID, m_direction, m_sender);
    }
}

void kv_PlayerHealthManager::PlayAtCharacter(const engine::AudioClip& clip) {
    if (!clip) return;
    if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(clip, 1.f);
}

void kv_PlayerHealthManager::Die(const std::string& killer, bool isHeadshot, DamageCause cause, int gunID,
                                 const glm::vec3& /*hitPos*/, const platform::NetPlayer* /*sender*/) {
    // Set first, so that anything called during the steps below already finds the character dead;
    // it also stops OnUpdate, Suicide and further damage.
    dead = true;
    if (capsule) capsule->SetEnabled(false);
    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm && gm->LocalActor && isMine()) gm->LocalActor->isAlive = false;

    // The body falls as a ragdoll and leaves the character, so it stays when the children go.
    if (BodyManager) BodyManager->TriggerPlayerRagdoll();
    // The loop runs over a copy of the child list, so changes to the list while objects are
    // switched off cannot disturb it.
    for (engine::Transform* child : std::vector<engine::Transform*>(transform()->root()->children()))
        child->gameObject()->SetActive(false);

    kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* gun = data ? data->GetWeapon(gunID) : nullptr;
    // The weapon's name is shown only for causes that involve one: an explosion with a known gun
    // id shows that gun, a fall shows "FallDamage" whatever the id.
    const bool byWeapon = cause == DamageCause::Player || cause == DamageCause::Bot || cause == DamageCause::Explosion;
    const std::string causeName = byWeapon && gun ? gun->Name : CauseName(cause);

    if (isMine()) {
        // The victim's own client counts the death and the killer's client counts the kill further
        // down, so neither is added once per connected player.
        if (platform::NetPlayer* local = NetworkClient::LocalPlayer()) {
            const int deaths = platform::GetProperty<int>(local->CustomProperties(), PropertiesKeys::DeathsKey, 0);
            local->SetCustomProperties({{PropertiesKeys::DeathsKey, deaths + 1}});
        }
        gameObject()->name = "YOU";
        // The kill camera starts at the character's pose and watches the body (the only kind the settings offer).
        if (!KillCamPrefab.empty())
            if (engine::GameObject* cam = engine::Instantiate(KillCamPrefab, transform()->position(), transform()->rotation())) {
                KillCamera = cam;
                LookAtBody(cam->transform());
                if (MeleeGame())
                    if (const auto* mainCamera = engine::FindObjectOfType<engine::CameraBrain>())
                        SetDeathCamForBrawlerMode(mainCamera->transform()->position());
            }
        if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->OnKillCam(true, killer, gunID);
        // The killer's name being the player's own means a fall or a suicide, and the cause picks
        // the text.
        if (killer == kv_RoomBehaviour::LocalName()) {
            if (IMatchHud* hud = FindImplementation<IMatchHud>())
                hud->ShowKillFeedMessage(MatchHooks::GameText()(cause == DamageCause::FallDamage ? "DeathByFall" : "CommittedSuicide"),
                                         true);
        }
        // The victim's client announces a kill by a bot and records which bot made it.
        if (cause == DamageCause::Bot) {
            kv_EventHandler::onKillFeed.Invoke(killer, NetworkClient::NickName(), causeName,
                                               TeamName(thisPlayerTeam), gunID, isHeadshot ? 1 : 0);
            if (auto* roster = FindImplementation<IBotKillRecord>()) roster->SetBotKill(killer);
        }
    } else {
        if (killer == kv_RoomBehaviour::LocalName())
            if (platform::NetPlayer* local = NetworkClient::LocalPlayer()) {
                const int kills = platform::GetProperty<int>(local->CustomProperties(), PropertiesKeys::KillsKey, 0);
                local->SetCustomProperties({{PropertiesKeys::KillsKey, kills + 1}});
            }
        // Only fallen team-mates are marked; in FFA no icon is shown.
        if (kv_RoomBehaviour::CurrentGameMode() != GameMode::FFA && thisPlayerTeam == kv_RoomBehaviour::myTeam()) ShowDeathIcon();
    }
    // The delay leaves the body in the scene for a while before the character object is removed.
    Invoke(RemoveCharacterMethod, RemoveBodyDelay);
}

void kv_PlayerHealthManager::LookAtBody(engine::Transform* camera) const {
    const glm::vec3 body = BodyManager ? BodyManager->transform()->position() : transform()->position();
    // With the camera almost on the body there is no usable direction to turn to, so its rotation
    // is kept.
    if (glm::length(body - camera->position()) > 1e-3f) camera->LookAt(body);
}

void kv_PlayerHealthManager::SetDeathCamForBrawlerMode(const glm::vec3& mainCameraPosition) {
    engine::GameObject* cam = KillCamera.get();
    if (!cam) return;
    // Moving the camera spoils the aim it was given when it was created, so it is turned to the
    // body again afterwards.
    cam->transform()->SetPosition(mainCameraPosition);
    LookAtBody(cam->transform());
}

void kv_PlayerHealthManager::ShowDeathIcon() {
    if (DeathIconPrefab.empty()) return;
    engine::GameObject* icon = engine::Instantiate(DeathIconPrefab, transform()->position(), transform()->rotation());
    if (!icon) return;
    if (!DeathIcon.empty())
        if (auto* image = icon->GetComponentInChildren<engine::Image>(true)) image->sprite = DeathIcon;
    // The icon is not a child of the character and outlives it, so it gets its own timed removal.
    engine::Destroy(icon, DeathIconShowTime);
}

void kv_PlayerHealthManager::RemoveCharacter() {
    const platform::NetworkView* view = networkView();
    if (!view)
        engine::Destroy(gameObject());
    else if (view->IsMine())
        NetworkClient::Destroy(gameObject());
    // Another player's character is removed by its owner's client.
}

void kv_PlayerHealthManager::DoRepetingDamage(int damage, float each, std::optional<DamageData> info) {
    m_RepetingDamage = damage;
    RepetingDamageInfo = std::move(info);
    // A running timer is replaced, not joined by a second one. With 5 damage every 2 s, hits fall
    // at 0, 2 and 4 s and go on until CancelRepetingDamage.
    CancelInvoke(RepeatingDamageMethod);
    MakeDamageRepeting();
    InvokeRepeating(RepeatingDamageMethod, each, each);
}

void kv_PlayerHealthManager::MakeDamageRepeting() {
    DamageData e;
    if (RepetingDamageInfo)
        e = *RepetingDamageInfo;
    else
        e.Cause = DamageCause::Map;
    // The stored amount replaces whatever damage the given details carried; without details the
    // map is the cause.
    e.Damage = m_RepetingDamage;
    GetDamage(e, std::nullopt);
}

void kv_PlayerHealthManager::CancelRepetingDamage() { CancelInvoke(RepeatingDamageMethod); }

void kv_PlayerHealthManager::Suicide() {
    if (!isMine() || dead) return;
    DamageData e;
    e.Damage = SuicideDamage;
    e.From = NetworkClient::NickName();
    e.Cause = DamageCause::Self;
    // Going through GetDamage means spawn protection and a waiting match also hold back a suicide.
    GetDamage(e, std::nullopt);
}

// health

void kv_PlayerHealthManager::OnPickUp(int amount) {
    if (!isMine()) return;
    const float sum = health + static_cast<float>(amount);
    health = std::min(sum, maxHealth);
    UpdateUI();
    // The new total is sent, not the amount, so a copy that had drifted is put right. It is sent
    // uncapped and PickUpHealth caps it: 80 plus 50 is sent as 130 and becomes 100 when maxHealth
    // is 100.
    SendToAll(PickUpHealthRpc, platform::RpcTarget::OthersBuffered, {sum});
}

void kv_PlayerHealthManager::PickUpHealth(float t_amount) { health = std::min(maxHealth, t_amount); }

void kv_PlayerHealthManager::RpcSyncHealth(float _h, bool fromOwnView) {
    // A health value that did not come from the character's owner is dropped.
    if (fromOwnView) health = _h;
}

void kv_PlayerHealthManager::OnRemotePlayerConnected(platform::NetPlayer* /*newPlayer*/) {
    // Each owner sends its present health when someone joins; clients that already know it merely
    // store it again.
    if (isMine()) SendToAll(SyncHealthRpc, platform::RpcTarget::Others, {health});
}

void kv_PlayerHealthManager::OnRestingCompleted() {
    isResting = false;
    if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->ShowNotification(HealthRecoveredText);
}

void kv_PlayerHealthManager::UpdateUI() {
    IPlayerHud* hud = PlayerHooks::PlayerHud();
    if (!hud) return;
    kv_GameData* data = kv_GameData::Instance();
    // The gradient is read at the share of health left, and a maximum of zero reads its start
    // instead of dividing by zero.
    const engine::Color colour = data ? data->PlayerHealthColorGradient.Evaluate(maxHealth > 0.f ? health / maxHealth : 0.f)
                                      : engine::Color::white();
    // Health is rounded down: 72.6 of 100 is written as 72, followed by a smaller /100.
    const std::string text = std::to_string(static_cast<int>(std::floor(health))) + "<size=12>/" + Number(maxHealth) + "</size>";
    hud->SetHealth(health, maxHealth, text, colour);
    hud->SetLowHealth(HealthPercentage() <= LowHealthAlertPercent);
}

// every frame

void kv_PlayerHealthManager::OnUpdate() {
    if (!isMine() || dead) return;
    const float dt = engine::Time::deltaTime();
    IPlayerHud* hud = PlayerHooks::PlayerHud();
    if (damageAlphaValue > 0.f) {
        // The strength drains by 1 per second and the overlay eases after it. Once the strength
        // reaches 0, the next frame sets the overlay to 0 and sends that once.
        damageAlphaValue = std::max(0.f, damageAlphaValue - dt);
        overlayAlpha_ += (damageAlphaValue - overlayAlpha_) * std::min(1.f, OverlayEaseRate * dt);
        if (hud) hud->SetDamageOverlay(overlayAlpha_);
    } else if (overlayAlpha_ != 0.f) {
        overlayAlpha_ = 0.f;
        if (hud) hud->SetDamageOverlay(0.f);
    }
    if (HealthRegeneration) Regenerate();
    const bool low = HealthPercentage() <= LowHealthAlertPercent;
    // The sound is switched only when the low state changes; otherwise it would be started or
    // stopped again on each frame.
    if (low != heartbeat_) {
        heartbeat_ = low;
        if (AudioManager* music = AudioManager::Instance()) {
            if (low)
                music->PlayHeartBeatAudio();
            else
                music->StopHeartBeatAudio();
        }
    }
}

void kv_PlayerHealthManager::Regenerate() {
    if (health >= maxHealth) return;
    const float dt = engine::Time::deltaTime();
    // The delay set by the last hit has to run out first; nothing is gained while it does.
    if (TimeToRegenerate > 0.f) {
        TimeToRegenerate -= RegenerationDelayRate * dt;
        return;
    }
    kv_GameData* data = kv_GameData::Instance();
    float gain = 0.f;
    // Resting comes first and has its own rate. Next comes the flat rate, used with campfire
    // resting or without settings; only after that does the gain depend on movement.
    if (isResting) {
        gain = HealthRegenRateWhileResting * dt;
    } else if (!data || data->CampfireRestingMechanic) {
        gain = RegenerationSpeed * dt;
    } else if (const kv_FirstPersonController* controller = playerController.get()) {
        const kv_PlayerNetwork* sync = PlayerSync.get();
        // Standing still earns the full rate only while the network state is idle too; a missing
        // network component counts as idle. At a rate of 4 and a 0.02 s frame, idle gives 0.08,
        // walking or running 0.04, and other states nothing.
        const bool networkIdle = !sync || sync->FPState == PlayerFPState::Idle;
        switch (controller->State()) {
        case PlayerState::Idle: gain = networkIdle ? RegenerationSpeed * dt : 0.f; break;
        case PlayerState::Walking:
        case PlayerState::Running: gain = RegenerationSpeed * 0.5f * dt; break;
        default: break;
        }
    }
    health = std::min(maxHealth, health + gain);
    const float now = engine::Time::time();
    // Health changes on each frame, but the others are told at most once a second, so their copies
    // may lag by that much.
    if (now >= nextHealthSend) {
        nextHealthSend = now + 1.f;
        SendToAll(PickUpHealthRpc, platform::RpcTarget::Others, {health});
    }
    UpdateUI();
}
