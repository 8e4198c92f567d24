/*
 * Recolours groups of vector images. A layer's colour is washed out once in colorLayer and then
 * written to the images below that layer's root, whereas a parts collection writes its stored
 * colour unchanged. Changing a colour field shows nothing until PushDownColors or ApplyColor runs.
 */
#include "framework/presentation/animation/svg_color_setter.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/vector_image.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/hsb_color.h"

void SVGColorSetter::PushDownColors() {
    if (!foreGround) return;
    colorLayer(foreGround.get(), useMainColor ? mainColor : foreGroundColor);
    // A missing midground or background is skipped by colorLayer's null check.
    colorLayer(midGround.get(), useMainColor ? mainColor : midGroundColor);
    colorLayer(backGround.get(), useMainColor ? mainColor : backGroundColor);
}

void SVGColorSetter::CopyMainColorToAllColors() {
    foreGroundColor = mainColor;
    midGroundColor = mainColor;
    backGroundColor = mainColor;
}

void SVGColorSetter::colorLayer(engine::Transform* root, const engine::Color& color) {
    if (root == nullptr) return;
    HSBColor hsb = HSBColor::FromColor(color);
    // Hue and brightness stay, so pure red (1, 0, 0) becomes the pale (1, 0.8, 0.8).
    hsb.s *= 0.2f;
    const engine::Color washed = HSBColor::ToColor(hsb);
    for (engine::VectorImage* image :
         root->gameObject()->getComponentsInChildren<engine::VectorImage>()) {
        // The match is case-sensitive and may sit anywhere in the name.
        if (image->imageName().find("window") != std::string::npos) {
            image->setColor(engine::Color(1, 1, 1, kWindowAlpha));
        } else {
            image->setColor(engine::Color(washed.r, washed.g, washed.b, 1.0f));
        }
    }
}

void SVGPartsCollection::AddPart(engine::VectorImage* svgImage) {
    if (svgImage == nullptr) {
        ZDebug::LogWarning("[SVGPartsCollection] AddPart needs an image: nothing added");
        return;
    }
    // Null was turned away above, so an emptied reference in the list can't count as a match.
    const bool listed = std::any_of(parts.begin(), parts.end(),
                                    [svgImage](const auto& ref) { return ref.get() == svgImage; });
    if (!listed) parts.emplace_back(svgImage);
}

void SVGPartsCollection::ApplyColor() {
    for (const auto& part : parts) {
        if (engine::VectorImage* image = part.get()) image->setColor(partsColor);
    }
}
