/*
 * Tells the component registry how UI data becomes objects: which names stand for which component
 * types, structs and enum values, and which member each key fills. Fields are bound by member
 * pointer, so decoding writes the members directly and runs none of the setters' rules or
 * callbacks. Shared fields are described once for a base class and pulled in with Base. Event
 * fields go through a small helper, because only their designer bindings come from data.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// An event field takes its designer bindings.
template <class T, class... A>
void EventField(FieldTable<T>& table, const std::string& key, Event<A...> T::*member) {
    // The lambda holds the member pointer by value and gets the object at decode time, so one
    // entry serves every instance. Decoding fills persistentCalls and touches no other part of the
    // event.
    table.Custom(key, [member](T& obj, const Json& j, DecodeContext& ctx) { DecodeValue(j, (obj.*member).persistentCalls, ctx); });
}

} // namespace

void RegisterUiTypes() {
    auto& reg = ComponentRegistry::Get();
    reg.RegisterStruct<PersistentCall>("PersistentCall")
        .Field("target", &PersistentCall::target)
        .Field("method", &PersistentCall::method)
        .Field("argument", &PersistentCall::argument);
    // Describes one entry of the options that Dropdown registers below.
    reg.RegisterStruct<OptionData>("OptionData").Field("text", &OptionData::text).Field("image", &OptionData::image);
    // Data names enum values by these strings, so an enumerator can be renamed or reordered in
    // code without touching data, while changing a string breaks data that uses it.
    reg.RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                  {"WorldSpace", RenderMode::WorldSpace}});
    reg.RegisterEnum<ImageType>(
        {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Tiled", ImageType::Tiled}, {"Filled", ImageType::Filled}});
    reg.RegisterEnum<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                       {"RightToLeft", SliderDirection::RightToLeft},
                                       {"BottomToTop", SliderDirection::BottomToTop},
                                       {"TopToBottom", SliderDirection::TopToBottom}});
    reg.RegisterEnum<ContentType>({{"Standard", ContentType::Standard},
                                   {"Autocorrected", ContentType::Autocorrected},
                                   {"IntegerNumber", ContentType::IntegerNumber},
                                   {"DecimalNumber", ContentType::DecimalNumber},
                                   {"Alphanumeric", ContentType::Alphanumeric},
                                   {"Name", ContentType::Name},
                                   {"EmailAddress", ContentType::EmailAddress},
                                   {"Password", ContentType::Password},
                                   {"Pin", ContentType::Pin},
                                   {"Custom", ContentType::Custom}});

    reg.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
    reg.Register<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("renderMode", &Canvas::renderMode);
    reg.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    reg.Register<Mask>("Mask");

    // Graphic gets a field table but no registered name here; Image and Text take the table over
    // through Base.
    FieldsOf<Graphic>().Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    reg.Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillAmount", &Image::fillAmount);
    reg.Register<Text>("Text").Base<Graphic>().Field("text", &Text::text).Field("fontSize", &Text::fontSize);

    // Holds only the flag: pointer and selection state is built at run time and is not read from
    // data.
    FieldsOf<Selectable>().Field("interactable", &Selectable::interactable);
    EventField(reg.Register<Button>("Button").Base<Selectable>(), "onClick", &Button::onClick);

    reg.Register<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    // The table is kept in a variable because EventField is a free function and cannot continue
    // the chain. `isOn` goes straight into the private isOn_, without the group rules or callback
    // of Set; the graphic catches up in Start.
    auto& toggle = reg.Register<Toggle>("Toggle")
                       .Base<Selectable>()
                       .Field("isOn", &Toggle::isOn_)
                       .Field("group", &Toggle::group)
                       .Field("graphic", &Toggle::graphic);
    EventField(toggle, "onValueChanged", &Toggle::onValueChanged);

    // `value` is stored raw, so the order of keys does not matter: 50 read before maxValue becomes
    // 100 is kept as 50, and value() clamps it to the range only when read.
    auto& slider = reg.Register<Slider>("Slider")
                       .Base<Selectable>()
                       .Field("minValue", &Slider::minValue)
                       .Field("maxValue", &Slider::maxValue)
                       .Field("wholeNumbers", &Slider::wholeNumbers)
                       .Field("direction", &Slider::direction)
                       .Field("value", &Slider::value_);
    EventField(slider, "onValueChanged", &Slider::onValueChanged);

    // `value` fills value_ directly, not through SetValue as UiDriver does when it selects an
    // option.
    auto& dropdown = reg.Register<Dropdown>("Dropdown")
                         .Base<Selectable>()
                         .Field("options", &Dropdown::options)
                         .Field("captionText", &Dropdown::captionText)
                         .Field("value", &Dropdown::value_);
    EventField(dropdown, "onValueChanged", &Dropdown::onValueChanged);

    auto& field = reg.Register<InputField>("InputField")
                      .Base<Selectable>()
                      .Field("text", &InputField::text_)
                      .Field("characterLimit", &InputField::characterLimit)
                      .Field("contentType", &InputField::contentType)
                      .Field("textComponent", &InputField::textComponent)
                      .Field("placeholder", &InputField::placeholder);
    EventField(field, "onValueChanged", &InputField::onValueChanged);
    EventField(field, "onEndEdit", &InputField::onEndEdit);
    EventField(field, "onSubmit", &InputField::onSubmit);

    // No Base<Selectable> here, since a scroll view is a plain component. Its normalized position
    // has no key either.
    auto& scroll = reg.Register<ScrollRect>("ScrollRect")
                       .Field("content", &ScrollRect::content)
                       .Field("viewport", &ScrollRect::viewport)
                       .Field("horizontal", &ScrollRect::horizontal)
                       .Field("vertical", &ScrollRect::vertical);
    EventField(scroll, "onValueChanged", &ScrollRect::onValueChanged);
}

} // namespace engine
