#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/grid_layout_group.h"

// Gives a grid layout one of two sets of cell size, spacing and column count each time it
// is enabled: the narrow set on narrow phones, the medium set on every other screen.
class GridLayoutSettings : public engine::Behaviour {
    ENGINE_COMPONENT(, GridLayoutSettings)

  public:
    engine::Ref<engine::GridLayoutGroup> gridLayoutComponent;
    int narrowCellSizeX = 0;
    int narrowCellSizeY = 0;
    int narrowCellSpacingX = 0;
    int narrowCellSpacingY = 0;
    int narrowColumnCount = 0;
    int mediumCellSizeX = 0;
    int mediumCellSizeY = 0;
    int mediumCellSpacingX = 0;
    int mediumCellSpacingY = 0;
    int mediumColumnCount = 0;

  protected:
    void onEnable() override;
};
