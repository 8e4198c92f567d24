/*
 * Turns a configured address template into a finished link by substituting numbered placeholders.
 * The entry from configuration reads the template, gathers the version and device details, and
 * hands them to the fill step, which makes one replacement pass per placeholder. All details but
 * the version are encoded on the way in.
 */
#include "framework/presentation/panels/bug_report_address.h"

#include <sys/utsname.h>

#include "engine/platform/system_info.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/storage/base64.h"

namespace BugReportAddress {

std::string operatingSystemDescription() {
    utsname info{};
    // uname returns nonzero on failure; the empty description then encodes to an empty field.
    if (uname(&info) != 0) return {};
    return std::string(info.sysname) + " " + info.release;
}

std::string linkSafeBase64(std::string_view bytes) {
    // The single byte 0xFB encodes to "+w==", which leaves here as "%2Bw%3D%3D".
    const std::string encoded = Base64::encode(bytes);
    std::string out;
    // Each escape adds two characters, so the spare 8 covers four of them; beyond that the string
    // simply grows.
    out.reserve(encoded.size() + 8);
    for (const char c : encoded) {
        switch (c) {
            case '+':
                out += "%2B";
                break;
            case '/':
                out += "%2F";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value) {
    // An empty placeholder would match at every position, and with an empty value the loop would
    // never end.
    if (placeholder.empty()) return text;
    // The search resumes after the inserted text, so a value that contains the placeholder is not
    // expanded again.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

std::string fill(std::string address, std::string_view version, std::string_view osDescription,
                 std::string_view deviceModel, std::optional<std::string_view> gamePrefix) {
    address = replaceAll(std::move(address), "<1>", version);
    address = replaceAll(std::move(address), "<2>", linkSafeBase64(osDescription));
    address = replaceAll(std::move(address), "<3>", linkSafeBase64(deviceModel));
    // Without a prefix the "<4>" stays in the address as written.
    if (gamePrefix) address = replaceAll(std::move(address), "<4>", linkSafeBase64(*gamePrefix));
    return address;
}

std::optional<std::string> fromConfiguration(std::string_view configKey,
                                             std::string_view versionSuffix, bool withGamePrefix) {
    std::optional<std::string> address = EnvironmentController::stringForKey(configKey);
    // A missing key and an empty value are treated alike, so callers have one case to handle.
    if (!address || address->empty()) return std::nullopt;
    const std::string version =
        EnvironmentController::stringForKey("bundleversion").value_or(std::string()) +
        std::string(versionSuffix);
    // The view passed to fill points into this string, so it needs a name that outlives the call.
    const std::string prefix = withGamePrefix ? EnvironmentController::gamePrefix() : std::string();
    return fill(std::move(*address), version, operatingSystemDescription(),
                engine::SystemInfo::deviceModel(),
                withGamePrefix ? std::optional<std::string_view>(prefix) : std::nullopt);
}

}  // namespace BugReportAddress
