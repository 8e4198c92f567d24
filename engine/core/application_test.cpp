/*
 * Exercises process-wide application state through static calls: identity, data folders, URL
 * opening, lifecycle listeners and quit signals. That state outlives a single test, so the fixture
 * resets it before and after each of its tests and supplies a fresh temporary folder. ScopedEnv
 * does the same for environment variables, restoring them when its scope ends. Two URL tests only
 * record what would be opened, while a third launches a substitute program found through PATH. The
 * signal test stands outside the fixture, so it resets the state itself and also saves and
 * restores the signal handlers.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/core/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the variable changes, since the pointer from getenv may
        // not survive setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Scopes unwind in reverse order, so an inner ScopedEnv for the same name gives back the outer
    // one's value, not the value from before the test.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set at all, which differs from set to an empty string and
    // makes the destructor unset it.
    std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "app-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and templ holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        temp_ = templ;
        Application::reset();
    }
    void TearDown() override {
        Application::reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(temp_, ec);
    }
    fs::path temp_;
};

TEST_F(ApplicationTest, DesktopPlayerIdentity) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Application::isEditor());
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_TRUE(Application::isPlaying());
    // The default name is visible here because SetUp has just reset whatever an earlier test set.
    EXPECT_EQ(Application::productName(), "Arcade");
    EXPECT_FALSE(Application::version().empty());
    Application::setVersion("1.4.2");
    EXPECT_EQ(Application::version(), "1.4.2");

    const char* argv[] = {"arcade", "-verboselogging", "yes", "--frames", "3"};
    Application::setCommandLineArgs(5, argv);
    EXPECT_EQ(Application::commandLineArgs(),
              (std::vector<std::string>{"arcade", "-verboselogging", "yes", "--frames", "3"}));
}

TEST_F(ApplicationTest, DataFolderFollowsXdgThenHomeAndIsCreated) {
    ScopedEnv xdg("XDG_DATA_HOME", (temp_ / "xdg").string());
    ScopedEnv home("HOME", (temp_ / "home").string());
    Application::setProductName("Fun Game");
    // With an absolute XDG_DATA_HOME the folder is that path plus the product name, and HOME is
    // not used although it is set too.
    EXPECT_EQ(Application::persistentDataPath(), (temp_ / "xdg" / "Fun Game").string());
    EXPECT_EQ(Application::dataPath(), Application::persistentDataPath());
    // Asking for the path is enough to create the folder; nothing else in the test makes it.
    EXPECT_TRUE(fs::is_directory(temp_ / "xdg" / "Fun Game"));
    EXPECT_EQ(Application::documentsPath(), (temp_ / "xdg" / "Fun Game-documents").string());
    EXPECT_TRUE(fs::is_directory(temp_ / "xdg" / "Fun Game-documents"));

    {
        // XDG asks for an absolute path; a relative one is ignored.
        ScopedEnv relative("XDG_DATA_HOME", std::string("relative/dir"));
        EXPECT_EQ(Application::persistentDataPath(),
                  (temp_ / "home" / ".local" / "share" / "Fun Game").string());
    }
    {
        ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
        Application::setProductName("a/b");  // one folder, never a path
        // The slash becomes an underscore, so "a/b" gives the single folder "a_b" and not "b"
        // inside "a".
        EXPECT_EQ(Application::persistentDataPath(),
                  (temp_ / "home" / ".local" / "share" / "a_b").string());
    }
}

TEST_F(ApplicationTest, ExplicitFoldersOverrideTheDefaults) {
    Application::setPersistentDataPath((temp_ / "data/").string());
    // The trailing slash is dropped. Were it kept, appending "-documents" would name a folder
    // inside "data" instead of the sibling "data-documents".
    EXPECT_EQ(Application::persistentDataPath(), (temp_ / "data").string());
    EXPECT_EQ(Application::documentsPath(), (temp_ / "data-documents").string());
    Application::setDocumentsPath((temp_ / "docs").string());
    // Until it is set explicitly, the documents folder is derived from the data folder; afterwards
    // the explicit value wins.
    EXPECT_EQ(Application::documentsPath(), (temp_ / "docs").string());
    EXPECT_TRUE(fs::is_directory(temp_ / "docs"));

    const fs::path cwd = fs::current_path();
    fs::current_path(temp_);
    Application::setPersistentDataPath("relative/./here");
    // The working directory goes back before the path is read, so the expectation holds only if a
    // relative path is made absolute when it is set. The "." part is removed as well:
    // "relative/./here" ends as "relative/here".
    fs::current_path(cwd);
    EXPECT_EQ(Application::persistentDataPath(), (temp_ / "relative" / "here").string());
}

TEST_F(ApplicationTest, OpenURLRecordsAndRefusesUnsafeInput) {
    Application::setOpenURLRecordOnly(true);
    ConsoleCapture capture;
    Application::openURL("https://example.com/game?id=1");
    Application::openURL("--help");
    Application::openURL("");
    Application::openURL("http://a\nb");
    // Every request is recorded in call order, the refused ones included, so this list alone
    // doesn't tell what would have been opened.
    EXPECT_EQ(Application::openedURLs(), (std::vector<std::string>{"https://example.com/game?id=1",
                                                                   "--help", "", "http://a\nb"}));
    EXPECT_TRUE(capture.contains(LogType::Info,
                                 "recorded (local, not opened): https://example.com/game?id=1"));
    // One error for each of the three refused inputs: the one that looks like an option, the empty
    // one and the one with a line break.
    EXPECT_EQ(capture.count(LogType::Error), 3u);
}

TEST_F(ApplicationTest, OpenURLOpensWebStoreAndMailLinksOnly) {
    Application::setOpenURLRecordOnly(true);
    const struct {
        const char* url;
        bool opened;
    } cases[] = {{"https://example.com/a", true},
                 {"HTTP://example.com", true},
                 {"market://details?id=a.b", true},
                 {"amzn://apps/android?p=a.b", true},
                 {"itms-apps://itunes.example/app/id1", true},
                 {"mailto:bugs@example.com?subject=x", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"smb://host/share", false},
                 {"http:/etc/passwd", false},
                 {"https", false},
                 {"mailto:", false},
                 {"/etc/passwd", false},
                 {"example.com", false},
                 {"ht tp://x", false}};
    for (const auto& c : cases) {
        // A fresh capture for each case keeps a message from an earlier URL from satisfying this
        // one's check.
        ConsoleCapture capture;
        EXPECT_EQ(Application::openURL(c.url), c.opened) << c.url;
        if (c.opened) {
            EXPECT_TRUE(capture.contains(LogType::Info, std::string("not opened): ") + c.url))
                << c.url;
        } else {
            EXPECT_TRUE(capture.contains(LogType::Error, std::string("refused")) &&
                        capture.contains(LogType::Error, c.url))
                << c.url;
        }
    }
}

TEST_F(ApplicationTest, OpenURLStartsTheOpenerWithoutAShell) {
    // A stand-in opener first on PATH writes its arguments, one per line.
    const fs::path bin = temp_ / "bin";
    fs::create_directories(bin);
    // The script writes to a ".part" file and then renames it, so once this file exists it is
    // complete and the polling loop below can't read half of it.
    const fs::path record = temp_ / "args.txt";
    {
        // The inner scope closes the stream, so the script is fully on disk before it is made
        // executable and started.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
               << ".part\nmv " << record << ".part " << record << "\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The old PATH stays behind the new folder because the script itself still has to find mv.
    ScopedEnv path(
        "PATH", bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));

    // A shell would split this URL at "&" and ";" and run the touch command inside "$(...)",
    // leaving a file behind. That file's absence is checked at the end.
    const std::string url =
        "http://example.com/?a=1&b=$(touch " + (temp_ / "pwned").string() + ");x";
    Application::setOpenURLRecordOnly(false);
    Application::openURL(url);

    // The opener runs as its own process, so its output is polled for. The deadline turns an
    // opener that never starts into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record));
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), url + "\n") << "the URL arrives as one argument, untouched";
    EXPECT_FALSE(fs::exists(temp_ / "pwned"));
}

TEST_F(ApplicationTest, LifecycleListenersAndQuit) {
    std::vector<std::string> calls;
    // Only this id is kept, since A is the only listener removed by hand; the others stay until
    // the reset, which must come before calls goes out of scope because they capture it by
    // reference.
    const auto pauseA = Application::addPauseListener(
        [&](bool p) { calls.push_back(p ? "A paused" : "A resumed"); });
    Application::addPauseListener([&](bool p) { calls.push_back(p ? "B paused" : "B resumed"); });
    Application::addFocusListener([&](bool f) { calls.push_back(f ? "focus" : "blur"); });
    Application::addQuitListener([&] { calls.push_back("quit"); });

    Application::dispatchPause(true);
    EXPECT_TRUE(Application::isPaused());
    Application::dispatchFocus(false);
    EXPECT_FALSE(Application::isFocused());
    Application::removeListener(pauseA);
    Application::dispatchPause(false);
    EXPECT_FALSE(Application::isPaused());
    Application::dispatchQuit();
    // Listeners run in the order they were added. A was removed between the two pause dispatches,
    // so only B sees the resume.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"A paused", "B paused", "blur", "B resumed", "quit"}));

    // Dispatching quit only notifies the listeners; the request flag is separate and is raised by
    // quit().
    EXPECT_FALSE(Application::quitRequested());
    Application::quit();
    EXPECT_TRUE(Application::quitRequested());
    Application::reset();
    EXPECT_FALSE(Application::quitRequested());
    calls.clear();
    Application::dispatchQuit();
    // The reset dropped the listeners as well as the flag, so this dispatch reaches nobody.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ApplicationTest, ListenersChangedDuringADispatch) {
    std::vector<int> calls;
    // Declared ahead of the first listener, which captures it by reference and reads the id
    // assigned only after that listener was added.
    Application::ListenerId second = 0;
    Application::addQuitListener([&] {
        calls.push_back(1);
        Application::removeListener(second);                        // not called this time
        Application::addQuitListener([&] { calls.push_back(3); });  // called from the next one
    });
    second = Application::addQuitListener([&] { calls.push_back(2); });
    Application::dispatchQuit();
    EXPECT_EQ(calls, std::vector<int>{1});
    Application::dispatchQuit();
    // The second dispatch runs 1 again and then the 3 added during the first, giving 1, 1, 3. The
    // further 3 added during this dispatch waits for the next one.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

// A quit signal asks for the quit path; from then on either signal takes its default
// action, so a second one ends a process whose frame runs long.
TEST(ApplicationQuitSignals, TheFirstAsksForAQuitTheSecondEndsAtOnce) {
    Application::reset();
    // Handlers belong to the whole process, so both are saved here and put back once the first
    // part is done.
    struct sigaction saved[2]{};
    ::sigaction(SIGINT, nullptr, &saved[0]);
    ::sigaction(SIGTERM, nullptr, &saved[1]);
    Application::installQuitSignalHandlers();
    EXPECT_FALSE(Application::quitRequested());
    std::raise(SIGTERM);
    EXPECT_TRUE(Application::quitRequested());
    // Only SIGTERM was raised, yet both signals must be back at their default action.
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    }
    Application::reset();
    EXPECT_FALSE(Application::quitRequested());
    ::sigaction(SIGINT, &saved[0], nullptr);
    ::sigaction(SIGTERM, &saved[1], nullptr);

    // Each pair runs in a child process, as the second signal is meant to kill it. Exit code 3
    // marks a first signal that raised no quit request and 0 a second one that didn't kill, and
    // neither satisfies KilledBySignal. The mixed pair shows that the second signal need not match
    // the first.
    for (auto [first, second] : {std::pair{SIGINT, SIGINT}, std::pair{SIGTERM, SIGINT}}) {
        EXPECT_EXIT(
            {
                Application::installQuitSignalHandlers();
                std::raise(first);
                if (!Application::quitRequested()) std::_Exit(3);
                std::raise(second);
                std::_Exit(0);  // not reached
            },
            ::testing::KilledBySignal(second), "signal again to end at once");
    }
}

}  // namespace
}  // namespace engine
