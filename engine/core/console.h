#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

// Severity of a log line, in increasing order.
enum class LogType { Info = 0, Warning = 1, Error = 2 };

// Lowest severity that reaches stderr; None silences the console entirely.
enum class LogLevel { All = 0, Warning = 1, Error = 2, None = 3 };

// The engine's log. Lines go to stderr; colour markup (<color=NAME>, <color=#RRGGBB>,
// <b>, <i>) becomes ANSI escapes on a colour terminal and is stripped otherwise.
class Console {
  public:
    using Sink = std::function<void(LogType, std::string_view)>;

    static void info(std::string_view message, const Object* context = nullptr);
    static void warning(std::string_view message, const Object* context = nullptr);
    static void error(std::string_view message, const Object* context = nullptr);
    static void log(LogType type, std::string_view message, const Object* context = nullptr);

    // Receives every message as given (markup kept, no context) before level filtering;
    // an empty sink removes it. Tests use this to assert exact lines. Any thread may log:
    // once setSink returns, the sink it replaced is no longer running on another thread
    // and is never called again.
    static void setSink(Sink sink);
    static Sink sink();
    static void setLevel(LogLevel level);
    static LogLevel level();
    // Parses "all", "warning", "error", "none"; returns false for anything else.
    static bool parseLevel(std::string_view text, LogLevel& out);

    // Colour mode: Auto decides from the terminal; tests force one.
    enum class ColorMode { Auto, Always, Never };
    static void setColorMode(ColorMode mode);

    // Markup conversions, exposed for tests and for other text outputs.
    static std::string stripMarkup(std::string_view text);
    static std::string toAnsi(std::string_view text);
};

// Records every console line while alive; restores the previous sink on destruction.
class ConsoleCapture {
  public:
    struct Line {
        LogType type;
        std::string text;
    };

    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // A copy of the lines so far (lines may arrive from worker threads at any moment).
    std::vector<Line> lines() const;
    bool contains(std::string_view fragment) const;
    bool contains(LogType type, std::string_view fragment) const;
    std::size_t count(LogType type) const;
    // The number of lines that hold the fragment.
    std::size_t count(std::string_view fragment) const;
    void clear();

  private:
    mutable std::mutex mutex_;  // lines may arrive from worker threads
    std::vector<Line> lines_;
    Console::Sink previous_;
};

}  // namespace engine
