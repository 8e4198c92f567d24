#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/event_system.h"

namespace Quaddle {

class Fliptile;

// The pointer handler of a tile (on the tile or one of its children, beside the collider
// that the event camera's rays hit). Pointing at a tile highlights its group; a drag from
// one tile that ends on a neighbour in its row or column flips the board between them.
class TilePointerReceiver : public engine::Behaviour,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler,
                            public engine::IPointerEnterHandler,
                            public engine::IPointerExitHandler,
                            public engine::IPointerDownHandler {
    ENGINE_COMPONENT(Quaddle, TilePointerReceiver)

  public:
    void onBeginDrag(engine::PointerEventData& data) override;
    void onDrag(engine::PointerEventData& data) override;
    void onEndDrag(engine::PointerEventData& data) override;
    void onPointerEnter(engine::PointerEventData& data) override;
    void onPointerExit(engine::PointerEventData& data) override;
    void onPointerDown(engine::PointerEventData& data) override;

    // The tile on this object or its nearest ancestor, looked up on first use.
    Fliptile* tile();

    // Shared by every receiver: where the current drag began and where it would end.
    static TilePointerReceiver* draggedTile() { return dragged_.get(); }
    static TilePointerReceiver* releaseTile() { return release_.get(); }

  private:
    engine::Ref<Fliptile> tile_;
    static inline engine::Ref<TilePointerReceiver> dragged_;
    static inline engine::Ref<TilePointerReceiver> release_;
};

}  // namespace Quaddle
