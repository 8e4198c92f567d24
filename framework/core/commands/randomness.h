#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Dice rolls and random ranges for configuration scripts, drawn with the engine's shared
// random generator. A dice text is "<count>d<sides>[+bonus|-bonus]", blanks ignored.
class Randomness {
  public:
    // Upper bound on the dice of one roll: a roll writes one key per die.
    static constexpr int kMaxDice = 1000;

    // Rolls the dice, stores each die under envKey + "_" + i and returns the total (the
    // bonus included). None, with nothing stored, when the text asks for dice without
    // sides (count above 0 and sides 0 or below) or for more than kMaxDice dice.
    static std::optional<std::int64_t> rollWithDice(std::string_view diceString,
                                                    std::string_view envKey);

    // The three parts of a dice text; a part that does not read is 0.
    static int numberOfRolls(std::string_view diceString);
    static int diceSides(std::string_view diceString);
    static int bonus(std::string_view diceString);
};
