// Differential fuzzing of the remote-settings reader: for any text, whole or handed over in
// small chunks, it must agree with nlohmann-json's document reader on whether the text is
// a JSON object and on every key and value it keeps. A disagreement aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/remote_settings_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk size, so that tokens meet chunk ends everywhere.
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto expected = testsupport::expectedRemoteSettingsOf(text);
    for (const std::size_t each : {std::size_t{4096}, chunk}) {
        engine::RemoteSettingsValues::Skipped skipped;
        const auto values = testsupport::readRemoteSettingsText(text, skipped, each);
        if (values.has_value() != expected.has_value()) {
            std::fprintf(stderr, "the reader %s a text the document reader %s\n",
                         values ? "accepts" : "refuses", expected ? "accepts" : "refuses");
            std::abort();
        }
        if (values && testsupport::pairsOf(*values) != *expected) {
            std::fprintf(stderr, "the reader's keys or values differ from the document's\n");
            std::abort();
        }
    }
    return 0;
}
