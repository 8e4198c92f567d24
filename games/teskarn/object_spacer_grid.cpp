/*
 * Walks the children in index order and writes their local positions row by row. Nothing is
 * remembered between calls, so a child that is added, hidden or shown elsewhere shifts the others
 * only when spaceObjects runs again.
 */
#include "games/teskarn/object_spacer_grid.h"

#include <vector>

#include "engine/core/game_object.h"

namespace Teskarn {

void ObjectSpacerGrid::spaceObjects() {
    // With 3 columns 1.5 apart, a centred row runs from -1.5 to 1.5. A shorter last row starts at
    // -1.5 too.
    const float startX = center ? -horizontalSpace * static_cast<float>(columns - 1) / 2.0f : 0.0f;
    float x = startX;
    float y = 0.0f;
    float z = 0.0f;
    int count = 0;
    engine::Transform* grid = transform();
    for (int i = 0; i < grid->childCount(); ++i) {
        engine::Transform* child = grid->getChild(i);
        if (!child->gameObject()->activeInHierarchy()) continue;
        child->setLocalPosition(engine::Vector3(x, y, z));
        x += horizontalSpace;
        ++count;
        if (count >= columns || columns <= 1) {
            count = 0;
            x = startX;
            if (swapYandZ)
                z -= verticalSpace;
            else
                y -= verticalSpace;
        }
    }
}

void ObjectSpacerGrid::placeObject(engine::GameObject* newObject) {
    if (newObject == nullptr) return;
    newObject->transform()->setParent(transform());
    spaceObjects();
}

void ObjectSpacerGrid::clearObjects() {
    // Gathered first, so that destroying a child cannot shift the indices still being walked.
    std::vector<engine::GameObject*> children;
    engine::Transform* grid = transform();
    for (int i = 0; i < grid->childCount(); ++i)
        children.push_back(grid->getChild(i)->gameObject());
    for (engine::GameObject* child : children) engine::destroy(child);
}

}  // namespace Teskarn
