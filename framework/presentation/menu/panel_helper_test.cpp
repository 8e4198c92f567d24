/*
 * Tests the panel registry by itself, without a menu controller. The fixture makes a canvas that
 * carries a PanelHelper but does not boot it: a test first builds its panels and proxies below the
 * canvas and then calls bootstrap(), since only what exists by then is found. The tests cover
 * registration and parking, creation of a panel from its proxy, name clashes, unknown names, the
 * order of the query results and the handling of contexts.
 */
#include "framework/presentation/menu/panel_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/panel_message_recorder.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;

// An empty component that serves as a tag for the panelWithType lookups.
class Marker : public engine::Component {
    ENGINE_COMPONENT(, Marker)
};

class PanelHelperTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        canvas = createObject("Canvas");
        canvas->addComponent<engine::RectTransform>();
        canvas->addComponent<engine::Canvas>();
        helper = canvas->addComponent<PanelHelper>();
    }

    PanelMover* makePanel(const std::string& name, GameObject* parent) {
        GameObject* o = createObject(name, parent);
        o->addComponent<engine::RectTransform>();
        return o->addComponent<PanelMover>();
    }

    // A stored panel template and a proxy for it under parent.
    PanelProxy* makeProxy(const std::string& templateName, GameObject* parent) {
        // The template is made with createTemplate and gets no parent, so the boot search finds
        // the proxy but not the stored panel. The suffix "Proxy" goes on the proxy's object only;
        // the lookup key follows the template's name.
        GameObject* stored = GameObject::createTemplate(templateName);
        stored->addComponent<engine::RectTransform>();
        auto* storedMover = stored->addComponent<PanelMover>();
        GameObject* proxyObject = createObject(templateName + "Proxy", parent);
        auto* proxy = proxyObject->addComponent<PanelProxy>();
        proxy->panelTemplate = storedMover;
        return proxy;
    }

    GameObject* canvas = nullptr;
    PanelHelper* helper = nullptr;
};

TEST_F(PanelHelperTest, BootRegistersAndParksEveryPanelBelowIncludingInactiveOnes) {
    GameObject* group = createObject("Group", canvas);
    PanelMover* a = makePanel("Alpha", canvas);
    PanelMover* b = makePanel("Beta", group);
    // Switched off before boot, so Beta is reached only because the search includes inactive
    // objects.
    group->setActive(false);
    makeProxy("Options", canvas);

    helper->bootstrap();
    EXPECT_EQ(helper->myPanels.Count(), 2);
    EXPECT_EQ(helper->myProxies.Count(), 1);
    for (PanelMover* p : {a, b}) {
        EXPECT_TRUE(p->panelDidBoot());
        EXPECT_EQ(p->panelState, PanelMoverState::offscreen);
    }
    EXPECT_EQ(helper->panelWithName("ALPHA"), a);
    // Proxies come first, then panels in tree order. Beta precedes Alpha because Group was created
    // under the canvas before Alpha, although Alpha was made before Beta.
    EXPECT_EQ(helper->allPanelKeys(), (std::vector<std::string>{"options", "beta", "alpha"}));
}

TEST_F(PanelHelperTest, AProxyCreatesItsPanelOnFirstLookupInItsOwnPlace) {
    makePanel("First", canvas);
    PanelProxy* proxy = makeProxy("OptionsPanel", canvas);
    GameObject* proxyObject = proxy->gameObject();
    makePanel("Last", canvas);
    helper->bootstrap();
    // Creation switches the proxy's object off, so an active one proves that boot only registered
    // it.
    ASSERT_TRUE(proxyObject->activeSelf()) << "nothing is created at boot";

    engine::Value posted;
    GameObject* observer = createObject("Observer");
    // The observer must be in place before loadPanel(), because the notification is sent during
    // the creation. The lambda writes to the local posted by reference.
    NotificationServer::instance().addObserver(observer, "PanelProxyDidCreatePanel",
                                               [&](const engine::Value& v) { posted = v; });

    PanelMover* created = helper->loadPanel("optionspanel");
    ASSERT_NE(created, nullptr);
    GameObject* panel = created->gameObject();
    EXPECT_EQ(panel->name(), "OptionsPanel");
    EXPECT_EQ(panel->transform()->parent(), canvas->transform());
    // Before the lookup the siblings are First 0, proxy 1 and Last 2. The new panel takes index 1
    // and pushes the proxy to 2, so the drawing order of its neighbours is kept.
    EXPECT_EQ(panel->transform()->getSiblingIndex(), 1);
    EXPECT_EQ(proxyObject->transform()->getSiblingIndex(), 2);
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, 2160.0f) << "parked";
    EXPECT_EQ(created->panelState, PanelMoverState::offscreen);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(proxyObject->activeSelf());
    EXPECT_EQ(posted.as<PanelMover*>(), created);

    // The proxy's object still exists in this frame and its key is still filed; the same pointer
    // comes back because panels are searched before proxies.
    EXPECT_EQ(helper->loadPanel("OptionsPanel"), created) << "the created mover is found first";
    // A Ref turns false once its object is destroyed, which happens during the next frame and not
    // inside loadPanel().
    engine::Ref<GameObject> proxyRef(proxyObject);
    runFrames(1);
    EXPECT_FALSE(proxyRef) << "the proxy's object is gone";
    EXPECT_EQ(helper->loadPanel("optionspanel"), created);
}

TEST_F(PanelHelperTest, NamesCompareInLowerCaseAndTheLastRegistrationWins) {
    PanelMover* first = makePanel("Shop", canvas);
    GameObject* other = createObject("Other", canvas);
    PanelMover* second = makePanel("SHOP", other);
    helper->bootstrap();
    // Other was created after Shop, so the search reaches SHOP second and its registration
    // replaces the first one under the key "shop".
    EXPECT_EQ(helper->loadPanel("shop"), second);
    EXPECT_EQ(helper->loadPanel("sHoP"), second);

    // Registering the first panel again takes the name back: the latest call decides, not the
    // place in the tree.
    helper->addPanel(first);
    EXPECT_EQ(helper->loadPanel("shop"), first);
}

TEST_F(PanelHelperTest, UnknownNamesAreLoggedAndAnsweredNeutrally) {
    helper->bootstrap();
    engine::ConsoleCapture capture;
    EXPECT_EQ(helper->loadPanel("NoSuch"), nullptr);
    EXPECT_TRUE(capture.contains("CANNOT FIND PANEL PROXY: nosuch"));
    EXPECT_FALSE(helper->containsUI("NoSuch"));
    EXPECT_FALSE(helper->panelIsShowing("NoSuch"));
    bool ran = false;
    // The callback has no move to wait for, so it is never run; a caller can't count on it for an
    // unknown name.
    helper->hideUI("NoSuch", [&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(PanelHelperTest, RegistrationOrderAndHierarchyOrderQueries) {
    GameObject* nest = createObject("Nest", canvas);
    PanelMover* outer = makePanel("Outer", nest);
    PanelMover* inner = makePanel("Inner", outer->gameObject());
    PanelMover* side = makePanel("Side", canvas);
    // Side is tagged before Inner, so the lookup below would return Side if the order of tagging
    // counted.
    side->gameObject()->addComponent<Marker>();
    inner->gameObject()->addComponent<Marker>();
    helper->bootstrap();

    EXPECT_EQ(PanelHelper::allPanels(canvas->transform()),
              (std::vector<PanelMover*>{outer, inner, side}));
    EXPECT_EQ(PanelHelper::allPanels(outer->transform()), std::vector<PanelMover*>{inner})
        << "root's own excluded";
    // Both Inner and Side match. Inner is registered first, because the search goes down through
    // Nest and Outer before it reaches Side.
    EXPECT_EQ(helper->panelWithType<Marker>(), inner);
    // The canvas does carry a PanelHelper, but it is not a registered panel, so it is not
    // considered.
    EXPECT_EQ(helper->panelWithType<PanelHelper>(), nullptr);

    helper->showAll();
    for (PanelMover* p : {outer, inner, side}) EXPECT_EQ(p->panelState, PanelMoverState::onscreen);
    // This needs Outer to be active as well, so showing everything must switch on the enclosing
    // panels too.
    EXPECT_TRUE(inner->gameObject()->activeInHierarchy());
    helper->parkAll();
    for (PanelMover* p : {outer, inner, side}) {
        EXPECT_EQ(p->panelState, PanelMoverState::offscreen);
        // activeSelf is checked for each panel, since Inner would look inactive in the hierarchy
        // merely because Outer is.
        EXPECT_FALSE(p->gameObject()->activeSelf());
    }
}

TEST_F(PanelHelperTest, ShowingWithAContextAndAddingABootedPanel) {
    PanelMover* p = makePanel("Pause", canvas);
    std::vector<std::string> log;
    p->gameObject()->addComponent<PanelMessageRecorder>()->log = &log;
    helper->bootstrap();

    helper->showPanelWithContext(p, engine::Value("level 3"));
    // The context comes first in the log, so a panel knows it before it is told that it moves in.
    EXPECT_EQ(log.front(), "Pause:setPanelContext(level 3)");
    EXPECT_TRUE(helper->panelIsShowing("pause"));

    // Booting parks a panel. Were the boot repeated for one on screen, it would vanish here.
    helper->addPanel(p);
    EXPECT_EQ(p->panelState, PanelMoverState::onscreen) << "a booted panel is only registered";

    helper->hideUI("PAUSE");
    EXPECT_FALSE(helper->panelIsShowing("pause"));
    // Planted directly, so that the none context below has something to replace.
    p->panelContext = engine::Value("stale");
    helper->showPanelWithContext(p, engine::Value());
    EXPECT_TRUE(p->panelContext.isNone()) << "a none context replaces the old one";
}

}  // namespace
