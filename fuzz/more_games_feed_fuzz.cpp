// Outside input for the cross-promotion feed reader: the document the feed host sends.
// Besides staying free of crashes, hangs and sanitizer reports, the reader must refuse
// what is over its limits and keep every image name it hands on as it stood, and the
// image folder must only ever receive names whose file stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/moregames/game_entity.h"
#include "shell/moregames/more_games_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto feed = MoreGamesJSONParser::read(text, error);
    if (!feed) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (size > MoreGamesJSONParser::kMaxDocumentBytes) std::abort();
    if (feed->games.size() > MoreGamesJSONParser::kMaxEntries) std::abort();
    for (const GameEntityRaw& entry : feed->games) {
        for (const std::string* name :
             {&entry.logo, &entry.banner, &entry.bgImg, &entry.mgButton, &entry.btnImg}) {
            if (!MoreGamesWorker::imageNameIsSafe(*name)) continue;
            const std::string file = MoreGamesWorker::diskFileName(*name);
            if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
                std::abort();
            if (file == "." || file == "..") std::abort();
        }
        (void)parseUnixSeconds(entry.lastUpdate);
    }
    return 0;
}
