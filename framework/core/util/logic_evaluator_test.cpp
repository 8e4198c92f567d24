/*
 * Runs the integer expression evaluator through whole expressions first and its separate steps
 * last. Table rows pair an expression with variable values and the expected integer, and go
 * through the two-argument evaluateString on a fresh evaluator. The fixture tests also read the
 * console, because a syntax error gives 0, which alone looks like an ordinary result. The later
 * tests keep one evaluator across calls, to show what it remembers, and pin the exact tokens,
 * postfix order and bracketed text.
 */
#include "framework/core/util/logic_evaluator.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "testing/framework/framework_fixture.h"

namespace {

using Vars = std::map<std::string, int>;

// The map is copied into the closure, so the function stays usable after the caller's map is gone.
// An unknown name reads 0 without any message.
LogicEvaluator::VariableFunction lookup(const Vars& vars) {
    return [vars](const std::string& name) {
        const auto it = vars.find(name);
        return it == vars.end() ? 0 : it->second;
    };
}

// One table row. A name left out of vars reads 0 through lookup, so a row with empty vars may
// still contain names.
struct Case {
    const char* expression;
    Vars vars;
    int expected;
};

// With a = 2 and b = 5, "a > 1 & b > 1" is bracketed first and becomes 1 & 1 = 1. Inside the
// writer's own parentheses 1 & 5 is taken first and gives 1, then 2 > 1 gives 1, and 1 > 1 gives
// 0. Division drops the fraction toward zero, so -7 / 2 is -3.
TEST(LogicEvaluatorTest, PrecedenceGroupingAndOperands) {
    const Case cases[] = {
        {"1 + 2 * 3", {}, 7},
        {"2 + 3 > 4", {}, 2},  // comparison binds tighter than +
        {"1 + 1 = 2", {}, 1},  // "=" binds like "*": 1 + (1 = 2)
        {"10 - 2 - 3", {}, 5},
        {"2 * 3 / 4", {}, 1},
        {"7 / 2", {}, 3},
        {"-7 / 2", {}, -3},
        {"a - 1", {{"a", 5}}, 4},
        {"a -1", {{"a", 5}}, 4},
        {"(-1)", {}, -1},
        {"2 * -3", {}, -6},
        {"a > 1 & b > 1", {{"a", 2}, {"b", 0}}, 0},
        {"a > 1 & b > 1", {{"a", 2}, {"b", 5}}, 1},
        {"(a > 1) & (b > 1)", {{"a", 2}, {"b", 0}}, 0},
        {"(a > 1) & (b > 1)", {{"a", 2}, {"b", 5}}, 1},
        // Parentheses switch the grouping off: a > (1 & b) > 1.
        {"(a > 1 & b > 1)", {{"a", 2}, {"b", 5}}, 0},
        {"a > 1 & b < 2 | c", {{"a", 0}, {"b", 0}, {"c", 1}}, 1},
        {"a > 1 & b < 2 | c", {{"a", 2}, {"b", 0}, {"c", 0}}, 1},
        {"a > 1 & b < 2 | c", {{"a", 2}, {"b", 3}, {"c", 0}}, 0},
        {"a | b", {{"a", 0}, {"b", -3}}, 1},
        {"a != b", {{"a", 3}, {"b", 3}}, 0},
        {"a != b", {{"a", 3}, {"b", 4}}, 1},
        {"a = 3", {{"a", 3}}, 1},
        {"a >= 3", {{"a", 3}}, 1},
        {"a <= 2", {{"a", 3}}, 0},
        {"a < 4", {{"a", 3}}, 1},
        {"a$3", {{"a", 3}}, 1},  // "$", "#" and "~" stand for ">=", "<=" and "!="
        {"a#2", {{"a", 3}}, 0},
        {"a~3", {{"a", 3}}, 0},
        // A minus right after "(" or an operator joins the operand: these are names.
        {"x-1 > 0", {{"x-1", 5}, {"x", 9}}, 1},
        {"x - 1", {{"x", 5}}, 4},
        {"5-3", {{"5-3", 42}}, 42},
        {"yes", {{"yes", 1}}, 1},
        {"no & yes", {{"no", 0}, {"yes", 1}}, 0},
        // Literals read leniently.
        {"1,000 + 1", {}, 1001},
        {"4.0 * 2", {}, 8},
        {"2e1 + 0", {}, 20},
        // Entries below the top of the stack are ignored.
        {"a b", {{"a", 1}, {"b", 2}}, 2},
        {"((1 + 2)", {}, 3},
        {"1 + 2))", {}, 3},
        {"()", {}, 0},
        {"", {}, 0},
    };
    // The stored variable function outlives a call, so a new evaluator per row keeps one row's
    // names out of the next.
    for (const Case& c : cases) {
        LogicEvaluator evaluator;
        EXPECT_EQ(evaluator.evaluateString(c.expression, lookup(c.vars)), c.expected)
            << c.expression;
    }
}

// Signed overflow is undefined in C++, so these rows hold the evaluator to a defined result. 65536
// * 65536 is 2^32, whose low 32 bits are 0, and INT_MIN / -1 would be 2^31, which wraps back to
// INT_MIN. That quotient is tried both with literals and with variables.
TEST(LogicEvaluatorTest, ArithmeticWrapsAndDivisionByZeroGivesZero) {
    const Case cases[] = {
        {"2147483647 + 1", {}, INT_MIN},
        {"-2147483648 - 1", {}, INT_MAX},
        {"65536 * 65536", {}, 0},
        {"-2147483648 * -1", {}, INT_MIN},
        {"-2147483648 / -1", {}, INT_MIN},
        {"a / b", {{"a", INT_MIN}, {"b", -1}}, INT_MIN},
        {"5 / 0", {}, 0},
        {"0 / 0", {}, 0},
        {"a / b", {{"a", -9}, {"b", 0}}, 0},
        {"1 + 2147483648", {}, 1},  // out of 32 bits: a name, which reads 0
    };
    for (const Case& c : cases) {
        LogicEvaluator evaluator;
        EXPECT_EQ(evaluator.evaluateString(c.expression, lookup(c.vars)), c.expected)
            << c.expression;
    }
}

// The framework state is reset on both sides of a test, so the log level raised here does not
// reach other tests. The capture is a member and therefore exists before SetUp and until after
// TearDown.
class LogicEvaluatorLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the log level is set; in the other order it could undo the level.
        resetFrameworkState();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }
    void TearDown() override { resetFrameworkState(); }
    engine::ConsoleCapture capture;
};

// Operators of equal precedence group from the left, so "1 = = 1" has the postfix order 1 = 1 =,
// and the first "=" finds one operand instead of two.
TEST_F(LogicEvaluatorLogTest, OperatorWithoutTwoOperandsIsASyntaxError) {
    for (const char* expression : {"1 +", "a & & b", "1 = = 1", "1 <> 2", "* 3", "&"}) {
        // The message is the same for all rows, so without clearing, an earlier row's message
        // would satisfy the check for a later one.
        capture.clear();
        LogicEvaluator evaluator;
        EXPECT_EQ(evaluator.evaluateString(expression, lookup({{"a", 1}, {"b", 1}})), 0)
            << expression;
        EXPECT_TRUE(capture.contains("Cannot evaluate expression. Syntax Error.")) << expression;
    }
}

// No variable function is supplied here, so the one from the constructor answers: foo reads 0 and
// the sum is 0 + 2.
TEST_F(LogicEvaluatorLogTest, DefaultVariableFunctionLogsAndReadsZero) {
    LogicEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluateString("foo + 2"), 2);
    EXPECT_TRUE(capture.contains(engine::LogType::Info, "CANNOT PARSE TOKEN: foo"));
}

// Values are not cached: "a + a" asks for a twice and gives 4 + 4. A variable function with side
// effects or a high cost therefore runs once per use.
TEST(LogicEvaluatorTest, VariableFunctionStaysAndNamesAreReadOnEveryUse) {
    LogicEvaluator evaluator;
    std::vector<std::string> reads;
    // Captured by reference, so the copy the evaluator keeps still appends to this same vector in
    // the later calls.
    auto counting = [&](const std::string& name) {
        reads.push_back(name);
        return 4;
    };
    EXPECT_EQ(evaluator.evaluateString("a + a", counting), 8);
    EXPECT_EQ(reads, (std::vector<std::string>{"a", "a"}));
    // The one-argument form keeps the stored function and adds no outer parentheses.
    EXPECT_EQ(evaluator.evaluateString("b * 2"), 8);
    EXPECT_EQ(reads.back(), "b");
    // The whole text "x-1" is one name even without outer parentheses, so the result is the 4 of
    // the function and not 4 - 1.
    EXPECT_EQ(evaluator.evaluateString("x-1"), 4);
    EXPECT_EQ(reads.back(), "x-1");
}

TEST(LogicEvaluatorTest, StepsAreUsableOnTheirOwn) {
    LogicEvaluator evaluator;
    EXPECT_EQ(evaluator.tokenize("(a>=1)&(b!=-2)"),
              (std::vector<std::string>{"(", "a", ">=", "1", ")", "&", "(", "b", "!=", "-2", ")"}));
    // A minus inside a word stays part of the name, while one standing between spaces becomes an
    // operator token.
    EXPECT_EQ(evaluator.tokenize("(x-1 - y)"),
              (std::vector<std::string>{"(", "x-1", "-", "y", ")"}));
    EXPECT_EQ(evaluator.convertToPostfix({"1", "+", "2", "*", "3"}),
              (std::vector<std::string>{"1", "2", "3", "*", "+"}));
    EXPECT_EQ(evaluator.convertToPostfix({"(", "1", "+", "2", ")", "*", "3"}),
              (std::vector<std::string>{"1", "2", "+", "3", "*"}));
    // The "&" pass gives "(a > 1 ) & ( b | c)". The "|" pass then cuts that text inside the second
    // bracket and wraps both halves; neither half is balanced alone, but the joined text is, and
    // it reads as (a > 1) & (b) | (c).
    EXPECT_EQ(LogicEvaluator::addParenthesis("a > 1 & b | c"), "((a > 1 ) & ( b ) | ( c))");
    EXPECT_EQ(LogicEvaluator::addParenthesis("(a) & b"), "(a) & b");
    EXPECT_EQ(LogicEvaluator::addParenthesis("a&b", "&"), "(a) & (b)");
    EXPECT_EQ(LogicEvaluator::addParenthesis("a", "&"), "a");
    EXPECT_EQ(LogicEvaluator::operatorPrecendence("|"), 4);
    EXPECT_EQ(LogicEvaluator::operatorPrecendence(">="), 3);
    EXPECT_EQ(LogicEvaluator::operatorPrecendence("!="), 2);
    EXPECT_EQ(LogicEvaluator::operatorPrecendence("-"), 1);
    // By the precedence numbers, 1 is at most 2, while in the next check 4 is not at most 3.
    EXPECT_TRUE(LogicEvaluator::precendenceLessThanOrEqual("+", "*"));
    EXPECT_FALSE(LogicEvaluator::precendenceLessThanOrEqual("&", "<"));
    EXPECT_TRUE(LogicEvaluator::isOperator("<="));
    EXPECT_FALSE(LogicEvaluator::isOperator("("));
    // "$" is accepted in an expression, as "a$3" above shows, but it is not itself an operator
    // token.
    EXPECT_FALSE(LogicEvaluator::isOperator("$"));
}

}  // namespace
