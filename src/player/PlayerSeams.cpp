/*
 * Lists the interfaces that player code looks up in a level, giving each its type, its name as
 * text, the place to look and a phrase for who provides it. RegisterPlayerTypes makes this one
 * call after the match types are registered.
 */
#include "player/PlayerSeams.h"

#include "framework/match/Seams.h"
#include "player/CineCameraControllerHooks.h"
#include "player/PlayerHooks.h"
#include "player/kv_TouchHelperHooks.h"

void DeclarePlayerSeams() {
    using Seams::Where;
    // The name string is typed by hand beside the template argument, so renaming an interface
    // means changing both.
    Seams::DeclareInterface<IPlayerProgress>("IPlayerProgress", {Where::Level}, "the campaign progress controller");
    // This interface and IPlayerHud name the same provider but remain two types, so each has its
    // own entry.
    Seams::DeclareInterface<IWeaponHud>("IWeaponHud", {Where::Level}, "the in-match HUD");
    Seams::DeclareInterface<IPlayerHud>("IPlayerHud", {Where::Level}, "the in-match HUD");
    Seams::DeclareInterface<ICrosshair>("ICrosshair", {Where::Level}, "the kit crosshair");
    Seams::DeclareInterface<IBotKillRecord>("IBotKillRecord", {Where::Level}, "the bot roster");
    Seams::DeclareInterface<IEquippedInventory>("IEquippedInventory", {Where::Level}, "the front end's inventory");
    Seams::DeclareInterface<IScreenFade>("IScreenFade", {Where::Level}, "the HUD's fade overlay");
    Seams::DeclareInterface<ICameraAnimationReporter>("ICameraAnimationReporter", {Where::Level},
                                                      "the cut-scene camera handler");
    Seams::DeclareInterface<IRestingSystemState>("IRestingSystemState", {Where::Level}, "the camp-fire resting system");
    Seams::DeclareInterface<IHudNotificationBar>("IHudNotificationBar", {Where::Level}, "the HUD's notification bar");
}
