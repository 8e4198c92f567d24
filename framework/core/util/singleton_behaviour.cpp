/*
 * Holds the one list of registered singleton classes and walks it to read each class's instance.
 */
#include "framework/core/util/singleton_behaviour.h"

#include <algorithm>

#include "framework/core/log/zdebug.h"

namespace {
std::vector<SingletonRegistry::Entry>& registry() {
    // Classes register from static initialisers, whose order across source files is not fixed. A
    // local static is built by the first call, so the list exists whichever class comes first.
    static std::vector<SingletonRegistry::Entry> entries;
    return entries;
}
}  // namespace

bool SingletonRegistry::add(std::string_view (*typeName)(), InstanceReader readInstance) {
    auto& entries = registry();
    // The reader function identifies the class, so adding it again leaves the list unchanged.
    const bool known = std::any_of(entries.begin(), entries.end(), [readInstance](const Entry& e) {
        return e.readInstance == readInstance;
    });
    if (!known) entries.push_back({typeName, readInstance});
    return true;
}

const std::vector<SingletonRegistry::Entry>& SingletonRegistry::entries() {
    return registry();
}

void SingletonRegistry::readEveryInstance() {
    // A copy: reading an instance may, in principle, register another class.
    const std::vector<Entry> entries = registry();
    for (const Entry& e : entries) e.readInstance();
}

void detail::logSingletonMissing(std::string_view typeName) {
    std::string line = "[SingletonBehaviour] Could not locate a ";
    line += typeName;
    line += ". Add one to the scene.";
    ZDebug::LogRed(line);
}
