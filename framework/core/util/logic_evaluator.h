#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Integer infix expressions: arithmetic, comparisons, "&" and "|", 1 for true and 0 for
// false. Operands are integer literals or names; names are read by a function the caller
// supplies. Text is cut into tokens, put in postfix order (shunting-yard) and evaluated
// on a stack. Arithmetic wraps to 32 bits, and a division by zero gives 0.
//
// Precedence goes by an operator's first character: "&" "|" bind tightest (4), then
// "<" ">" "<=" ">=" (3), then "*" "/" "=" "!=" (2), then "+" "-" (1); all group from the
// left. An expression without parentheses has its "&" and "|" operands bracketed first,
// so they are evaluated last.
class LogicEvaluator {
  public:
    using VariableFunction = std::function<int(const std::string&)>;

    LogicEvaluator();

    // Stores the variable function (it stays for later calls), groups the "&" and "|"
    // operands, encloses the text in parentheses and evaluates it.
    int evaluateString(std::string_view raw, VariableFunction variableFunction);
    // Groups and evaluates with the current variable function, without outer parentheses.
    int evaluateString(std::string_view raw);

    // The steps, each usable on its own.
    std::vector<std::string> tokenize(std::string_view raw) const;
    std::vector<std::string> convertToPostfix(const std::vector<std::string>& tokens) const;
    int evaluateExpression(const std::vector<std::string>& postfix) const;
    int evaluateToken(const std::string& theToken) const;
    static int evaluateOperation(int value1, int value2, std::string_view operation);
    static bool isOperator(std::string_view theToken);
    static bool precendenceLessThanOrEqual(std::string_view op1, std::string_view op2);
    static int operatorPrecendence(std::string_view theOperator);
    // Both groupings, "&" then "|"; a text holding "(" is returned as it is.
    static std::string addParenthesis(std::string_view raw);
    // "a S b S c" becomes "(a) S (b) S (c)"; a text without the separator stays as it is.
    static std::string addParenthesis(std::string_view raw, std::string_view seperator);

  private:
    VariableFunction intForVariable;
};
