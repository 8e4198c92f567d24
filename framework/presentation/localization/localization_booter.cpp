/*
 * Runs the language part of boot in two passes. The first starts a coroutine that picks a
 * language, sets it on the controller and starts the glyph precaching, with a frame between the
 * steps; the second lays the patch table over the loaded texts. The patch has to come second,
 * because setting a language refills the table from its files.
 */
#include "framework/presentation/localization/localization_booter.h"

#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"

void LocalizationBooter::bootstrap(Completion complete) {
    ZDebug::LogBlue("[LOCALIZATION BOOTER] Loading language...");
    // Stored before a routine starts, since both routines report the end of the pass through it.
    bootComplete = std::move(complete);
    needsCompletion = true;
    const bool testing = EnvironmentController::boolForKey("autoTestingMode");
    if (testing && EnvironmentController::boolForKey("forceRandomLanguageAtStart")) {
        startRoutine(slowProcessRandom());
    } else {
        startRoutine(slowProcess());
    }
}

engine::Routine LocalizationBooter::slowProcess() {
    LocalizationController* controller = LocalizationController::instance();
    if (controller == nullptr) {  // the missing singleton was logged; boot goes on
        if (bootComplete) bootComplete();
        co_return;
    }
    // This call also fills the controller's font map, so it matters even when English replaces its
    // result below.
    DeviceLanguage language = controller->findSystemLanguage();
    if (EnvironmentController::boolForKey("autoTestingMode") &&
        EnvironmentController::boolForKey("forceEnglishAtStart"))
        language = DeviceLanguage::English;
    co_await engine::nextFrame();
    controller->setLanguage(language);
    co_await engine::nextFrame();
    // Needs the key list that setLanguage has just loaded. Boot does not wait for the precaching
    // to finish.
    controller->startPrecache();
    if (bootComplete) bootComplete();
}

engine::Routine LocalizationBooter::slowProcessRandom() {
    LocalizationController* controller = LocalizationController::instance();
    if (controller == nullptr) {
        if (bootComplete) bootComplete();
        co_return;
    }
    const DeviceLanguage language = ListExtensions::PickRandom(controller->supportedLanguages);
    co_await engine::nextFrame();
    // Also stores the random pick as the language preference.
    controller->setLanguage(language);
    co_await engine::nextFrame();
    controller->startPrecache();
    if (bootComplete) bootComplete();
}

void LocalizationBooter::bootstrapDidComplete(Completion completion) {
    ZDebug::LogBlue("[LOCALIZATION BOOTER] Loading patch...");
    if (LocalizationController* controller = LocalizationController::instance())
        controller->checkForPatch();
    // The completion is handed on with or without a controller, so a missing one does not hold up
    // boot.
    AnimationHelper::playOnNextFrame(this, std::move(completion));
}
