// service_tool: runs one operation of the service-account client for tooling. Reads
// spreadsheets into configuration text and makes the store-publishing and game-service
// calls. Credentials and hosts come from a settings file and the environment, never from
// the command line (which other users of the machine can see) or from code.
#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "framework/services/serviceclient/google_api_controller.h"
#include "framework/services/serviceclient/service_client_settings.h"

namespace {

using C = GoogleAPIController;
using Args = std::vector<std::string>;

// One row of the command table. minArgs is also the exact count when moreAllowed is false. The
// start functions index their arguments without checking, so main must compare the count with
// minArgs before it calls them.
struct Command {
    const char* usage;  // the arguments after the command's name
    std::size_t minArgs;
    bool moreAllowed;
    // Starts the operation; answers false when an argument is unusable.
    std::function<bool(const Args&, C::TextCallback)> start;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives nullopt, while an
// empty file gives an empty string and counts as read.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Console::error("[service_tool] Cannot read " + path);
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs an operation that takes a JSON body read from the file named by args[index].
bool withJson(const Args& args, std::size_t index,
              const std::function<void(const std::string&)>& run) {
    // The caller must make sure that args[index] exists; the table does so through minArgs.
    std::optional<std::string> json = readText(args[index]);
    if (!json) return false;
    // Called before withJson returns, so the lambdas passed in can capture their arguments by
    // reference.
    run(*json);
    return true;
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid in main. Being a std::map, it also lists the commands in name order in the help text.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"sheet",
         {"SPREADSHEET_ID [TAB ...] (sheet ids or titles; default 0)", 1, true,
          [](const Args& a, C::TextCallback cb) {
              // The first argument is the spreadsheet and the rest are tabs: "book-1 5 6" gives
              // the tabs 5 and 6, and "book-1" alone gives the tab "0".
              Args tabs(a.begin() + 1, a.end());
              if (tabs.empty()) tabs.push_back("0");
              C::requestSpreadsheet(a[0], tabs, cb);
              return true;
          }}},
        {"edit-create",
         {"PACKAGE", 1, false,
          [](const Args& a, C::TextCallback cb) {
              C::createGooglePlayEdit(a[0], cb);
              // True says only that the arguments were usable and the call was made. Its outcome
              // reaches main through the callback.
              return true;
          }}},
        {"edit-commit",
         {"PACKAGE EDIT_ID", 2, false,
          [](const Args& a, C::TextCallback cb) {
              C::commitGooglePlayEdit(a[0], a[1], cb);
              return true;
          }}},
        {"listing-update",
         {"PACKAGE EDIT_ID LANGUAGE LISTING_JSON_FILE", 4, false,
          [](const Args& a, C::TextCallback cb) {
              // Index 3 is the fourth argument, the JSON file. If it cannot be read the call is
              // not made, and the false from withJson makes the tool exit with 2.
              return withJson(a, 3, [&](const std::string& j) {
                  C::updateGooglePlayListing(a[0], a[1], a[2], j, cb);
              });
          }}},
        {"images-delete",
         {"PACKAGE EDIT_ID LANGUAGE IMAGE_TYPE", 4, false,
          [](const Args& a, C::TextCallback cb) {
              C::deleteGooglePlayImages(a[0], a[1], a[2], a[3], cb);
              return true;
          }}},
        {"image-upload",
         {"PACKAGE EDIT_ID LANGUAGE IMAGE_TYPE PNG_FILE", 5, false,
          [](const Args& a, C::TextCallback cb) {
              C::uploadGooglePlayImage(a[0], a[1], a[2], a[3], a[4], cb);
              return true;
          }}},
        {"apk-upload",
         {"PACKAGE EDIT_ID APK_FILE", 3, false,
          [](const Args& a, C::TextCallback cb) {
              C::uploadGooglePlayAPK(a[0], a[1], a[2], cb);
              return true;
          }}},
        {"apk-listing-update",
         {"PACKAGE EDIT_ID VERSION_CODE LANGUAGE LISTING_JSON_FILE", 5, false,
          [](const Args& a, C::TextCallback cb) {
              std::int32_t version = 0;
              const auto [end, ec] =
                  std::from_chars(a[2].data(), a[2].data() + a[2].size(), version);
              // Both tests are needed: from_chars stops at the first character that does not fit,
              // so "12x" yields 12 without an error but leaves end at the x. An empty text or a
              // number beyond 32 bits sets ec.
              if (ec != std::errc() || end != a[2].data() + a[2].size()) {
                  engine::Console::error("[service_tool] Not a version code: " + a[2]);
                  return false;
              }
              // Reached only with a valid version code, so a bad one is reported without opening
              // the JSON file.
              return withJson(a, 4, [&](const std::string& j) {
                  C::updateGooglePlayAPKListing(a[0], a[1], version, a[3], j, cb);
              });
          }}},
        {"track-update",
         {"PACKAGE EDIT_ID TRACK TRACK_JSON_FILE", 4, false,
          [](const Args& a, C::TextCallback cb) {
              return withJson(a, 3, [&](const std::string& j) {
                  C::updateGooglePlayTrack(a[0], a[1], a[2], j, cb);
              });
          }}},
        {"achievements-list",
         {"APPLICATION_ID", 1, false,
          [](const Args& a, C::TextCallback cb) {
              C::requestAllAchievements(a[0], cb);
              return true;
          }}},
        {"achievement-insert",
         {"APPLICATION_ID ACHIEVEMENT_JSON_FILE", 2, false,
          [](const Args& a, C::TextCallback cb) {
              return withJson(a, 1,
                              [&](const std::string& j) { C::insertAchievement(a[0], j, cb); });
          }}},
        {"achievement-update",
         {"ACHIEVEMENT_ID ACHIEVEMENT_JSON_FILE", 2, false,
          [](const Args& a, C::TextCallback cb) {
              return withJson(a, 1,
                              [&](const std::string& j) { C::updateAchievement(a[0], j, cb); });
          }}},
        {"achievement-icon",
         {"ACHIEVEMENT_ID PNG_FILE", 2, false,
          [](const Args& a, C::TextCallback cb) {
              C::uploadAchievementIcon(a[0], a[1], cb);
              return true;
          }}},
    };
    return table;
}

std::string commandList() {
    std::string text = "Commands:\n";
    for (const auto& [name, command] : commands()) text += "  " + name + " " + command.usage + "\n";
    text +=
        "\nSettings (file lines \"key = value\"; the environment SERVICECLIENT_<KEY> wins):\n"
        "  client_email, scope, cert_file or cert_base64, cert_password,\n"
        "  generic_api_host, sheet_api_host, ca_bundle\n";
    return text;
}

}  // namespace

// Checks the command and its argument count, loads the settings, starts the operation and polls
// until it answers. The exit status is 0 when the answer was delivered, 1 when none came or the
// output failed, and 2 for an unusable log level, command, argument or settings. Errors found
// while parsing the options exit with CLI11's own codes.
int main(int argc, char** argv) {
    CLI::App cli{
        "service_tool: spreadsheets into configuration text, store publishing and "
        "game-service calls, as the service account of the settings."};
    std::string settingsFile;
    std::string outFile;
    std::string logLevel = "warning";
    double timeoutSeconds = 600;
    std::string name;
    Args args;
    cli.add_option("--settings", settingsFile, "Settings file (key = value lines)");
    cli.add_option("--out", outFile, "Write the answer to this file instead of stdout");
    cli.add_option("--timeout", timeoutSeconds, "Seconds to wait for the answer")
        ->check(CLI::PositiveNumber);
    cli.add_option("--log-level", logLevel, "all, warning, error or none");
    cli.add_option("command", name, "The operation")->required();
    cli.add_option("args", args, "The operation's arguments");
    cli.footer(commandList());
    CLI11_PARSE(cli, argc, argv);

    engine::LogLevel level;
    if (!engine::Console::parseLevel(logLevel, level)) {
        std::cerr << "Unknown log level: " << logLevel << "\n";
        return 2;
    }
    engine::Console::setLevel(level);
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);

    const auto found = commands().find(name);
    if (found == commands().end()) {
        std::cerr << "Unknown command: " << name << "\n\n" << commandList();
        return 2;
    }
    const Command& command = found->second;
    // With minArgs 2 and moreAllowed false, edit-commit takes exactly two arguments; sheet takes
    // one or more.
    if (args.size() < command.minArgs || (!command.moreAllowed && args.size() > command.minArgs)) {
        std::cerr << "Usage: service_tool [options] " << name << " " << command.usage << "\n";
        return 2;
    }

    ServiceClientSettings settings;
    // The file is optional, since the environment can supply the settings too, but a file that was
    // named and cannot be used ends the run.
    if (!settingsFile.empty() && !settings.readFile(settingsFile)) return 2;
    // Read after the file, because a value from the environment has to replace the one in the
    // file.
    settings.readEnvironment([](const char* key) { return std::getenv(key); });
    C& controller = C::Instance();
    if (!settings.applyTo(controller)) return 2;
    const auto started = std::chrono::steady_clock::now();
    // Gives the controller seconds since the start. The start time is captured by value because
    // the function is stored in the controller, outside this scope.
    controller.frameClock = [started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    std::optional<std::string> answer;
    // The callback writes to a local of main, which stays alive through the polling below. The
    // optional tells an empty answer from no answer.
    if (!command.start(args, [&answer](const std::string& text) { answer = text; })) return 2;
    // Counted from before the operation was started, so time spent inside start uses up part of
    // the limit.
    const auto limit = started + std::chrono::duration<double>(timeoutSeconds);
    // Ends on an answer, when no exchange is left that could bring one, or at the time limit.
    // Without the second test, an operation that failed without calling back would hold the tool
    // for the full timeout, 600 seconds by default.
    while (!answer && GoogleAPIRequest::exchangesInFlight() > 0 &&
           std::chrono::steady_clock::now() < limit) {
        GoogleAPIRequest::pollExchanges();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!answer) {
        // An exchange still in flight means that the loop stopped at the time limit; otherwise the
        // operation finished without calling back.
        engine::Console::error(GoogleAPIRequest::exchangesInFlight() > 0
                                   ? "[service_tool] No answer within the time limit"
                                   : "[service_tool] The operation ended without an answer");
        return 1;
    }
    if (outFile.empty()) {
        std::cout << *answer;
        // The newline is for reading on a terminal: {"id":"e1"} gets one here, while a file named
        // by --out receives the answer unchanged.
        if (!answer->empty() && answer->back() != '\n') std::cout << "\n";
        return 0;
    }
    // Opened only once there is an answer, because opening truncates the file: a run that fails
    // earlier leaves the previous content in place.
    std::ofstream out(outFile, std::ios::binary);
    out << *answer;
    if (!out) {
        engine::Console::error("[service_tool] Cannot write " + outFile);
        return 1;
    }
    return 0;
}
