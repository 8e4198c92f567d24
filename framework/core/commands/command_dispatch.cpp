#include "framework/core/commands/command_dispatch.h"

#include "framework/core/config/command_text.h"
#include "framework/core/commands/shared_commands.h"

CommandDispatch::CommandDispatch() { commandStack_.emplace_back(); }

CommandDispatch& CommandDispatch::dispatcher() {
    static CommandDispatch shared;
    return shared;
}

void CommandDispatch::registerFunction(std::string_view name, Handler handler) {
    auto replacement = std::make_unique<Handler>(std::move(handler));
    auto [it, inserted] = commands_.try_emplace(CommandText::lower(name));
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

void CommandDispatch::pushCommandQueue() { commandStack_.emplace_back(); }

void CommandDispatch::popCommandQueue() {
    if (commandStack_.size() > 1) commandStack_.pop_back();
}

void CommandDispatch::pushCommand(std::string line) {
    commandStack_.emplace_back();
    commandStack_.back().lines.push_back(std::move(line));
}

void CommandDispatch::addCommand(std::string line) { commandStack_.back().lines.push_back(std::move(line)); }

void CommandDispatch::addCommands(const std::vector<std::string>& lines) {
    auto& top = commandStack_.back().lines;
    top.insert(top.end(), lines.begin(), lines.end());
}

std::optional<std::string> CommandDispatch::nextCommand() {
    while (true) {
        Queue& top = commandStack_.back();
        if (!top.empty()) {
            std::string line = std::move(top.lines[top.next++]);
            if (top.next >= 4096 && top.next * 2 >= top.lines.size()) {  // drop the lines taken
                top.lines.erase(top.lines.begin(), top.lines.begin() + static_cast<std::ptrdiff_t>(top.next));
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
    while (true) {
        std::optional<std::string> line = nextCommand();
        if (!line) {
            commandsToProcess_ = false;
            return;
        }
        marshall(*line);
        ++queueBufferCount_;
        if (queueBufferCount_ >= max || !canProcess_) return;
    }
}

void CommandDispatch::marshall(std::string_view line) {
    if (line.empty()) return;
    theCommand_.setCommand(line);
    executeCommand(theCommand_);
}

bool CommandDispatch::executeCommand(Command& command) {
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

void CommandDispatch::go(int max) { dispatcher().processCommandQueue(max); }

void CommandDispatch::run(std::string_view scriptName, int max) {
    dispatcher().pushCommand("run\t" + std::string(scriptName));
    go(max);
}

void CommandDispatch::execute(std::string_view line) {
    dispatcher().pushCommand(std::string(line));
    go(kImmediateLimit);
}

void CommandDispatch::execute(const std::vector<std::string>& lines) {
    CommandDispatch& d = dispatcher();
    d.pushCommandQueue();
    d.addCommands(lines);
    go(kImmediateLimit);
}

void CommandDispatch::splitAndExecute(std::string_view block) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = block.find('\n', from);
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
    SharedCommands::registerSharedCommands();
    run("bootstrap", max);
}
