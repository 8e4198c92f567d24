/*
 * Picks one of two sets of numbers by the device's shape and pushes it into the referenced grid. A
 * screen that changes while the component stays enabled is not noticed until the next enabling.
 */
#include "shell/ui/grid_layout_settings.h"

#include "engine/math/vector2.h"
#include "framework/services/device/device_info.h"

void GridLayoutSettings::onEnable() {
    const bool narrow = DeviceInfo::isNarrowPhone();
    engine::GridLayoutGroup* grid = gridLayoutComponent.get();
    if (grid == nullptr) return;
    const auto f = [](int v) { return static_cast<float>(v); };
    if (narrow) {
        grid->setCellSize(engine::Vector2(f(narrowCellSizeX), f(narrowCellSizeY)));
        grid->setSpacing(engine::Vector2(f(narrowCellSpacingX), f(narrowCellSpacingY)));
        grid->setConstraintCount(narrowColumnCount);
    } else {
        grid->setCellSize(engine::Vector2(f(mediumCellSizeX), f(mediumCellSizeY)));
        grid->setSpacing(engine::Vector2(f(mediumCellSpacingX), f(mediumCellSpacingY)));
        grid->setConstraintCount(mediumColumnCount);
    }
    // The count set above means columns only under this constraint. The layout runs last so that
    // it sees all the new values.
    grid->setConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    grid->layout();
}
