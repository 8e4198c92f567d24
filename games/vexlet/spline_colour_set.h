#pragma once

#include "engine/math/color.h"

namespace Vexlet {

// The four colours one track wears: its main body, highlight and shadow, and the game
// camera's background behind it.
struct SplineColourSet {
    engine::Color32 mainColour;
    engine::Color32 highlightColour;
    engine::Color32 shadowColour;
    engine::Color32 backgroundColour;
};

}  // namespace Vexlet
