/*
 * Checks the settings from their sources through to a working grant. The first test feeds a
 * temporary file and then a map standing in for the environment, and inspects both the resulting
 * values and the captured log. The second goes through set and applyTo into the fixture's
 * controller, waits for it to become ready, then repeats the call with a bundle path that does not
 * exist.
 */
#include "framework/services/serviceclient/service_client_settings.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "testing/framework/service_client_test_fixture.h"

using namespace serviceclienttest;

// The environment wins over the file; unknown lines are reported; the key bundle may be
// named by path. Values never reach the log.
TEST(ServiceClientSettings, ReadsTheFileAndTheEnvironmentWhichWins) {
    engine::ConsoleCapture console;
    // The process id keeps test runs in parallel processes from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("serviceclient-settings-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readFile opens it. The trailing space and the "\r" exercise trimming at the end
    // of a value.
    std::ofstream(path) << "# tool settings\n"
                           "client_email = file@example \n"
                           "cert_password=from-the-file\r\n"
                           "password = stray-secret\n"
                           "no equals sign here\n"
                           "\n"
                           "scope = s1\n";
    ServiceClientSettings settings;
    ASSERT_TRUE(settings.readFile(path.string()));
    const std::map<std::string, std::string> env = {
        {"SERVICECLIENT_CERT_PASSWORD", "from-env"},
        {"SERVICECLIENT_SHEET_API_HOST", "sheets.example"}};
    // The returned pointers refer to strings inside env, which outlives this call.
    settings.readEnvironment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    std::filesystem::remove(path);
    EXPECT_EQ(settings.value("client_email"), "file@example");
    EXPECT_EQ(settings.value("cert_password"), "from-env");
    EXPECT_EQ(settings.value("scope"), "s1");
    EXPECT_EQ(settings.value("sheet_api_host"), "sheets.example");
    EXPECT_EQ(settings.value("password"), "");
    // The two warnings come from the unknown key "password" and the line without "="; the comment
    // and the blank line are skipped silently.
    EXPECT_EQ(console.count(engine::LogType::Warning), 2u);
    for (const auto& line : console.lines()) {
        // "secret" occurs only in the rejected line's value, so finding it would mean that a
        // warning had quoted the line.
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("from-the-file"), std::string::npos) << line.text;
    }
    EXPECT_FALSE(settings.readFile("/nonexistent/settings.txt"));
    EXPECT_TRUE(console.contains(engine::LogType::Error, "Cannot read the settings file"));
}

class ServiceClientSettingsGrant : public ServiceClientTest {};

// Settings applied as a tool applies them, with the bundle named by file, make a grant
// that the token endpoint accepts.
TEST_F(ServiceClientSettingsGrant, SettingsWithABundleFileMakeAnAcceptedGrant) {
    const std::string bundleFile = (authority.folder() / "account.p12").string();
    std::ofstream(bundleFile, std::ios::binary) << bundle.pkcs12;
    ServiceClientSettings settings;
    settings.set("client_email", kEmail);
    settings.set("scope", kScope);
    settings.set("cert_file", bundleFile);
    settings.set("cert_password", kPassword);
    settings.set("generic_api_host", server.url("/pub"));
    settings.set("ca_bundle", authority.caCertificateFile());
    controller.certBase64.clear();
    ASSERT_TRUE(settings.applyTo(controller));
    int ready = 0;
    // Readiness arrives through a callback, so the test pumps until the counter reaches 1 before
    // it looks at the grant count.
    controller.whenReady([&] { ++ready; });
    ASSERT_TRUE(pumpUntil([&] { return ready == 1; }));
    EXPECT_EQ(grants, 1);

    settings.set("cert_file", bundleFile + ".missing");
    controller.certBase64.clear();
    // The copy carries the whole map, so only the bundle path differs from the settings that
    // succeeded above.
    EXPECT_FALSE(ServiceClientSettings(settings).applyTo(controller));
    EXPECT_TRUE(consoleHas("Cannot read the key bundle"));
}
