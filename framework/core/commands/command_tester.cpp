/*
 * Registers the shared commands before running "bootstrap", because lines without a handler are
 * ignored.
 */
#include "framework/core/commands/command_tester.h"

#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/shared_commands.h"

void CommandTester::start() {
    SharedCommands::registerSharedCommands();
    CommandDispatch::run("bootstrap", CommandDispatch::kImmediateLimit);
}
