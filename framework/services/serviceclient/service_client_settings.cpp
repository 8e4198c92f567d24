/*
 * Gathers string settings into one map and copies them into the controller. The file and
 * environment readers write to the same map and the later write wins, so the environment overrides
 * the file only when readEnvironment runs after readFile. Both readers take their accepted names
 * from one key list. applyTo leaves the map unchanged and opens the key bundle file only when no
 * inline Base64 is set.
 */
#include "framework/services/serviceclient/service_client_settings.h"

#include <fstream>
#include <iterator>

#include "engine/core/console.h"
#include "framework/core/storage/base64.h"
#include "framework/services/serviceclient/google_api_controller.h"

// The closing nullptr ends the loops in known and readEnvironment, so new keys go before it. A key
// added here also needs a line in applyTo to reach the controller.
const char* const ServiceClientSettings::kKeys[] = {
    "client_email",     "scope",          "cert_base64", "cert_file", "cert_password",
    "generic_api_host", "sheet_api_host", "ca_bundle",   nullptr};

namespace {

std::string trimmed(const std::string& s) {
    std::size_t from = 0, to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t')) ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r')) --to;
    return s.substr(from, to - from);
}

}  // namespace

bool ServiceClientSettings::known(const std::string& key) {
    for (const char* const* k = kKeys; *k; ++k)
        if (key == *k) return true;
    return false;
}

bool ServiceClientSettings::readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        engine::Console::error("[ServiceClientSettings] Cannot read the settings file " + path);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        // Only the first '=' splits the line, so Base64 padding survives: "cert_base64 = QQ=="
        // gives the value "QQ==".
        const auto equals = text.find('=');
        const std::string key =
            equals == std::string::npos ? text : trimmed(text.substr(0, equals));
        // The warning gives the line number and not the text, because a mistyped line may hold a
        // password.
        if (equals == std::string::npos || !known(key)) {
            engine::Console::warning("[ServiceClientSettings] " + path + " line " +
                                     std::to_string(number) + ": not a known \"key = value\" line");
            continue;
        }
        // A repeated key keeps its last value, and "scope =" stores an empty one.
        values_[key] = trimmed(text.substr(equals + 1));
    }
    return true;
}

void ServiceClientSettings::readEnvironment(const GetEnv& getenv) {
    if (!getenv) return;
    for (const char* const* k = kKeys; *k; ++k) {
        std::string name = kEnvironmentPrefix;
        for (const char* c = *k; *c; ++c)
            name.push_back(*c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
        // A variable that is set but empty still replaces the file's value; only null leaves it.
        // Unlike file values, these are not trimmed.
        if (const char* v = getenv(name.c_str())) values_[*k] = v;
    }
}

std::string ServiceClientSettings::value(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

// Unset keys overwrite the controller's fields with empty strings. When the bundle cannot be read,
// the other fields have already been replaced.
bool ServiceClientSettings::applyTo(GoogleAPIController& controller) const {
    controller.clientEmail = value("client_email");
    controller.scope = value("scope");
    controller.certPassword = value("cert_password");
    controller.googleGenericAPIHost = value("generic_api_host");
    controller.googleSheetAPIHost = value("sheet_api_host");
    controller.caBundle = value("ca_bundle");
    controller.certBase64 = value("cert_base64");
    const std::string file = value("cert_file");
    if (controller.certBase64.empty() && !file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            engine::Console::error("[ServiceClientSettings] Cannot read the key bundle " + file);
            return false;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        controller.certBase64 = Base64::encode(bytes);
    }
    return true;
}
