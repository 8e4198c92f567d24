/*
 * Reads dice texts such as "2d6+3" and rolls them. Blanks and letter case are removed first, and
 * each part is then found by its own search, so "2 D6 + 3" reads the same. A roll checks count and
 * sides before it draws or stores anything, then records each die in the environment and returns
 * the total.
 */
#include "framework/core/commands/randomness.h"

#include <string>

#include "engine/core/random.h"
#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/util/math_extensions.h"

namespace {

// The dice text without blanks, lower-cased.
std::string cleaned(std::string_view diceString) {
    std::string out;
    out.reserve(diceString.size());
    for (const char c : diceString) {
        if (!CommandText::isSpace(c)) out.push_back(CommandText::lowerChar(c));
    }
    return out;
}

int rolls(std::string_view dice) {
    const std::size_t d = dice.find('d');
    // A text without a 'd' asks for no dice, so "5" is 0 rolls and not a fixed 5.
    if (d == std::string_view::npos) return 0;
    return MathExtensions::parseInt(dice.substr(0, d), 0);
}

int sides(std::string_view dice) {
    const std::size_t d = dice.find('d');
    if (d == std::string_view::npos) return 0;
    std::string_view rest = dice.substr(d + 1);
    std::size_t cut = rest.find('+');
    // A minus is looked for only when there is no plus; "6-1" is cut to "6".
    if (cut == std::string_view::npos) cut = rest.find('-');
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    return MathExtensions::parseInt(rest, 0);
}

int bonusOf(std::string_view dice) {
    std::size_t at = dice.find('+');
    if (at == std::string_view::npos) at = dice.find('-');
    if (at == std::string_view::npos) return 0;
    // The sign stays in the text to be read, so "2d6-1" passes on "-1".
    return MathExtensions::parseInt(dice.substr(at), 0);
}

}  // namespace

int Randomness::numberOfRolls(std::string_view diceString) {
    return rolls(cleaned(diceString));
}

int Randomness::diceSides(std::string_view diceString) {
    return sides(cleaned(diceString));
}

int Randomness::bonus(std::string_view diceString) {
    return bonusOf(cleaned(diceString));
}

std::optional<std::int64_t> Randomness::rollWithDice(std::string_view diceString,
                                                     std::string_view envKey) {
    const std::string dice = cleaned(diceString);
    const int count = rolls(dice);
    const int faces = sides(dice);
    // A count of 0 or less is accepted: the loop does not run and "0d6+2" returns its bonus, 2.
    if (count > kMaxDice || (count > 0 && faces <= 0)) return std::nullopt;

    // 64 bits wide because up to 1000 dice with int-sized faces can exceed an int.
    std::int64_t sum = 0;
    std::string key(envKey);
    key.push_back('_');
    const std::size_t stem = key.size();
    for (int i = 0; i < count; ++i) {
        const int die = engine::Random::range(0, faces) + 1;
        // Cutting back to the stem reuses one string: "hit_" becomes "hit_0", then "hit_1". Keys
        // left by an earlier, larger roll are not removed.
        key.resize(stem);
        key += std::to_string(i);
        EnvironmentController::addEnvironmentValueForKey(std::to_string(die), key);
        sum += die;
    }
    return sum + bonusOf(dice);
}
