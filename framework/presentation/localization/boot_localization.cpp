/*
 * Builds the scene object that carries localization: a controller filled with texts, languages and
 * fonts, and then a booter beside it. English texts are held apart from those of the other
 * languages, both in the base set and in each overlay. A further language needs entries in
 * jsonFiles, the overlays' others, supportedLanguages and fontsForLanguages.
 */
#include "framework/presentation/localization/boot_localization.h"

#include "engine/core/text_asset.h"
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
    // Overlays keep the order of the given folders, and an empty list adds none. The slash is
    // added here, so folder names come without one at the end.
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
    // Font names of the text renderer (Debian's fonts-dejavu, fonts-kacst-one and
    // fonts-motoya-l-cedar).
    controller->interfaceFont = "DejaVu Sans";
    controller->fontsForLanguages = {
        {DeviceLanguage::English, "DejaVu Sans"},
        {DeviceLanguage::Arabic, "KacstOne"},
        {DeviceLanguage::Japanese, "MTLc3m"},
    };
    // Added last, so the booter finds a controller whose fields are already filled.
    object->addComponent<LocalizationBooter>();
    return object;
}
