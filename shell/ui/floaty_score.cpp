/*
 * Maps a world point into the controller's rectangle, puts a pooled text there and leaves its rise
 * and fade to an animation. ShowFloaty makes all its checks before it touches the floaty, so a
 * failed call changes no text. After it returns, two closures do the rest: one moves and fades the
 * text at each step, the other gives it back to the pool. Both hold the floaty through a Ref and
 * test it first, so one destroyed in the meantime is skipped.
 */
#include "shell/ui/floaty_score.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"

void FloatyScoreController::awake() {
    rtf = gameObject()->getComponent<engine::RectTransform>();
}

void FloatyScoreController::ShowFloaty(const engine::Vector3& position, const std::string& message,
                                       const engine::Color& color, float size, float duration,
                                       float speed) {
    if (!scoreTemplate) {
        ZDebug::LogError("[FloatyScoreController] ShowFloaty needs a score template");
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        ZDebug::LogError("[FloatyScoreController] ShowFloaty needs a main camera");
        return;
    }
    ObjectFactory* factory = ObjectFactory::instance();
    AnimationHelper* helper = AnimationHelper::instance();
    if (factory == nullptr || helper == nullptr) return;
    engine::GameObject* object = factory->pooledObject(scoreTemplate->gameObject());
    FloatyScore* floaty = object != nullptr ? object->getComponent<FloatyScore>() : nullptr;
    if (floaty == nullptr) {
        ZDebug::LogError("[FloatyScoreController] the score template gave no FloatyScore");
        return;
    }

    const engine::Vector3 viewport = camera->worldToViewportPoint(position);
    engine::Text* text = floaty->text.get();
    if (text != nullptr) text->setText(message);
    engine::Transform* t = object->transform();
    // The parent comes first because the scale and position set next are local to it.
    t->setParent(transform(), false);
    t->setLocalScale(engine::Vector3(size, size, size));
    const engine::Rect area = rtf ? rtf->rect() : engine::Rect();
    // Viewport coordinates run from 0 to 1 across the view, so in a 200 x 100 area the centre
    // (0.5, 0.5) becomes (100, 50). Nothing is clamped: a point out of view lands outside the
    // area.
    const engine::Vector3 base(viewport.x * area.width, viewport.y * area.height, 0.0f);
    t->setLocalPosition(base);
    // A reused floaty may still have the alpha 0 its last fade ended with, so the full color is
    // set before the first step.
    if (text != nullptr) text->setColor(color);

    const float rise = baseSpeed * speed;
    engine::Ref<FloatyScore> target(floaty);
    // Each step computes from the captured start values, so no error adds up. With a rise of 40
    // and alpha 0.8, progress 0.25 gives 10 units up and alpha 0.6.
    AnimationHelper::lerpMe(
        this, duration, helper->curveWithType(AnimationCurveType::easeIn),
        [target, base, rise, color](float progress) {
            FloatyScore* f = target.get();
            if (f == nullptr) return;
            f->transform()->setLocalPosition(base + engine::Vector3(0.0f, progress * rise, 0.0f));
            if (engine::Text* label = f->text.get()) {
                engine::Color c = color;
                c.a = (1.0f - progress) * color.a;
                label->setColor(c);
            }
        },
        [target] {
            if (FloatyScore* f = target.get()) f->returnSelfToPool();
        });
}
