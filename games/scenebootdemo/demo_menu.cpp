/*
 * Each handler opens its panel by name through the menu controller, without further conditions.
 */
#include "games/scenebootdemo/demo_menu.h"

#include "framework/presentation/menu/menu_controller.h"

void DemoMenu::collectionButtonWasPressed() {
    MenuController::showUI("CollectionPanel");
}

void DemoMenu::challengesButtonWasPressed() {
    MenuController::showUI("ChallengesPanel");
}
