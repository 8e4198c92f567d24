/*
 * Evaluates a text such as "a > 1 & b > 2" to a 32-bit integer, with 1 and 0 for true and false.
 * evaluateString adds grouping parentheses, splits the text into tokens, reorders them to postfix
 * and works those through on a stack. An operand stays text until its value is needed; then it is
 * read as a number or, failing that, handed to intForVariable. The function set by the
 * two-argument evaluateString stays in use for later one-argument calls.
 */
#include "framework/core/util/logic_evaluator.h"

#include <cstdint>

#include "framework/core/log/zdebug.h"
#include "framework/core/util/lenient_number.h"

namespace {

// Characters that end an operand; "$", "#" and "~" stand for ">=", "<=" and "!=".
constexpr std::string_view kOperatorChars = "+-*/&|$#~><=";

int defaultVariable(const std::string& name) {
    ZDebug::Log("CANNOT PARSE TOKEN: " + name);
    return 0;
}

// The operators of two characters as their one-character stand-ins, in one pass:
// ">=" -> "$", then "<=" -> "#", then "!=" -> "~".
std::string replaceTwoCharacterOperators(std::string_view text) {
    // tokenize looks at one character at a time, so each pair becomes a single one first. A $, #
    // or ~ written in the text itself is therefore read as the operator it stands for.
    auto once = [](std::string_view in, char first, char stand) {
        std::string out;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] == first && i + 1 < in.size() && in[i + 1] == '=') {
                out.push_back(stand);
                ++i;
            } else {
                out.push_back(in[i]);
            }
        }
        return out;
    };
    return once(once(once(text, '>', '$'), '<', '#'), '!', '~');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Two's-complement wrapping arithmetic on 32-bit integers.
int32_t wrap(uint32_t value) {
    return static_cast<int32_t>(value);
}

}  // namespace

LogicEvaluator::LogicEvaluator() : intForVariable(&defaultVariable) {}

int LogicEvaluator::evaluateString(std::string_view raw, VariableFunction variableFunction) {
    intForVariable =
        variableFunction ? std::move(variableFunction) : VariableFunction(&defaultVariable);
    const std::string grouped = "(" + addParenthesis(raw) + ")";
    return evaluateExpression(convertToPostfix(tokenize(grouped)));
}

int LogicEvaluator::evaluateString(std::string_view raw) {
    return evaluateExpression(convertToPostfix(tokenize(addParenthesis(raw))));
}

// A text with any "(" counts as already grouped and is left alone. Otherwise a&b|c becomes (a) &
// (b|c) and then ((a) & (b) | (c)): the second split closes and reopens the groups of the first.
std::string LogicEvaluator::addParenthesis(std::string_view raw) {
    if (raw.find('(') != std::string_view::npos) return std::string(raw);
    return addParenthesis(addParenthesis(raw, "&"), "|");
}

std::string LogicEvaluator::addParenthesis(std::string_view raw, std::string_view seperator) {
    // An empty separator would be found at the same place again and again, and the loop below
    // would not end.
    if (seperator.empty() || raw.find(seperator) == std::string_view::npos) return std::string(raw);
    std::string out = "(";
    size_t start = 0;
    for (;;) {
        const size_t at = raw.find(seperator, start);
        // On the last round "at" is npos, and substr cuts the oversized length down to the rest of
        // the text.
        out.append(raw.substr(start, at - start));
        if (at == std::string_view::npos) break;
        out.append(") ").append(seperator).append(" (");
        start = at + seperator.size();
    }
    out.push_back(')');
    return out;
}

// 3 * -2 gives the tokens 3, * and -2, as a minus after an operator joins the operand. In 5 - 3
// the blank has already emitted the 5, so the minus is an operator.
std::vector<std::string> LogicEvaluator::tokenize(std::string_view raw) const {
    const std::string text = replaceTwoCharacterOperators(raw);

    std::vector<std::string> tokens;
    std::string operand;
    auto emitOperand = [&] {
        if (!operand.empty()) {
            tokens.push_back(std::move(operand));
            operand.clear();
        }
    };
    for (const char c : text) {
        if (isBlank(c)) {
            emitOperand();
        } else if (c == '-' &&
                   (tokens.empty() || tokens.back() == "(" || isOperator(tokens.back()))) {
            operand.push_back(c);  // a sign, part of the operand
        } else if (c != '(' && c != ')' && kOperatorChars.find(c) == std::string_view::npos) {
            operand.push_back(c);
        } else {
            emitOperand();
            switch (c) {
                case '$':
                    tokens.emplace_back(">=");
                    break;
                case '#':
                    tokens.emplace_back("<=");
                    break;
                case '~':
                    tokens.emplace_back("!=");
                    break;
                default:
                    tokens.emplace_back(1, c);
                    break;
            }
        }
    }
    emitOperand();
    return tokens;
}

// Operators wait on the stack until one of equal or lower rank or a closing parenthesis arrives: (
// 1 + 2 * 3 ) comes out as 1 2 3 * +.
std::vector<std::string> LogicEvaluator::convertToPostfix(
    const std::vector<std::string>& tokens) const {
    std::vector<std::string> output;
    std::vector<std::string> stack;
    for (const std::string& token : tokens) {
        if (token == "(") {
            stack.push_back(token);
        } else if (token == ")") {
            while (!stack.empty() && stack.back() != "(") {
                output.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            if (!stack.empty()) stack.pop_back();  // the matching "(", if there is one
        } else if (isOperator(token)) {
            // Popping on equal rank groups from the left: 8 - 3 - 2 becomes 8 3 - 2 -, which is 3
            // and not 7.
            while (!stack.empty() && isOperator(stack.back()) &&
                   precendenceLessThanOrEqual(token, stack.back())) {
                output.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            stack.push_back(token);
        } else {
            output.push_back(token);
        }
    }
    // Unmatched "(" carry no value and are dropped.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it != "(") output.push_back(std::move(*it));
    }
    return output;
}

// Results go back on the stack as text and are read again by evaluateToken. Both operands are
// evaluated before the operator is applied, so & and | do not skip the right side. An empty
// expression gives 0.
int LogicEvaluator::evaluateExpression(const std::vector<std::string>& postfix) const {
    std::vector<std::string> stack;
    for (const std::string& token : postfix) {
        if (!isOperator(token)) {
            stack.push_back(token);
            continue;
        }
        if (stack.size() < 2) {
            ZDebug::Log("Cannot evaluate expression. Syntax Error.");
            return 0;
        }
        // The right operand was pushed last, so it comes off first.
        const std::string right = std::move(stack.back());
        stack.pop_back();
        const std::string left = std::move(stack.back());
        stack.pop_back();
        const int value1 = evaluateToken(left);
        const int value2 = evaluateToken(right);
        stack.push_back(std::to_string(evaluateOperation(value1, value2, token)));
    }
    return stack.empty() ? 0 : evaluateToken(stack.back());
}

// Text that does not read as a 32-bit integer, such as 4.5 or 3000000000, goes to the variable
// function like a name.
int LogicEvaluator::evaluateToken(const std::string& theToken) const {
    int32_t value = 0;
    if (LenientNumber::tryParseInt32(theToken, value)) return value;
    return intForVariable(theToken);
}

// Sums and products go through unsigned numbers because signed overflow is undefined; INT_MAX + 1
// wraps to INT_MIN. Division by zero gives 0, and -7 / 2 is cut to -3.
int LogicEvaluator::evaluateOperation(int value1, int value2, std::string_view operation) {
    const uint32_t a = static_cast<uint32_t>(value1);
    const uint32_t b = static_cast<uint32_t>(value2);
    if (operation == "+") return wrap(a + b);
    if (operation == "-") return wrap(a - b);
    if (operation == "*") return wrap(a * b);
    if (operation == "/") {
        if (value2 == 0) return 0;
        if (value2 == -1) return wrap(0u - a);  // INT_MIN / -1 wraps to INT_MIN
        return value1 / value2;
    }
    if (operation == "&") return value1 != 0 && value2 != 0 ? 1 : 0;
    if (operation == "|") return value1 != 0 || value2 != 0 ? 1 : 0;
    if (operation == "<") return value1 < value2 ? 1 : 0;
    if (operation == ">") return value1 > value2 ? 1 : 0;
    if (operation == "<=") return value1 <= value2 ? 1 : 0;
    if (operation == ">=") return value1 >= value2 ? 1 : 0;
    if (operation == "=") return value1 == value2 ? 1 : 0;
    if (operation == "!=") return value1 != value2 ? 1 : 0;
    return 0;
}

// Keep this list in step with tokenize and evaluateOperation; a spelling missing here would be
// taken as an operand.
bool LogicEvaluator::isOperator(std::string_view theToken) {
    return theToken == "+" || theToken == "-" || theToken == "*" || theToken == "/" ||
           theToken == "&" || theToken == "|" || theToken == "<" || theToken == ">" ||
           theToken == "<=" || theToken == ">=" || theToken == "=" || theToken == "!=";
}

bool LogicEvaluator::precendenceLessThanOrEqual(std::string_view op1, std::string_view op2) {
    return operatorPrecendence(op1) <= operatorPrecendence(op2);
}

// A higher number binds tighter. As & and | rank highest, a > 1 & b > 2 needs the groups from
// addParenthesis. Only the first character counts, so <= ranks with <, while *, /, = and != share
// the default of 2.
int LogicEvaluator::operatorPrecendence(std::string_view theOperator) {
    if (theOperator.empty()) return 2;
    switch (theOperator.front()) {
        case '&':
        case '|':
            return 4;
        case '<':
        case '>':
            return 3;
        case '+':
        case '-':
            return 1;
        default:
            return 2;
    }
}
