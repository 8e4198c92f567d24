/*
 * Checks how a line becomes fields and how the readers, joins, errors and placeholders answer,
 * partly through tables of input and expected result. The tests of parsing and reading work on a
 * Command filled from a line; the placeholder test instead fills the shared EnvironmentController
 * and calls the static lexToken.
 */
#include "framework/core/commands/command.h"

#include <gtest/gtest.h>

#include "framework/core/config/environment_controller.h"

namespace {

std::vector<std::string> fields(const Command& c) {
    return {c.argList().begin(), c.argList().end()};
}

TEST(CommandTest, SplitsOnTabsDropsEmptyFieldsAndLowerCases) {
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    // Leading, doubled and trailing TABs leave no field, but spaces and a carriage return are kept
    // as text.
    const Case cases[] = {
        {"SetEnv\tKey\tValue", {"setenv", "key", "value"}},
        {"setEnv\t\tkey", {"setenv", "key"}},
        {"\tsetEnv\tkey\t", {"setenv", "key"}},
        {"echo\tTwo Words \t x ", {"echo", "two words ", " x "}},
        {"", {}},
        {"\t\t", {}},
        {"a\r", {"a\r"}},
    };
    // One command serves the rows in turn, so the empty line also shows that the fields of the row
    // before it are gone.
    Command command;
    for (const Case& c : cases) {
        command.setCommand(c.line);
        EXPECT_EQ(fields(command), c.expected) << c.line;
        EXPECT_EQ(command.argCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(command.rawCommand(), c.line);
        EXPECT_EQ(Command::lexLineTSV(c.line, true), c.expected);
    }
    EXPECT_EQ(Command::lexLineTSV("A\t\tB", false), (std::vector<std::string>{"A", "B"}));
}

TEST(CommandTest, RecapitalizeRestoresTheLinesLetterCase) {
    Command command("SetEnv\tKey\tValue");
    EXPECT_EQ(command.commandName(), "setenv");
    // The fields are made again from the raw line, which setCommand stores as given.
    command.recapitalize();
    EXPECT_EQ(fields(command), (std::vector<std::string>{"SetEnv", "Key", "Value"}));
    command.reToLower();
    EXPECT_EQ(fields(command), (std::vector<std::string>{"setenv", "key", "value"}));
}

TEST(CommandTest, ShorterRefillDropsOldFields) {
    Command command("a\tb\tc\td");
    // The old strings may stay in storage as spare entries; the count of 1 is what hides field 1.
    command.setCommand("x");
    EXPECT_EQ(command.argCount(), 1);
    EXPECT_FALSE(command[1].has_value());
    command.setCommand("");
    EXPECT_EQ(command.commandName(), "NOP");
    EXPECT_FALSE(command[0].has_value());
    EXPECT_FALSE(command[-1].has_value());
}

TEST(CommandTest, TypedReadersAnswerNeutralValues) {
    // Counting from cmd as 0, the parentheses in field 2 mean a negative number, and the commas in
    // fields 3 and 6 are skipped, so "0,5" reads as 05.
    Command command("cmd\t42\t (42) \t1,000\tabc\t4.0\t0,5\tnan\tyes\ttree\tt\t10\tno");
    EXPECT_EQ(command.intForArg(1), 42);
    EXPECT_EQ(command.intForArg(2), -42);
    EXPECT_EQ(command.intForArg(3), 1000);
    EXPECT_EQ(command.intForArg(4), 0);
    EXPECT_EQ(command.intForArg(5), 4);
    EXPECT_EQ(command.intForArg(99), Command::kMissingInt);
    EXPECT_EQ(command.intForArg(-1), Command::kMissingInt);

    EXPECT_FLOAT_EQ(command.floatForArg(6), 5.0f);  // the comma groups digits
    EXPECT_EQ(command.floatForArg(7), 0.0f);        // not-a-number reads 0
    EXPECT_EQ(command.floatForArg(4), 0.0f);
    EXPECT_EQ(command.floatForArg(99), 0.0f);

    // Fields 8 to 12 are yes, tree, t, 10 and no; the lone t reads false although tree reads true.
    EXPECT_TRUE(command.boolForArg(8));
    EXPECT_TRUE(command.boolForArg(9));
    EXPECT_FALSE(command.boolForArg(10));
    EXPECT_TRUE(command.boolForArg(11));
    EXPECT_FALSE(command.boolForArg(12));
    EXPECT_FALSE(command.boolForArg(99));
}

TEST(CommandTest, FlagsSlicesAndJoins) {
    Command command("cmd\t-x\t 5 \t-y");
    // The flag's value comes back untrimmed, unlike in the slices and joins below, which give "5".
    EXPECT_EQ(command.argForFlag("-x"), " 5 ");
    EXPECT_FALSE(command.argForFlag("-y").has_value());  // last field
    EXPECT_FALSE(command.argForFlag("-z").has_value());
    EXPECT_EQ(Command::indexForArg("b", {"a", "b", "b"}), 1);
    EXPECT_EQ(Command::indexForArg("c", {"a", "b"}), -1);

    EXPECT_EQ(command.slicedArgList(1), (std::vector<std::string>{"-x", "5", "-y"}));
    EXPECT_EQ(command.subCommand(2), "5\t-y");
    EXPECT_EQ(command.joinedArgs(0), "cmd\t-x\t5\t-y");
    EXPECT_EQ(command.joinedArgs(4), "");
    EXPECT_EQ(command.subCommand(40), "");
    EXPECT_EQ(Command::joinArgs({"a", "b c"}), "a\tb c");
}

TEST(CommandTest, ErrorMarksTheCommandUntilTheNextLine) {
    Command command("roll\t2d6");
    EXPECT_TRUE(command.success());
    command.setError("syntax error");
    EXPECT_FALSE(command.success());
    EXPECT_EQ(command.error(), "syntax error :: roll\t2d6");
    EXPECT_EQ(command.toString(), "roll\t2d6");
    // A new line clears the error, so a reused command does not carry a failure over.
    command.setCommand("echo");
    EXPECT_TRUE(command.success());
    EXPECT_EQ(command.error(), "");
}

TEST(CommandTest, LexTokenExpandsPlaceholders) {
    // The values are shared static state, so the test starts from a reset to be independent of
    // earlier ones.
    EnvironmentController::reset();
    EnvironmentController::addEnvironmentValueForKey("Blue Sky", "Colour Name");
    EnvironmentController::addEnvironmentValueForKey("3", "n");
    struct Case {
        std::string token;
        std::string expected;
    };
    // Names match without regard to letter case. In "${a${n}}" only the inner placeholder is
    // replaced and the result is not expanded again; an empty name or a missing closing brace
    // leaves the text as it is.
    const Case cases[] = {
        {" plain ", " plain "},  // no placeholder: unchanged, not trimmed
        {"${colour name}", "Blue Sky"},
        {" ${n} and ${n} ", "3 and 3"},
        {"${missing}", "cannot find value for missing"},
        {"a${br}b", "a\nb"},
        {"${br}", ""},  // the line feed is trimmed away
        {"${}x", "${}x"},
        {"${n", "${n"},
        {"${a${n}}", "${a3}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Command::lexToken(c.token), c.expected) << c.token;
    EXPECT_EQ(Command::replacementFor("br"), "\n");
}

}  // namespace
