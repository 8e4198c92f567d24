#pragma once

#include <string_view>

// The commands every configuration script may use: calling a script, queueing a line,
// setting environment keys, posting a notification, branching on an expression and two
// random draws. Every write goes to the environment store's global layer. A line that a
// handler finds wrong is marked failed ("syntax error") and logged as a warning; the queue
// goes on with the next line.
class SharedCommands {
  public:
    // Registers the twenty-two handlers on the shared dispatcher (again: identical ones).
    static void registerSharedCommands();

    // The integer value of an expression: "yes" reads 1, "no" 0, any other name the integer
    // configuration key of that name in lower case, counted 0 when zero or below.
    static int evaluateString(std::string_view raw);
};
