/*
 * Takes lines from a stack of queues, parses each non-empty one into the shared Command and calls
 * the handler registered under its name. Lines enter through the push and add calls;
 * processCommandQueue then loops over nextCommand, marshall and executeCommand until its limit, a
 * stop or an empty stack. Nested calls made by handlers share the stack, the counter and the
 * Command. When cut short, go and run leave lines queued, while the execute forms drop the queues
 * they pushed.
 */
#include "framework/core/commands/command_dispatch.h"

#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/command_text.h"
#include "framework/core/log/zdebug.h"

CommandDispatch::CommandDispatch() {
    commandStack_.emplace_back();
}

CommandDispatch& CommandDispatch::dispatcher() {
    static CommandDispatch shared;
    return shared;
}

void CommandDispatch::registerFunction(std::string_view name, Handler handler) {
    auto replacement = std::make_unique<Handler>(std::move(handler));
    auto [it, inserted] = commands_.try_emplace(CommandText::lower(name));
    // The old handler may be the one running now, so while handlers run it is kept alive in
    // retired_ rather than destroyed by the assignment below.
    if (!inserted && running_ > 0) retired_.push_back(std::move(it->second));
    it->second = std::move(replacement);
}

void CommandDispatch::clearCommandRegistry() {
    if (running_ > 0) {
        for (auto& [name, handler] : commands_) retired_.push_back(std::move(handler));
    }
    commands_.clear();
}

bool CommandDispatch::hasFunction(std::string_view name) const {
    return commands_.find(CommandText::lower(name)) != commands_.end();
}

void CommandDispatch::pushCommandQueue() {
    commandStack_.emplace_back();
}

void CommandDispatch::pushScriptQueue(std::string_view scriptName) {
    commandStack_.emplace_back();
    commandStack_.back().script = std::string(scriptName);
}

// A finished script is still listed while its last line runs, because nextCommand discards an
// emptied queue only when asked for another line.
std::vector<std::string> CommandDispatch::runningScripts() const {
    std::vector<std::string> names;
    for (const auto& queue : commandStack_)
        if (!queue.script.empty()) names.push_back(queue.script);
    return names;
}

// The line being run sets the depth: one at depth 99 may queue lines of depth 100, and what those
// queue is refused. With no handler running the depth is 0.
int CommandDispatch::depthForNewLine() {
    if (running_ == 0) return 0;
    if (currentDepth_ < kMaxNesting) return currentDepth_ + 1;
    theCommand_.setError("nested too deep");
    ZDebug::LogError("[CommandDispatch] " + theCommand_.commandName() +
                     ": lines nested more than " + std::to_string(kMaxNesting) +
                     " deep; the nested line is dropped");
    return -1;
}

void CommandDispatch::popCommandQueue() {
    if (commandStack_.size() > 1) commandStack_.pop_back();
}

void CommandDispatch::pushCommand(std::string line) {
    const int depth = depthForNewLine();
    commandStack_.emplace_back();
    if (depth >= 0) commandStack_.back().lines.push_back({std::move(line), depth});
}

void CommandDispatch::addCommand(std::string line) {
    const int depth = depthForNewLine();
    if (depth >= 0) commandStack_.back().lines.push_back({std::move(line), depth});
}

void CommandDispatch::addCommands(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const int depth = depthForNewLine();
    if (depth < 0) return;
    auto& top = commandStack_.back().lines;
    top.reserve(top.size() + lines.size());
    for (const auto& line : lines) top.push_back({line, depth});
}

std::optional<std::string> CommandDispatch::nextCommand() {
    while (true) {
        Queue& top = commandStack_.back();
        if (!top.empty()) {
            Line& taken = top.lines[top.next++];
            std::string line = std::move(taken.text);
            takenDepth_ = taken.depth;
            // Erasing only when at least 4096 lines and half the vector are taken keeps the moves
            // few: of 10000 lines, the first 5000 go at once. The text and depth were taken out
            // before this.
            if (top.next >= 4096 && top.next * 2 >= top.lines.size()) {  // drop the lines taken
                top.lines.erase(top.lines.begin(),
                                top.lines.begin() + static_cast<std::ptrdiff_t>(top.next));
                top.next = 0;
            }
            return line;
        }
        if (commandStack_.size() == 1) {
            top.lines.clear();  // the bottom queue starts over
            top.next = 0;
            return std::nullopt;
        }
        commandStack_.pop_back();
    }
}

void CommandDispatch::processCommandQueue(int max) {
    queueBufferCount_ = 0;
    commandsToProcess_ = true;
    // A handler may re-enter; its own line's depth is back in place when the inner call ends.
    struct Restore {
        int& depth;
        int saved;
        ~Restore() { depth = saved; }
    } restore{currentDepth_, currentDepth_};
    while (true) {
        std::optional<std::string> line = nextCommand();
        if (!line) {
            commandsToProcess_ = false;
            return;
        }
        currentDepth_ = takenDepth_;
        // This frame owns the line, so a handler may push queues and reallocate the stack while
        // the line is parsed and run.
        marshall(*line);
        ++queueBufferCount_;
        // Tested after the line has run, so a max of 0 still runs one line, and
        // hasCommandsToProcess stays true when the last line meets the limit.
        if (queueBufferCount_ >= max || !canProcess_) return;
    }
}

void CommandDispatch::marshall(std::string_view line) {
    if (line.empty()) return;
    // The handler gets this same object, so a nested call overwrites its fields; arguments needed
    // afterwards have to be copied first.
    theCommand_.setCommand(line);
    executeCommand(theCommand_);
}

bool CommandDispatch::executeCommand(Command& command) {
    // Keys are lower-cased and compared exactly, so the command must hold lower-cased fields. A
    // line of only TABs is named "NOP", which matches no key.
    const auto it = commands_.find(std::string_view(command.commandName()));
    if (it == commands_.end()) return false;
    Handler* executor = it->second.get();
    ++running_;
    if (*executor) (*executor)(command);
    if (--running_ == 0 && !retired_.empty()) retired_.clear();
    return true;
}

std::size_t CommandDispatch::queuedLineCount() const {
    std::size_t count = 0;
    for (const auto& queue : commandStack_) count += queue.size();
    return count;
}

void CommandDispatch::go(int max) {
    dispatcher().processCommandQueue(max);
}

void CommandDispatch::run(std::string_view scriptName, int max) {
    dispatcher().pushCommand("run\t" + std::string(scriptName));
    go(max);
}

void CommandDispatch::runImmediately(std::size_t base) {
    CommandDispatch& d = dispatcher();
    d.processCommandQueue(kImmediateLimit);
    // A false flag means the whole stack was emptied, lines below base included; a size of base or
    // less means the pushed queues are already gone.
    if (!d.commandsToProcess_ || d.commandStack_.size() <= base) return;
    std::size_t dropped = 0;
    while (d.commandStack_.size() > base) {
        dropped += d.commandStack_.back().size();
        d.commandStack_.pop_back();
    }
    if (d.commandStack_.empty()) d.commandStack_.emplace_back();
    if (dropped > 0)
        ZDebug::LogError("[CommandDispatch] stopped after " + std::to_string(kImmediateLimit) +
                         " lines; dropped " + std::to_string(dropped) + " queued lines");
}

void CommandDispatch::execute(std::string_view line) {
    CommandDispatch& d = dispatcher();
    const std::size_t base = d.commandStack_.size();
    d.pushCommand(std::string(line));
    runImmediately(base);
}

void CommandDispatch::execute(const std::vector<std::string>& lines) {
    CommandDispatch& d = dispatcher();
    const std::size_t base = d.commandStack_.size();
    d.pushCommandQueue();
    d.addCommands(lines);
    runImmediately(base);
}

void CommandDispatch::splitAndExecute(std::string_view block) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = block.find('\n', from);
        // The rest after the last line feed is a piece too, so "a\n" gives "a" and an empty line,
        // which marshall skips but the limit counts.
        if (at == std::string_view::npos) {
            pieces.emplace_back(block.substr(from));
            break;
        }
        pieces.emplace_back(block.substr(from, at - from));
        from = at + 1;
    }
    execute(pieces);
}

void CommandDispatch::bootstrapScripts(int max) {
    // Registration comes first because a line whose command has no handler is dropped without an
    // error.
    SharedCommands::registerSharedCommands();
    run("bootstrap", max);
}
