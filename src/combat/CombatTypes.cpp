/*
 * Teaches the engine's registry how to build the combat data and components from JSON.
 * RegisterCombatTypes is the entry point: it registers the engine and settings types, then the
 * enums, the asset structs and the components, so names and value types are in place before the
 * types that use them. Plain members are bound by key, while members that refer to other assets go
 * through the decoders at the top, which resolve a name and report failures with the field's path.
 * Loading a holder also loads and validates the stances it names.
 */
#include "combat/CombatTypes.h"

#include <memory>
#include <string>

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatAnimState.h"
#include "combat/CombatCollisionComponent.h"
#include "combat/CombatStance.h"
#include "combat/CombatStanceManager.h"
#include "combat/HitTrail.h"
#include "combat/MeleeDamagePopup.h"
#include "combat/RagdollSystem.h"
#include "combat/RootMotionComponent.h"
#include "combat/WeaponCollision.h"
#include "combat/WeaponSlashEffect.h"
#include "combat/kv_BodyPartManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "framework/settings/kv_GameData.h"

namespace Velqo::Framework::Combat {

namespace {

using engine::DecodeContext;
using engine::Json;

// "animationClip": a clip asset's name; null or "" for none.
void DecodeClip(AnimationData& step, const Json& j, DecodeContext& ctx) {
    // Both spellings of "no clip" are accepted here without an error; a stance loaded through a
    // holder still has the gap reported by its Validate.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        step.animationClip = nullptr;
        return;
    }
    if (!j.is_string()) return ctx.WrongType("clip name");
    // An unknown name leaves the clip null and adds an error, but the step stays in its sequence,
    // so the indices of the steps after it do not shift.
    step.animationClip = engine::LoadAnimationClip(j.get<std::string>());
    if (!step.animationClip) ctx.Error("field '" + ctx.FieldPath() + "': no clip '" + j.get<std::string>() + "'");
}

void DecodeDice(CombatAttackStance& stance, const Json& j, DecodeContext& ctx) {
    // Unlike a clip, null is not accepted here: anything but a string is a type error, and
    // damageDice keeps the value it had.
    if (!j.is_string()) return ctx.WrongType("dice asset name");
    stance.damageDice = engine::Resources::Load<AttackDamageDice>(j.get<std::string>());
    if (!stance.damageDice) ctx.Error("field '" + ctx.FieldPath() + "': no dice '" + j.get<std::string>() + "'");
}

// The kind a stance asset says it is; the holder chose the type from it.
template <class T>
typename engine::FieldTable<T>::Setter KindCheck(const char* typeName) {
    // Compares the key and stores nothing in the asset, so the check also works when a stance is
    // loaded directly and not through a holder. The lambda keeps the bare pointer, so typeName has
    // to outlive the registry; the callers pass string literals.
    return [typeName](T&, const Json& j, DecodeContext& ctx) {
        if (!j.is_string() || j.get<std::string>() != typeName) ctx.Error("field 'type': expected \"" + std::string(typeName) + "\"");
    };
}

// Reads the asset twice over: first as raw JSON to learn its kind, then through the typed load
// that this kind selects. The concrete type has to be known before loading, because ICombatStance
// is abstract and cannot be created itself. Returns null when the asset is absent, its kind is
// unknown or the typed load fails.
std::shared_ptr<const ICombatStance> LoadStance(const std::string& name, DecodeContext& ctx) {
    auto json = engine::Resources::LoadJson(name);
    if (!json) {
        ctx.Error("field '" + ctx.FieldPath() + "': no stance asset '" + name + "'");
        return nullptr;
    }
    // A root that is not an object, or one without the key, yields an empty kind and so ends in
    // the error branch below.
    const std::string type = json->is_object() ? json->value("type", "") : "";
    std::shared_ptr<const ICombatStance> stance;
    if (type == "CombatAttackStance") stance = engine::Resources::Load<CombatAttackStance>(name);
    else if (type == "CombatReactStance") stance = engine::Resources::Load<CombatReactStance>(name);
    else {
        ctx.Error("stance '" + name + "': 'type' must be \"CombatAttackStance\" or \"CombatReactStance\"");
        return nullptr;
    }
    if (!stance) return nullptr;
    // Faults are reported but do not reject the stance: it is still returned and joins the holder.
    // A stance with an empty attackSet and no dice, for example, adds two errors here, both
    // carrying the asset's name and its stance name.
    for (const std::string& problem : stance->Validate())
        ctx.Error("stance '" + name + "' (" + AttackNameToString(stance->stanceName) + ") " + problem);
    return stance;
}

void DecodeStances(CombatStanceHolder& holder, const Json& j, DecodeContext& ctx) {
    if (!j.is_array()) return ctx.WrongType("array of stance asset names");
    // Decoding replaces the list, so stances from an earlier decode into the same holder do not
    // stay in front, where GetCombatStance would find them first.
    holder.stances.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        // Adds the element's index to the field path for as long as this pass of the loop lasts,
        // so errors raised inside LoadStance point at the right entry. The guard's scope ends on
        // continue too.
        DecodeContext::FieldGuard guard(ctx, std::to_string(i), true);
        if (!j[i].is_string()) {
            ctx.WrongType("stance asset name");
            continue;
        }
        // Entries that fail are left out while the rest are still read, so positions can differ
        // from the JSON: if the second of three names fails, the third lands in stances[1]. The
        // order of the remaining ones is kept, and it decides which of two stances with the same
        // name is found.
        if (auto stance = LoadStance(j[i].get<std::string>(), ctx)) holder.stances.push_back(std::move(stance));
    }
}

// Maps the text used in JSON to enum values. The strings are part of the data format: renaming one
// breaks the assets that use it, even if the C++ enumerator keeps its name. A new enumerator needs
// its own entry here before data can name it.
void RegisterEnums(engine::ComponentRegistry& r) {
    // AttackName takes its table from AttackNameTable instead of listing the names a second time
    // here.
    r.RegisterEnum<AttackName>(AttackNameTable());
    using FD = AttackForce::ForceDirection;
    r.RegisterEnum<FD>({{"Forward", FD::Forward}, {"Forward_Right", FD::Forward_Right}, {"Right", FD::Right},
                        {"Backward_Right", FD::Backward_Right}, {"Backward", FD::Backward},
                        {"Backward_Left", FD::Backward_Left}, {"Left", FD::Left}, {"Forward_Left", FD::Forward_Left}});
    using TD = AttackForce::TiltDirection;
    r.RegisterEnum<TD>({{"None", TD::None}, {"Upward", TD::Upward}, {"Downward", TD::Downward}});
    r.RegisterEnum<DamageCause>({{"Player", DamageCause::Player}, {"Bot", DamageCause::Bot},
                                 {"Explosion", DamageCause::Explosion}, {"FallDamage", DamageCause::FallDamage},
                                 {"Self", DamageCause::Self}, {"Map", DamageCause::Map}, {"Fire", DamageCause::Fire}});
    using BP = RagdollSystem::eBodyPart;
    // The empty value is spelled "NONE" for body parts and weapon variants but "None" for tilt
    // directions and trail points; data has to follow the spelling of each.
    r.RegisterEnum<BP>({{"Head", BP::Head}, {"MiddleSpine", BP::MiddleSpine}, {"Hips", BP::Hips},
                        {"LeftForearm", BP::LeftForearm}, {"LeftElbow", BP::LeftElbow}, {"LeftKnee", BP::LeftKnee},
                        {"LeftLeg", BP::LeftLeg}, {"RightForearm", BP::RightForearm}, {"RightElbow", BP::RightElbow},
                        {"RightKnee", BP::RightKnee}, {"RightLeg", BP::RightLeg}, {"NONE", BP::NONE}});
    r.RegisterEnum<TrailPoint>({{"None", TrailPoint::None}, {"Head", TrailPoint::Head}, {"LeftHand", TrailPoint::LeftHand},
                                {"RightHand", TrailPoint::RightHand}, {"LeftLeg", TrailPoint::LeftLeg},
                                {"RightLeg", TrailPoint::RightLeg}, {"Weapon", TrailPoint::Weapon},
                                {"BothHands", TrailPoint::BothHands}});
    using WV = eWeaponVariant;
    r.RegisterEnum<WV>({{"Axe_Normal", WV::Axe_Normal}, {"Axe_Fire", WV::Axe_Fire}, {"Axe_Madmax", WV::Axe_Madmax},
                        {"Axe_Tactical", WV::Axe_Tactical}, {"Club_Normal", WV::Club_Normal},
                        {"Club_Zeruvedi", WV::Club_Zeruvedi}, {"Club_Tiger", WV::Club_Tiger},
                        {"Club_Vengeance", WV::Club_Vengeance}, {"Pipe_Normal", WV::Pipe_Normal},
                        {"Pipe_Fire", WV::Pipe_Fire}, {"Pipe_Madmax", WV::Pipe_Madmax},
                        {"Pipe_Tactical", WV::Pipe_Tactical}, {"Axe_Djinn", WV::Axe_Djinn},
                        {"Axe_Devrath", WV::Axe_Devrath}, {"Club_Prakriti", WV::Club_Prakriti},
                        {"Pipe_Devrath", WV::Pipe_Devrath}, {"Pipe_Sunderban", WV::Pipe_Sunderban}, {"NONE", WV::NONE}});
}

// Binds JSON keys to members of the plain data structs, with small value structs listed before the
// ones that hold them. The key is a string of its own, so renaming a member does not change the
// format, while renaming a key does.
void RegisterAssets(engine::ComponentRegistry& r) {
    r.RegisterStruct<AttackDamageDice>("AttackDamageDice")
        .Field("maxDiceRoll", &AttackDamageDice::maxDiceRoll)
        .Field("maxRange", &AttackDamageDice::maxRange)
        .Field("minRange", &AttackDamageDice::minRange)
        .Field("defaultDamage", &AttackDamageDice::defaultDamage);
    r.RegisterStruct<AttackForce>("AttackForce")
        .Field("forceDirection", &AttackForce::forceDirection)
        .Field("tiltDirection", &AttackForce::tiltDirection)
        .Field("magnitude", &AttackForce::magnitude);
    // The clip needs a decoder because JSON holds its name and the member holds the loaded clip.
    // The key "defaulClipName" has to be written in data exactly as it stands here.
    r.RegisterStruct<AnimationData>("AnimationData")
        .Custom("animationClip", DecodeClip)
        .Field("applyRootMotion", &AnimationData::applyRootMotion)
        .Field("normalizedStartTime", &AnimationData::normalizedStartTime)
        .Field("normalizedEndTime", &AnimationData::normalizedEndTime)
        .Field("speed", &AnimationData::speed)
        .Field("endDelayInSecs", &AnimationData::endDelayInSecs)
        .Field("animState", &AnimationData::animState)
        .Field("defaulClipName", &AnimationData::defaulClipName)
        .Field("audioClip", &AnimationData::audioClip);
    // Base brings in the keys of AnimationData, so an attack step accepts the clip, timing and
    // speed keys next to its own. A field added to AnimationData's table thus reaches attack steps
    // without a change here.
    r.RegisterStruct<AttackAnimationData>("AttackAnimationData")
        .Base<AnimationData>()
        .Field("opponentReaction", &AttackAnimationData::opponentReaction)
        .Field("impact1", &AttackAnimationData::impact1)
        .Field("impact2", &AttackAnimationData::impact2)
        .Field("impact3", &AttackAnimationData::impact3)
        .Field("attackForce", &AttackAnimationData::attackForce);
    r.RegisterStruct<AttackSet>("AttackSet").Field("animations", &AttackSet::animations);
    // Serves as the shared part of the two stance kinds below, which take it in through Base;
    // LoadStance does not accept it as a kind.
    r.RegisterStruct<ICombatStance>("ICombatStance")
        .Field("stanceName", &ICombatStance::stanceName)
        .Field("IsComboStreak", &ICombatStance::IsComboStreak)
        .Field("IsAnimationQueue", &ICombatStance::IsAnimationQueue)
        .Field("IsOverridable", &ICombatStance::IsOverridable);
    // "damage" is the value NewRuntime copies into each fighter's runtime, so it applies until
    // damageDice first rolls.
    r.RegisterStruct<CombatAttackStance>("CombatAttackStance")
        .Base<ICombatStance>()
        .Custom("type", KindCheck<CombatAttackStance>("CombatAttackStance"))
        .Field("attackSet", &CombatAttackStance::attackSet)
        .Field("staminaCost", &CombatAttackStance::staminaCost)
        .Custom("damageDice", DecodeDice)
        .Field("damage", &CombatAttackStance::damage);
    r.RegisterStruct<CombatReactStance>("CombatReactStance")
        .Base<ICombatStance>()
        .Custom("type", KindCheck<CombatReactStance>("CombatReactStance"))
        .Field("animations", &CombatReactStance::animations)
        .Field("isGrounded", &CombatReactStance::isGrounded);
    // The list needs its own decoder because each entry is a name whose concrete stance type is
    // known only after its asset has been opened.
    r.RegisterStruct<CombatStanceHolder>("CombatStanceHolder").Custom("stances", DecodeStances);
    r.RegisterStruct<BodyHitBox>("BodyHitBox")
        .Field("Name", &BodyHitBox::Name)
        .Field("Bone", &BodyHitBox::Bone)
        .Field("DamageMultiplier", &BodyHitBox::DamageMultiplier)
        .Field("collider", &BodyHitBox::collider);
    r.RegisterStruct<WeaponSlashData>("WeaponSlashData")
        .Field("Variant", &WeaponSlashData::Variant)
        .Field("_Effects", &WeaponSlashData::_Effects);
}

// Makes the combat components available by name and lists which of their members data can set.
// Members not listed here keep the values their class gives them until code changes them.
void RegisterComponents(engine::ComponentRegistry& r) {
    r.Register<CombatAnimEventSystem>("CombatAnimEventSystem");
    // The holder is a Property because data gives an asset name and the setter turns it into the
    // loaded object. If that load returns null, Play finds no stance and does nothing. The retreat
    // threshold set here is overwritten when the controller calls Initialize.
    r.Register<CombatStanceManager>("CombatStanceManager")
        .Property<std::string>("stanceHolder",
                               [](CombatStanceManager& m, const std::string& name) {
                                   m.stanceHolder = engine::Resources::Load<CombatStanceHolder>(name);
                               })
        .Field("audioSource", &CombatStanceManager::audioSource)
        .Field("combatRetreatThresholdTimeInSecs", &CombatStanceManager::combatRetreatThresholdTimeInSecs);
    r.Register<AttackableObject>("AttackableObject")
        .Field("DamageReductionPercentageWhileBlock", &AttackableObject::DamageReductionPercentageWhileBlock)
        .Field("StaminaReductionAdjuster", &AttackableObject::StaminaReductionAdjuster);
    // One component stands for one hit box, so a fighter carries several, told apart by
    // eventToActive. That text has to match the event name in the clip, or the window does not
    // open.
    r.Register<CombatCollisionComponent>("CombatCollisionComponent")
        .Field("eventToActive", &CombatCollisionComponent::eventToActive)
        .Field("radius", &CombatCollisionComponent::radius)
        .Field("layerMask", &CombatCollisionComponent::layerMask)
        .Field("debug", &CombatCollisionComponent::debug)
        .Field("wiresphere", &CombatCollisionComponent::wiresphere);
    r.Register<WeaponCollision>("WeaponCollision")
        .Field("weaponLength", &WeaponCollision::weaponLength)
        .Field("AttackDistance", &WeaponCollision::AttackDistance);
    r.Register<RagdollSystem>("RagdollSystem");
    r.Register<BodyPartHandler>("BodyPartHandler").Field("bodyPart", &BodyPartHandler::bodyPart);
    r.Register<kv_BodyPartManager>("kv_BodyPartManager")
        .Field("HitBoxes", &kv_BodyPartManager::HitBoxes)
        .Field("pelvis", &kv_BodyPartManager::pelvis)
        .Field("playerAnimations", &kv_BodyPartManager::playerAnimations);
    r.Register<RootMotionComponent>("RootMotionComponent");
    r.Register<HitTrail>("HitTrail")
        .Field("HeadTrail", &HitTrail::HeadTrail)
        .Field("LeftHandTrail", &HitTrail::LeftHandTrail)
        .Field("RightHandTrail", &HitTrail::RightHandTrail)
        .Field("LeftLegTrail", &HitTrail::LeftLegTrail)
        .Field("RightLegTrail", &HitTrail::RightLegTrail);
    r.Register<WeaponVariant>("WeaponVariant").Field("_WeaponVariant", &WeaponVariant::_WeaponVariant);
    r.Register<WeaponSlashEffect>("WeaponSlashEffect")
        .Field("_GunManager", &WeaponSlashEffect::_GunManager)
        .Field("_WeaponSlash", &WeaponSlashEffect::_WeaponSlash);
    r.Register<MeleeDamagePopup>("MeleeDamagePopup")
        .Field("destroyTimer", &MeleeDamagePopup::destroyTimer)
        .Field("offset", &MeleeDamagePopup::offset)
        .Field("RandomPos", &MeleeDamagePopup::RandomPos);
}

} // namespace

// Has to run before combat assets or components are loaded from data, since decoding looks types
// up in the registry filled here.
void RegisterCombatTypes() {
    // Stance assets carry audio and animation clips and weapon kinds.
    engine::RegisterEngineTypes();
    RegisterSettingsTypes();
    auto& registry = engine::ComponentRegistry::Get();
    RegisterEnums(registry);
    RegisterAssets(registry);
    RegisterComponents(registry);
    // The factory makes a new CombatAnimState on each call, so two users of the same state do not
    // share one object.
    engine::StateMachineBehaviour::RegisterType(CombatAnimState::TypeName,
                                                [] { return std::make_shared<CombatAnimState>(); });
}

} // namespace Velqo::Framework::Combat
