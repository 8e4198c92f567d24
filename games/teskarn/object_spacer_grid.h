#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class GameObject;
}

namespace Teskarn {

enum class GridDirection { acrossThenDown, downThenAcross };

// Lays its active children out in rows of `columns`, `horizontalSpace` apart, each row
// `verticalSpace` below the one before (or behind it, along z, with `swapYandZ`). At run
// time the cells are square: the start makes the horizontal space the vertical one.
class ObjectSpacerGrid : public engine::Behaviour {
    ENGINE_COMPONENT(, ObjectSpacerGrid)

  public:
    // Scene data. `placement` is not consulted by the spacing; `placeOnGizmos` and the
    // last* values belong to the editing tools.
    GridDirection placement = GridDirection::acrossThenDown;
    bool swapYandZ = false;
    bool center = false;
    bool placeOnGizmos = false;
    int columns = 1;
    float verticalSpace = 1.0f;
    float horizontalSpace = 1.0f;
    float lastVertSpace = 0.0f;
    float lastHorizSpace = 0.0f;
    int lastColumns = 0;

    void bootstrap() { horizontalSpace = verticalSpace; }
    void spaceObjects();
    // Makes the object a child of the grid and lays the grid out again.
    void placeObject(engine::GameObject* newObject);
    // Destroys every child.
    void clearObjects();

  protected:
    void start() override { horizontalSpace = verticalSpace; }
};

}  // namespace Teskarn
