// Field tables of the settings asset and its records (the JSON keys are the field names).
#include "engine/ComponentRegistry.h"
#include "framework/settings/kv_GameData.h"

// Returns the name under which a gun type is registered below, as a string literal that the caller
// need not free. The switch has no default label, so a compiler that warns about unhandled
// enumerators can point out a new GunType here.
const char* GunTypeName(GunType type) {
    switch (type) {
    case GunType::Shotgun: return "Shotgun";
    case GunType::Machinegun: return "Machinegun";
    case GunType::Sniper: return "Sniper";
    case GunType::Pistol: return "Pistol";
    case GunType::Burst: return "Burst";
    case GunType::Grenade: return "Grenade";
    case GunType::Knife: return "Knife";
    case GunType::Launcher: return "Launcher";
    case GunType::Danda: return "Danda";
    case GunType::Axe: return "Axe";
    case GunType::Pipe: return "Pipe";
    case GunType::Arms: return "Arms";
    }
    // Reached only by a value that no case lists, such as an integer cast to GunType; callers get
    // an empty string, not null.
    return "";
}

// Tells the component registry the names of the asset's enum values and the fields of its records.
// The calls run from the inside out: enums first, then the small records, then the records that
// contain them, and kv_GameData last. A new record type fits in before the record that holds it,
// and a new field needs its own Field line in addition to the member in the struct.
void RegisterSettingsTypes() {
    using namespace Velqo::Framework::AI;
    // The reference matters: a plain auto would ask for a copy of the registry, and entries made
    // in a copy would not reach the shared one.
    auto& r = engine::ComponentRegistry::Get();

    // Names are paired with enumerators by hand, so reordering the enum leaves them correct, but a
    // new GameMode has no name here until a pair is added.
    r.RegisterEnum<GameMode>({{"TDM", GameMode::TDM},
                              {"FFA", GameMode::FFA},
                              {"CTF", GameMode::CTF},
                              {"SND", GameMode::SND},
                              {"CP", GameMode::CP},
                              {"GR", GameMode::GR},
                              {"LSM", GameMode::LSM},
                              {"ELIM", GameMode::ELIM},
                              {"DM", GameMode::DM},
                              {"AgainstAI", GameMode::AgainstAI},
                              {"CDM", GameMode::CDM},
                              {"BRAWLER", GameMode::BRAWLER}});
    // "None", "All" and "AI" are registered like the two playing sides, so a Team field can be
    // given by any of these five names.
    r.RegisterEnum<Team>({{"None", Team::None}, {"Team1", Team::Team1}, {"Team2", Team::Team2}, {"All", Team::All}, {"AI", Team::AI}});
    // Gun names come from GunTypeName instead of a second list, which keeps the registered names
    // and those the function returns identical.
    std::vector<std::pair<std::string, GunType>> guns;
    // Counts from 0 through Arms, so it relies on the enumerators being contiguous from 0 with
    // Arms as the last. A type placed after Arms would not be registered, and a gap in the numbers
    // would be registered under an empty name.
    for (int i = 0; i <= static_cast<int>(GunType::Arms); ++i)
        guns.emplace_back(GunTypeName(static_cast<GunType>(i)), static_cast<GunType>(i));
    r.RegisterEnum<GunType>(guns);
    // These names serve two fields of BrawlerAIAlertConfig.Config: the single aIType and the list
    // alertAiTypes.
    r.RegisterEnum<BrawlerAIType>({{"Scouts", BrawlerAIType::Scouts},
                                   {"Soldier", BrawlerAIType::Soldier},
                                   {"Captain", BrawlerAIType::Captain},
                                   {"Lieutenant", BrawlerAIType::Lieutenant},
                                   {"Major", BrawlerAIType::Major}});
    // Both spawn enums are nested in GameModesEnabled and number their values from 0. They are
    // separate types, so a name from one, such as WaitUntilRoundFinish, is not registered for the
    // other.
    r.RegisterEnum<GameModesEnabled::OnRoundStartedSpawn>(
        {{"SpawnAfterSelectTeam", GameModesEnabled::OnRoundStartedSpawn::SpawnAfterSelectTeam},
         {"WaitUntilRoundFinish", GameModesEnabled::OnRoundStartedSpawn::WaitUntilRoundFinish}});
    r.RegisterEnum<GameModesEnabled::OnPlayerDie>({{"SpawnAfterDelay", GameModesEnabled::OnPlayerDie::SpawnAfterDelay},
                                                   {"SpawnAfterRoundFinish", GameModesEnabled::OnPlayerDie::SpawnAfterRoundFinish}});
    // A new GameTeamInfo starts as Moderator, which has the value 1 and not 0, so a zero in this
    // field means Admin.
    r.RegisterEnum<GameTeamInfo::Role>({{"Admin", GameTeamInfo::Role::Admin}, {"Moderator", GameTeamInfo::Role::Moderator}});
    r.RegisterEnum<AmmunitionType>({{"Clips", AmmunitionType::Clips}, {"Bullets", AmmunitionType::Bullets}});
    // WeaponIcon stands for 1 although it is the first name in its list: the value comes from the
    // enumerator, not from the position. In the same way WaitingRoom below is 2 and ObserveDeath
    // is 1.
    r.RegisterEnum<KillFeedWeaponShowMode>({{"WeaponIcon", KillFeedWeaponShowMode::WeaponIcon}});
    r.RegisterEnum<LobbyJoinMethod>({{"WaitingRoom", LobbyJoinMethod::WaitingRoom}});
    r.RegisterEnum<KillCameraType>({{"ObserveDeath", KillCameraType::ObserveDeath}});

    // Each Field ties a text key to a member pointer. The compiler checks the pointer but not the
    // text, so renaming a member forces a change here, while a changed or mistyped key still
    // compiles and no longer matches assets that use the old one.
    r.RegisterStruct<kv_GunInfo>("kv_GunInfo")
        .Field("Name", &kv_GunInfo::Name)
        .Field("Type", &kv_GunInfo::Type)
        .Field("Damage", &kv_GunInfo::Damage)
        .Field("FireRate", &kv_GunInfo::FireRate)
        .Field("ReloadTime", &kv_GunInfo::ReloadTime)
        .Field("Range", &kv_GunInfo::Range)
        .Field("Accuracy", &kv_GunInfo::Accuracy)
        .Field("Weight", &kv_GunInfo::Weight)
        .Field("Price", &kv_GunInfo::Price)
        .Field("DurabilitySystem", &kv_GunInfo::DurabilitySystem)
        .Field("Durability", &kv_GunInfo::Durability)
        .Field("PickUpPrefab", &kv_GunInfo::PickUpPrefab)
        .Field("GunIcon", &kv_GunInfo::GunIcon);
    // The nested type is registered under a dotted name, "BrawlerAIAlertConfig.Config", which
    // keeps it apart from other types called Config. It comes before the outer record because
    // configs is a list of it.
    r.RegisterStruct<BrawlerAIAlertConfig::Config>("BrawlerAIAlertConfig.Config")
        .Field("aIType", &BrawlerAIAlertConfig::Config::aIType)
        .Field("alertAiTypes", &BrawlerAIAlertConfig::Config::alertAiTypes);
    // alertRange is one value for the whole record, 20 in a new asset; the entries in configs do
    // not carry a range of their own.
    r.RegisterStruct<BrawlerAIAlertConfig>("BrawlerAIAlertConfig")
        .Field("configs", &BrawlerAIAlertConfig::configs)
        .Field("alertRange", &BrawlerAIAlertConfig::alertRange);
    // defaultFrameRate is an index and not a rate: with the options of a new asset, 2 selects 120
    // from 30, 60, 120, 144, 200, 260, 0. Inserting or removing an option ahead of it changes the
    // rate it selects.
    r.RegisterStruct<DefaultSettingsData>("DefaultSettingsData")
        .Field("DefaultSensitivity", &DefaultSettingsData::DefaultSensitivity)
        .Field("DefaultSensitivityAim", &DefaultSettingsData::DefaultSensitivityAim)
        .Field("DefaultQualityLevel", &DefaultSettingsData::DefaultQualityLevel)
        .Field("DefaultAnisoTropic", &DefaultSettingsData::DefaultAnisoTropic)
        .Field("DefaultVolume", &DefaultSettingsData::DefaultVolume)
        .Field("DefaultWeaponFoV", &DefaultSettingsData::DefaultWeaponFoV)
        .Field("DefaultShowFrameRate", &DefaultSettingsData::DefaultShowFrameRate)
        .Field("DefaultMotionBlur", &DefaultSettingsData::DefaultMotionBlur)
        .Field("frameRateOptions", &DefaultSettingsData::frameRateOptions)
        .Field("defaultFrameRate", &DefaultSettingsData::defaultFrameRate);
    // GameGoalsOptions and GoalName belong together, since GetGoalFullName joins an option with
    // the name: index 1 of a new record gives "100 Kills". The two spawn fields use the enums
    // registered above.
    r.RegisterStruct<GameModesEnabled>("GameModesEnabled")
        .Field("ModeName", &GameModesEnabled::ModeName)
        .Field("gameMode", &GameModesEnabled::gameMode)
        .Field("isEnabled", &GameModesEnabled::isEnabled)
        .Field("AutoTeamSelection", &GameModesEnabled::AutoTeamSelection)
        .Field("RequiredPlayersToStart", &GameModesEnabled::RequiredPlayersToStart)
        .Field("GameGoalsOptions", &GameModesEnabled::GameGoalsOptions)
        .Field("GoalName", &GameModesEnabled::GoalName)
        .Field("onRoundStartedSpawn", &GameModesEnabled::onRoundStartedSpawn)
        .Field("onPlayerDie", &GameModesEnabled::onPlayerDie);
    // The starting amounts, such as 50 for ScorePerKill, come from the member initialisers in the
    // struct; nothing is set here.
    r.RegisterStruct<ScoreRewards>("ScoreRewards")
        .Field("ScorePerKill", &ScoreRewards::ScorePerKill)
        .Field("ScorePerHeadShot", &ScoreRewards::ScorePerHeadShot)
        .Field("ScoreForWinMatch", &ScoreRewards::ScoreForWinMatch)
        .Field("ScorePerTimePlayed", &ScoreRewards::ScorePerTimePlayed);
    // The UserCoins field is a number in the record. It is not the preference key that
    // PropertiesKeys::UserCoins() builds, although both have the same name.
    r.RegisterStruct<VirtualCoin>("VirtualCoin")
        .Field("InitialCoins", &VirtualCoin::InitialCoins)
        .Field("CoinScoreValue", &VirtualCoin::CoinScoreValue)
        .Field("UserCoins", &VirtualCoin::UserCoins);
    r.RegisterStruct<PlayerGrades>("PlayerGrades")
        .Field("ScoreThreshold", &PlayerGrades::ScoreThreshold)
        .Field("Grade", &PlayerGrades::Grade);
    r.RegisterStruct<SceneInfo>("SceneInfo")
        .Field("ShowName", &SceneInfo::ShowName)
        .Field("RealSceneName", &SceneInfo::RealSceneName)
        .Field("Preview", &SceneInfo::Preview);
    // Registered ahead of WeaponCombatIconConfig, whose buttonState is one of these records.
    r.RegisterStruct<CombatButtonSprites>("CombatButtonSprites")
        .Field("normalState", &CombatButtonSprites::normalState)
        .Field("pressedState", &CombatButtonSprites::pressedState)
        .Field("disabledState", &CombatButtonSprites::disabledState);
    // gunType takes the names registered from GunTypeName; a new record starts with Knife.
    r.RegisterStruct<WeaponCombatIconConfig>("WeaponCombatIconConfig")
        .Field("gunType", &WeaponCombatIconConfig::gunType)
        .Field("buttonState", &WeaponCombatIconConfig::buttonState);
    // Password must hold a complete "pbkdf2-sha256$..." entry, as StaffPassword::Hash returns it.
    // StaffPassword::Verify refuses plain text: a word without "$" splits into one part where four
    // are required.
    r.RegisterStruct<GameTeamInfo>("GameTeamInfo")
        .Field("UserName", &GameTeamInfo::UserName)
        .Field("m_Role", &GameTeamInfo::m_Role)
        .Field("Password", &GameTeamInfo::Password)
        .Field("m_Color", &GameTeamInfo::m_Color);
    // time is the key's place on the ramp, which runs from 0 to 1; a new key starts at 0.
    r.RegisterStruct<GradientColorKey>("GradientColorKey")
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time);
    // The ramp is a record with a single field, so its list of keys sits under the name colorKeys
    // and is not given directly.
    r.RegisterStruct<ColorGradient>("ColorGradient").Field("colorKeys", &ColorGradient::colorKeys);

    using D = kv_GameData;
    // The root record comes last, after the record types registered above. Its keys keep the exact
    // spelling and case of the members, including isChating and the differing GodMode and
    // GodmodeDamage, so an asset has to use those same forms.
    r.RegisterStruct<D>("kv_GameData")
        .Field("offlineMode", &D::offlineMode)
        .Field("UseLobbyChat", &D::UseLobbyChat)
        .Field("UseVoiceChat", &D::UseVoiceChat)
        .Field("BulletTracer", &D::BulletTracer)
        .Field("DropGunOnDeath", &D::DropGunOnDeath)
        .Field("SelfGrenadeDamage", &D::SelfGrenadeDamage)
        .Field("CanFireWhileRunning", &D::CanFireWhileRunning)
        .Field("HealthRegeneration", &D::HealthRegeneration)
        .Field("ShowTeamMateHealthBar", &D::ShowTeamMateHealthBar)
        .Field("CanChangeTeam", &D::CanChangeTeam)
        .Field("ShowBlood", &D::ShowBlood)
        .Field("DetectAFK", &D::DetectAFK)
        .Field("MasterCanKickPlayers", &D::MasterCanKickPlayers)
        .Field("ArriveKitsCauseDamage", &D::ArriveKitsCauseDamage)
        .Field("CalculateNetworkFootSteps", &D::CalculateNetworkFootSteps)
        .Field("ShowNetworkStats", &D::ShowNetworkStats)
        .Field("RememberPlayerName", &D::RememberPlayerName)
        .Field("ShowWeaponLoadout", &D::ShowWeaponLoadout)
        .Field("useCountDownOnStart", &D::useCountDownOnStart)
        .Field("showCrosshair", &D::showCrosshair)
        .Field("doSpawnHandMeshEffect", &D::doSpawnHandMeshEffect)
        .Field("playerCameraWiggle", &D::playerCameraWiggle)
        .Field("autoPickup", &D::autoPickup)
        .Field("enemyAttackOrderSystem", &D::enemyAttackOrderSystem)
        .Field("enemyAttackTicketSystem", &D::enemyAttackTicketSystem)
        .Field("GodMode", &D::GodMode)
        .Field("GodmodeDamage", &D::GodmodeDamage)
        .Field("AutoWeaponFire", &D::AutoWeaponFire)
        .Field("AmmoType", &D::AmmoType)
        .Field("killFeedWeaponShowMode", &D::killFeedWeaponShowMode)
        .Field("lobbyJoinMethod", &D::lobbyJoinMethod)
        .Field("killCameraType", &D::killCameraType)
        .Field("ScoreReward", &D::ScoreReward)
        .Field("VirtualCoins", &D::VirtualCoins)
        .Field("StarRatingValues", &D::StarRatingValues)
        .Field("playerGrades", &D::playerGrades)
        .Field("GameVersion", &D::GameVersion)
        .Field("SpawnProtectedTime", &D::SpawnProtectedTime)
        .Field("CountDownTime", &D::CountDownTime)
        .Field("PlayerRespawnTime", &D::PlayerRespawnTime)
        .Field("MaxFriendsAdded", &D::MaxFriendsAdded)
        .Field("AFKTimeLimit", &D::AFKTimeLimit)
        .Field("MaxChangeTeamTimes", &D::MaxChangeTeamTimes)
        .Field("MainMenuScene", &D::MainMenuScene)
        .Field("OnDisconnectScene", &D::OnDisconnectScene)
        .Field("highLightColor", &D::highLightColor)
        .Field("badWordsTextAsset", &D::badWordsTextAsset)
        .Field("BrawlerModeDuration", &D::BrawlerModeDuration)
        .Field("PlayerHealthColorGradient", &D::PlayerHealthColorGradient)
        .Field("missionWonBGM", &D::missionWonBGM)
        .Field("missionFailedBGM", &D::missionFailedBGM)
        .Field("MaxNoOfWeaponSlots", &D::MaxNoOfWeaponSlots)
        .Field("BrawlerAIAttackPriority", &D::BrawlerAIAttackPriority)
        .Field("BrawlerAIAlertConfiguration", &D::BrawlerAIAlertConfiguration)
        .Field("BrawlerAIAttackDelay", &D::BrawlerAIAttackDelay)
        .Field("DroppedWeaponDestroyAfterSeconds", &D::DroppedWeaponDestroyAfterSeconds)
        .Field("AiDroppableWeaponsOnDeath", &D::AiDroppableWeaponsOnDeath)
        .Field("CombatRetreatThresholdTimeInSecs", &D::CombatRetreatThresholdTimeInSecs)
        .Field("AllowAIAdaptiveAggressionFactorOnAIGetsKilled", &D::AllowAIAdaptiveAggressionFactorOnAIGetsKilled)
        .Field("AIAdaptiveAggressionFactor", &D::AIAdaptiveAggressionFactor)
        .Field("QuickDisengageUsingDPad", &D::QuickDisengageUsingDPad)
        .Field("RestartLevelOnPlayerRespawn", &D::RestartLevelOnPlayerRespawn)
        .Field("CampfireRestingMechanic", &D::CampfireRestingMechanic)
        .Field("UnitsToRegenHealthAndStamina", &D::UnitsToRegenHealthAndStamina)
        .Field("weaponAttackCombatIconConfigs", &D::weaponAttackCombatIconConfigs)
        .Field("AllScenes", &D::AllScenes)
        .Field("WeaponDurabilityLowIndicationThreshold", &D::WeaponDurabilityLowIndicationThreshold)
        .Field("AllWeapons", &D::AllWeapons)
        .Field("DefaultSettings", &D::DefaultSettings)
        .Field("gameModes", &D::gameModes)
        .Field("Team1Name", &D::Team1Name)
        .Field("Team1Color", &D::Team1Color)
        .Field("Team2Name", &D::Team2Name)
        .Field("Team2Color", &D::Team2Color)
        .Field("Player1", &D::Player1)
        .Field("Player2", &D::Player2)
        .Field("BotTeam1", &D::BotTeam1)
        .Field("BotTeam2", &D::BotTeam2)
        .Field("botSpawnEnabled", &D::botSpawnEnabled)
        .Field("GameTeam", &D::GameTeam)
        .Field("isChating", &D::isChating);
}
