// Saves the player's state in an endless loop until it is killed. Each generation g holds
// "generation" = g and 500 + g % 500 entries "entry<i>" = "<g>_<i>_" plus filler, so a
// state that mixes generations or lost entries is easy to spot. After each save the
// generation is printed on its own line of standard output.
//
//   save_crash_child <data folder>

#include <cstdio>
#include <string>

#include "engine/core/application.h"
#include "framework/core/storage/persistent_storage.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: save_crash_child <data folder>\n");
        return 2;
    }
    engine::Application::setPersistentDataPath(argv[1]);
    auto store = PersistentStorage::storageFromSaveFile();
    int generation = 0;
    store->loadFromDisk([&](bool verified) {
        if (verified) generation = store->intForKey("generation", 0);
    });
    const std::string filler(24, 'f');
    for (;;) {
        ++generation;
        store->deleteAll();
        store->setInt("generation", generation);
        const int count = 500 + generation % 500;
        for (int i = 0; i < count; ++i)
            store->setString("entry" + std::to_string(i),
                             std::to_string(generation) + "_" + std::to_string(i) + "_" + filler);
        store->save();
        if (store->stateHasChanged()) {
            std::fprintf(stderr, "save failed at generation %d\n", generation);
            return 1;
        }
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
