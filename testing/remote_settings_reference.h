#pragma once

// What the remote-settings reader must make of a text, worked out with nlohmann-json's
// document reader, and a way to hand a text to the reader in chunks. Shared by the reader's
// tests and its differential fuzz target.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/remote_settings_values.h"

namespace testsupport {

using RemoteSettingsPairs = std::vector<std::pair<std::string, std::string>>;

// Reads a text handed over `chunk` bytes at a time; `slack` more bytes are announced than
// the text has (a file that shrank after its size was taken).
inline std::optional<engine::RemoteSettingsValues> readRemoteSettingsText(
    const std::string& text, engine::RemoteSettingsValues::Skipped& skipped,
    std::size_t chunk = 4096, std::size_t slack = 0) {
    std::size_t at = 0;
    const engine::RemoteSettingsValues::Source source = [&](char* into, std::size_t most) {
        const std::size_t n = std::min({most, chunk, text.size() - at});
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    };
    return engine::RemoteSettingsValues::read(text.size() + slack, source, skipped);
}

inline RemoteSettingsPairs pairsOf(const engine::RemoteSettingsValues& values) {
    RemoteSettingsPairs pairs;
    for (const std::string& key : values.keys()) pairs.emplace_back(key, *values.find(key));
    return pairs;
}

// None unless the text is a JSON object; else its members in order, where a duplicate key
// keeps its first place and takes its last value, and a key whose value is null, an object
// or a list is absent.
inline std::optional<RemoteSettingsPairs> expectedRemoteSettingsOf(const std::string& text) {
    if (!nlohmann::ordered_json::accept(text)) return std::nullopt;
    const auto document = nlohmann::ordered_json::parse(text);
    if (!document.is_object()) return std::nullopt;
    RemoteSettingsPairs pairs;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string())
            pairs.emplace_back(key, value.get<std::string>());
        else if (value.is_boolean())
            pairs.emplace_back(key, value.get<bool>() ? "true" : "false");
        else if (value.is_number_unsigned())
            pairs.emplace_back(key, std::to_string(value.get<std::uint64_t>()));
        else if (value.is_number_integer())
            pairs.emplace_back(key, std::to_string(value.get<std::int64_t>()));
        else if (value.is_number_float())
            pairs.emplace_back(key, value.dump());
    }
    return pairs;
}

}  // namespace testsupport
