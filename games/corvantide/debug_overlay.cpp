/*
 * Draws debug shapes over live gameplay each late update: a green circle on the player, red
 * crosses on enemies and a white dashed line along the current tunnel.
 */
#include "games/corvantide/debug_overlay.h"

#include "engine/core/transform.h"
#include "engine/render/debug_draw.h"
#include "framework/presentation/debug/debug_draw_extensions.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

namespace Corvantide {

void DebugOverlay::lateUpdate() {
    if (!engine::DebugDraw::enabled() || !CorvantideControl::inGameplay) return;
    engine::DebugDraw::setColor(engine::Color(0.2f, 1.0f, 0.4f, 1.0f));
    if (PlayerUnit* ship = PlayerUnit::instance())
        DebugDrawExtensions::DrawCircleArray(*ship->transform(), 0.4f, 0, 8, true);
    // The colour is shared draw state, so it has to be set before the loop; every cross then
    // reuses it.
    engine::DebugDraw::setColor(engine::Color(1.0f, 0.3f, 0.3f, 1.0f));
    if (EnemyManager* manager = EnemyManager::find()) {
        for (Enemy* enemy : manager->liveEnemies)
            DebugDrawExtensions::DrawCross(*enemy->transform(), 0.6f);
    }
    // The flag and the pointer are tested separately, so a set flag with a null currTunnel draws
    // nothing.
    if (TunnelController* tunnels = TunnelController::find(); tunnels && tunnels->tunnelExists) {
        engine::DebugDraw::setColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        if (Tunnel* tube = tunnels->currTunnel.get()) {
            const engine::Transform* t = tube->transform();
            // The line runs from the tunnel's origin along its forward axis; with a unit forward
            // and length 50, it ends 50 units ahead.
            DebugDrawExtensions::DrawDashedLine(
                t->position(), t->position() + t->forward() * tube->length, 2.0f, 1.0f);
        }
    }
}

}  // namespace Corvantide
