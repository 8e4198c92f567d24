// Saves the player's state until it is killed. Each generation g holds "generation" = g
// and 500 + g % 500 entries "entry<i>" = "<g>_<i>_" plus filler, so a state that mixes
// generations or lost entries is easy to spot. The run continues from the generation it
// loaded.
//
//   save_crash_child <data folder>                 saves in a loop; prints each generation
//   save_crash_child <data folder> continue        prints "loaded <g>" first, then the same
//   save_crash_child <data folder> limited <bytes> with a file-size limit of that many bytes:
//                                                  prints "loaded <g>", saves once and prints
//                                                  "saved" or "failed"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/application.h"
#include "framework/core/storage/persistent_storage.h"

namespace {

void fill(PersistentStorage& store, int generation) {
    const std::string filler(24, 'f');
    store.deleteAll();
    store.setInt("generation", generation);
    const int count = 500 + generation % 500;
    for (int i = 0; i < count; ++i)
        store.setString("entry" + std::to_string(i),
                        std::to_string(generation) + "_" + std::to_string(i) + "_" + filler);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: save_crash_child <data folder> [continue | limited BYTES]\n");
        return 2;
    }
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (mode == "limited") {
        if (argc < 4) return 2;
        // A write past the limit fails with EFBIG instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = std::strtoul(argv[3], nullptr, 10);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    }
    engine::Application::setPersistentDataPath(argv[1]);
    auto store = PersistentStorage::storageFromSaveFile();
    int generation = 0;
    store->loadFromDisk([&](bool verified) {
        if (verified) generation = store->intForKey("generation", 0);
    });
    if (!mode.empty()) {
        std::printf("loaded %d\n", generation);
        std::fflush(stdout);
    }
    if (mode == "limited") {
        fill(*store, generation + 1);
        store->save();
        std::printf(store->stateHasChanged() ? "failed\n" : "saved\n");
        return 0;
    }
    for (;;) {
        ++generation;
        fill(*store, generation);
        store->save();
        if (store->stateHasChanged()) {
            std::fprintf(stderr, "save failed at generation %d\n", generation);
            return 1;
        }
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
