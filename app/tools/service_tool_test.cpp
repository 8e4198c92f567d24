// Runs the service_tool executable against the loopback HTTPS servers of the service
// client's tests, with its settings in a file as a user would keep them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "testing/framework/service_client_test_fixture.h"

// POSIX leaves this declaration to the program. run passes it on, so the tool inherits the
// environment of the test process.
extern char** environ;

using namespace serviceclienttest;

// SetUp writes a settings file that points the tool at the loopback server, run starts the tool as
// a child process, and answer reads what it wrote.
class ServiceTool : public ServiceClientTest {
  protected:
    // These initializers may use authority because the base class is constructed before the
    // members of this one.
    std::string settingsFile = (authority.folder() / "tool.settings").string();
    std::string outFile = (authority.folder() / "answer.txt").string();

    void SetUp() override {
        ServiceClientTest::SetUp();
        // The tool signs with the real time.
        serverNow = static_cast<std::int64_t>(std::time(nullptr)) + 60;
        const std::string bundleFile = (authority.folder() / "account.p12").string();
        // The unnamed streams here and below close at the end of their statements, so both files
        // are complete before a child reads them.
        std::ofstream(bundleFile, std::ios::binary) << bundle.pkcs12;
        std::ofstream(settingsFile) << "client_email = " << kEmail << "\n"
                                    << "scope = " << kScope << "\n"
                                    << "cert_file = " << bundleFile << "\n"
                                    << "cert_password = " << kPassword << "\n"
                                    << "generic_api_host = " << server.url("/pub/") << "\n"
                                    << "sheet_api_host = " << server.url("/sheets/") << "\n"
                                    << "ca_bundle = " << authority.caCertificateFile() << "\n";
    }

    // The tool's exit status; its answer is read from outFile.
    int run(std::vector<std::string> args) {
        // The executable's path goes first because it becomes argv[0]. Log level none silences the
        // console errors that the failing cases cause.
        args.insert(args.begin(), {SERVICE_TOOL, "--settings", settingsFile, "--out", outFile,
                                   "--timeout", "30", "--log-level", "none"});
        std::vector<char*> argv;
        // The pointers refer into the strings of args, so args must not change between here and
        // the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, SERVICE_TOOL, nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        // A failed spawn or a child ended by a signal gives -1, which no exit status can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string answer() const {
        std::ifstream in(outFile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(ServiceTool, ReadsASpreadsheetIntoConfigurationText) {
    // The tab is asked for by its id, 5, but its values are served under its title, Main, so the
    // tool has to look the title up first. In the expected text a tab follows each cell and a
    // newline each row.
    const std::string book = "/sheets/v4/spreadsheets/book-1";
    server.setRoute(book, {200, R"({"sheets":[{"properties":{"sheetId":5,"title":"Main"}}]})", {}});
    server.setRoute(book + "/values/Main",
                    {200, R"({"values":[["::main"],["setInt","lives","3"]]})", {}});
    ASSERT_EQ(run({"sheet", "book-1", "5"}), 0);
    EXPECT_EQ(answer(), "::main\t\nsetInt\tlives\t3\t\n");
    // Reading the book and its values took a single grant.
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(refusedGrants, 0);

    // A tab that cannot be read fails the whole read: exit 1, the output file kept.
    server.setRoute(book, {200,
                           R"({"sheets":[{"properties":{"sheetId":5,"title":"Main"}},
                                         {"properties":{"sheetId":6,"title":"Locked"}}]})",
                           {}});
    server.setRoute(book + "/values/Locked", {403, R"({"error":{"code":403}})", {}});
    EXPECT_EQ(run({"sheet", "book-1", "5", "6"}), 1);
    EXPECT_EQ(run({"sheet", "book-1", "6"}), 1);
    // Still the answer of the first run, as neither failed run opened the output file.
    EXPECT_EQ(answer(), "::main\t\nsetInt\tlives\t3\t\n");
}

TEST_F(ServiceTool, MakesAPublishingCallAndFailsWithoutAnAnswer) {
    server.setRoute("/pub/androidpublisher/v2/applications/com.example.game/edits",
                    {200, R"({"id":"e1"})", {}});
    ASSERT_EQ(run({"edit-create", "com.example.game"}), 0);
    EXPECT_EQ(answer(), R"({"id":"e1"})");
    const auto recorded = server.requests();
    // The grant comes first, then the call that carries its token.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].header("Authorization"), "Bearer tok-1");

    // A grant the server refuses leaves the operation without an answer.
    std::ofstream(settingsFile, std::ios::app) << "cert_password = wrong\n";
    // The appended line counts because a later value for a key replaces the earlier one.
    EXPECT_EQ(run({"edit-create", "com.example.game"}), 1);
    // Five arguments pass the count check, so it is the version code that fails.
    EXPECT_EQ(run({"apk-listing-update", "p", "e", "12x", "en-US", "missing.json"}), 2);
    EXPECT_EQ(run({"no-such-command"}), 2);
}
