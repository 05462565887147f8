#pragma once
// What the main menu's screens share: the services facade's pieces they read (sign-in
// method, analytics, title data's kill switch), pictures and templates loaded by resource
// path, the grid the screens lay their tiles out in, and the texts they write.
#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace Velqo::Framework::PlatformServices {
class IAnalyticsService;
}

namespace MenuSupport {

// The sign-in method's enumeration name ("GUEST_LOGIN"); the guest's without a facade.
std::string LoginModeName();
// Its short text ("guest", "fb", ...).
std::string LoginModeShortName();
// None before the analytics service was made.
std::shared_ptr<Velqo::Framework::PlatformServices::IAnalyticsService> Analytics();

// The title data's kill switch turns `serviceName` off ("IAPService", "AdService"). Not
// off without a title-data service, with an empty value, or with a value that is not
// the switch's JSON.
bool IsServiceSwitchedOff(const std::string& serviceName);

// A picture is an asset of the built-in resources; none for an empty path or a miss.
std::optional<std::string> LoadPicture(const std::string& path);
// Puts the picture on `image` when it loads; false (and the image untouched) otherwise.
bool SetPicture(engine::Image* image, const std::string& path);

// The default text form of a number: "100", "12.5", "-1".
std::string NumberText(float value);
std::string NumberText(int value);

// A player-given text shown in a rich-text label: every "<" is shown as written, so the
// text can open no tag.
std::string EscapeRichText(const std::string& text);

// Places the index-th tile of a container left to right, top to bottom, by the tile's
// size plus `spacing`, from the container's top-left corner.
void PlaceInGrid(engine::RectTransform* tile, int index, const engine::RectTransform* container, float spacing = 10.f);

void SetActive(const engine::Ref<engine::GameObject>& go, bool active);
void SetText(engine::Text* text, const std::string& value);
// Shows or hides the object a component sits on.
template <class C>
void ShowObjectOf(const engine::Ref<C>& c, bool active) {
    if (C* p = c.get()) p->gameObject()->SetActive(active);
}

// Destroys every child of the object (at the end of the frame).
void DestroyChildren(engine::GameObject* parent);

} // namespace MenuSupport
