#pragma once

// Test support for the interface's pointer events: a fixture with a 400 x 200 screen, an
// event system and an overlay canvas, whose pointers go through the input queue as the
// window delivers them; and a component that writes down every pointer event it receives.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace testsupport {

class PointerFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Input::reset();
        engine::Screen::setSize(400, 200);
        createObject("EventSystem")->addComponent<engine::EventSystem>();
        canvas_ = createObject("Canvas");
        canvas_->addComponent<engine::RectTransform>();
        canvas_->addComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::Input::reset();
        EngineFixture::TearDown();
    }

    engine::GameObject* canvas_ = nullptr;
};

// Appends "<object name> <event>" to `log` for each event: down, up, click, enter, exit,
// begin drag, drag <delta x>, end drag.
class PointerRecorder : public engine::Behaviour,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    ENGINE_COMPONENT(testsupport, PointerRecorder)

  public:
    std::vector<std::string>* log = nullptr;
    void onPointerDown(engine::PointerEventData&) override { add("down"); }
    void onPointerUp(engine::PointerEventData&) override { add("up"); }
    void onPointerClick(engine::PointerEventData&) override { add("click"); }
    void onPointerEnter(engine::PointerEventData&) override { add("enter"); }
    void onPointerExit(engine::PointerEventData&) override { add("exit"); }
    void onBeginDrag(engine::PointerEventData&) override { add("begin drag"); }
    void onDrag(engine::PointerEventData& d) override {
        add("drag " + std::to_string(static_cast<int>(d.delta.x)));
    }
    void onEndDrag(engine::PointerEventData&) override { add("end drag"); }

  private:
    void add(const std::string& what) { log->push_back(name() + " " + what); }
};

}  // namespace testsupport
