#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/commands/command.h"
#include "framework/core/config/command_text.h"

// The registry of command handlers by lower-cased name and a stack of first-in-first-out
// queues of command lines. Lines are taken from the top queue; a queue pushed by a running
// line is served before the rest of the queue below it, so scripts nest like calls.
// Processing runs a bounded number of lines per call. Main thread only.
//
// Every queued line knows how many lines it descends from: a line queued while another
// runs (by "if", "addCommand", "run" or any handler) is one deeper than that line. A line
// deeper than kMaxNesting is refused with an error line naming the command that queued
// it, so chains built from outside input stay bounded (a chain of n levels over a line of
// length m costs at most kMaxNesting times m).
class CommandDispatch {
  public:
    using Handler = std::function<void(Command&)>;

    CommandDispatch();

    // The shared dispatcher, created on first use and kept for the process.
    static CommandDispatch& dispatcher();

    // Stores handler under the lower-cased name, replacing any earlier one.
    void registerFunction(std::string_view name, Handler handler);
    void clearCommandRegistry();
    bool hasFunction(std::string_view name) const;

    void pushCommandQueue();
    // A new empty queue on top for the lines of the named script.
    void pushScriptQueue(std::string_view scriptName);
    // The scripts whose queues are on the stack, from the bottom: the current chain of
    // "run" calls.
    std::vector<std::string> runningScripts() const;
    // Removes the top queue; the bottom queue is never removed.
    void popCommandQueue();
    // A new queue holding only line, on top.
    void pushCommand(std::string line);
    // Appends to the top queue.
    void addCommand(std::string line);
    void addCommands(const std::vector<std::string>& lines);

    // The next line: the front of the top queue; an empty top queue above the bottom one is
    // discarded first. None when every queue is empty.
    std::optional<std::string> nextCommand();

    // Runs up to max lines (at least one when any is queued; every line taken counts, empty
    // ones included). A handler may re-enter: the inner call resets the shared counter and
    // the outer call continues from the inner call's count.
    void processCommandQueue(int max);
    // Parses a non-empty line into the shared command and executes it.
    void marshall(std::string_view line);
    // Runs the handler of the command's name; false when none is registered.
    bool executeCommand(Command& command);

    bool hasCommandsToProcess() const { return commandsToProcess_; }
    void stopProcessing() { canProcess_ = false; }
    void startProcessing() { canProcess_ = true; }

    // Lines waiting in every queue, and the number of queues (the bottom one included).
    std::size_t queuedLineCount() const;
    std::size_t queueDepth() const { return commandStack_.size(); }
    int queueBufferCount() const { return queueBufferCount_; }
    const Command& theCommand() const { return theCommand_; }

    // --- on the shared dispatcher
    static void go(int max);
    // Pushes "run" TAB scriptName and processes up to max lines.
    static void run(std::string_view scriptName, int max);
    static void execute(std::string_view line);
    static void execute(const std::vector<std::string>& lines);
    // Splits block at each line feed and runs the pieces as one queue.
    static void splitAndExecute(std::string_view block);
    // Registers the shared commands, then runs the script "bootstrap".
    static void bootstrapScripts(int max);

    // Limit of the immediate forms (execute, splitAndExecute). An immediate call that stops
    // at it drops the lines it left queued, with an error line.
    static constexpr int kImmediateLimit = 100000;
    // The deepest a line may descend from the line that started its chain.
    static constexpr int kMaxNesting = 100;

  private:
    // Not noexcept, so that the table keeps each name's hash beside it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return CommandText::foldedHash(text);
        }
    };

    // One queue: its lines and the position of the next one (a queue costs no allocation
    // until it holds a line).
    struct Line {
        std::string text;
        int depth = 0;
    };
    struct Queue {
        std::vector<Line> lines;
        std::size_t next = 0;
        std::string script;  // the script whose lines these are; empty for other queues
        bool empty() const { return next == lines.size(); }
        std::size_t size() const { return lines.size() - next; }
    };
    std::vector<Queue> commandStack_;
    int queueBufferCount_ = 0;
    bool canProcess_ = true;
    bool commandsToProcess_ = false;
    // A handler replaced or removed while handlers run is kept in retired_ until the
    // outermost one returns, so a handler may replace or clear the registry.
    std::unordered_map<std::string, std::unique_ptr<Handler>, NameHash, std::equal_to<>> commands_;
    std::vector<std::unique_ptr<Handler>> retired_;
    int running_ = 0;
    Command theCommand_;
    int currentDepth_ = 0;  // depth of the line being run
    int takenDepth_ = 0;    // depth of the line nextCommand took last

    // The depth of a line queued now; -1 (after an error line) when that is too deep.
    int depthForNewLine();
    // Runs an immediate call over what was pushed above base and drops what it left.
    static void runImmediately(std::size_t base);
};
