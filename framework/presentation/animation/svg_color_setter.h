#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"

namespace engine {
class VectorImage;
}

// Tints the three layers of a vector illustration (foreground, midground, background):
// every vector image of a layer gets a washed-out version of the layer colour (a fifth
// of its saturation, alpha 1), and images that show a "window" a fixed translucent white.
class SVGColorSetter : public engine::Behaviour {
    ENGINE_COMPONENT(, SVGColorSetter)

  public:
    engine::Color mainColor = engine::Color::white;
    bool useMainColor = true;
    engine::Ref<engine::Transform> foreGround;
    engine::Color foreGroundColor = engine::Color::white;
    engine::Ref<engine::Transform> midGround;
    engine::Color midGroundColor = engine::Color::white;
    engine::Ref<engine::Transform> backGround;
    engine::Color backGroundColor = engine::Color::white;

    // Colours all three layers; nothing without a foreground.
    void PushDownColors();
    // All three layer colours become mainColor; nothing is repainted.
    void CopyMainColorToAllColors();

    // The translucent white of window parts: alpha 125/255.
    static constexpr float kWindowAlpha = 0.49019608f;

  private:
    static void colorLayer(engine::Transform* root, const engine::Color& color);
};

// A list of user-interface vector images that take one colour together.
class SVGPartsCollection {
  public:
    engine::Color partsColor = engine::Color::white;
    std::vector<engine::Ref<engine::VectorImage>> parts;

    // Appends the image unless it is listed already.
    void AddPart(engine::VectorImage* svgImage);
    // Stores the colour; nothing is repainted.
    void SetColor(const engine::Color& color) { partsColor = color; }
    // Paints every listed image, in list order.
    void ApplyColor();
};
