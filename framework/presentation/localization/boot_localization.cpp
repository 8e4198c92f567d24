#include "framework/presentation/localization/boot_localization.h"

#include "engine/core/text_asset.h"
#include "engine/ui/font.h"
#include "framework/presentation/localization/localization_booter.h"
#include "framework/presentation/localization/localization_controller.h"

engine::GameObject* addLocalization(engine::Scene& scene,
                                    const std::vector<std::string>& overlayFolders) {
    engine::GameObject* object = scene.createObject("Localization");
    auto* controller = object->addComponent<LocalizationController>();
    controller->englishJSON = engine::TextAsset::load("localization/english.json");
    controller->jsonFiles = {
        {DeviceLanguage::Arabic, engine::TextAsset::load("localization/arabic.json")},
        {DeviceLanguage::Japanese, engine::TextAsset::load("localization/japanese.json")},
    };
    for (const std::string& folder : overlayFolders) {
        LocalizationController::Overlay overlay;
        overlay.english = engine::TextAsset::load(folder + "/english.json");
        overlay.others = {
            {DeviceLanguage::Arabic, engine::TextAsset::load(folder + "/arabic.json")},
            {DeviceLanguage::Japanese, engine::TextAsset::load(folder + "/japanese.json")},
        };
        controller->overlays.push_back(std::move(overlay));
    }
    // English first: the language of a device whose language is not offered.
    controller->supportedLanguages = {DeviceLanguage::English, DeviceLanguage::Arabic,
                                      DeviceLanguage::Japanese};
    // The names the text engine registers its fonts under (Debian's fonts-dejavu,
    // fonts-kacst-one and fonts-motoya-l-cedar): each language draws in a font that has its
    // glyphs.
    controller->interfaceFont = std::string(engine::Font::kInterface);
    controller->fontsForLanguages = {
        {DeviceLanguage::English, std::string(engine::Font::kInterface)},
        {DeviceLanguage::Arabic, std::string(engine::Font::kArabic)},
        {DeviceLanguage::Japanese, std::string(engine::Font::kJapanese)},
    };
    object->addComponent<LocalizationBooter>();
    return object;
}
