/*
 * Turns configuration commands into game state. At boot the master list's puzzles are switched off
 * and four command handlers are registered; each handler reads its arguments by position, with
 * index 1 as the first. A puzzle is handed to the overseer when a command names it with a true
 * flag, and colour sets are appended to the overseer's list. The challenge commands pass straight
 * on to the challenge manager, and without a manager or an overseer the commands add nothing.
 */
#include "games/vexlet/puzzle_setup.h"

#include <fmt/format.h>

#include <charconv>
#include <string>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "shell/challenges/challenge_manager.h"

namespace Vexlet {

namespace {

// The result is a view into the caller's characters, so it lives no longer than they do. Text made
// only of spaces and tabs comes back empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

void PuzzleSetupController::bootstrap() {
    if (puzzleMasterList.empty()) {
        ZDebug::LogError(
            "[PuzzleSetupController] No puzzles were added to the master list. Add at least one "
            "puzzle to the master list.");
    }
    for (std::size_t i = 0; i < puzzleMasterList.size(); ++i) {
        // A null entry is logged and passed over, so one gap in the list does not keep the later
        // puzzles active.
        if (Puzzle* puzzle = puzzleMasterList[i].get()) {
            puzzle->gameObject()->setActive(false);
        } else {
            ZDebug::LogError(
                fmt::format("[PuzzleSetupController] The puzzle at index {} is null", i));
        }
    }
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    // The handler captures this controller by pointer, so the controller has to live as long as
    // the command can be dispatched.
    dispatch.registerFunction("puzzleConfig", [this](Command& command) { SetupPuzzle(command); });
    dispatch.registerFunction("colourSetConfig",
                              [this](Command& command) { SetupColourSet(command); });
    // The manager is looked up when the command runs, not here, so it need not exist yet at
    // registration.
    dispatch.registerFunction("challengeConfig", [](Command& command) {
        if (ChallengeManager* manager = ChallengeManager::instance())
            manager->AddChallenge(command);
    });
    dispatch.registerFunction("disableChallenge", [](Command& command) {
        if (ChallengeManager* manager = ChallengeManager::instance())
            manager->DisableChallenge(command);
    });
}

void PuzzleSetupController::SetupPuzzle(Command& command) {
    // The parser lower-cases the whole line, so names compare in lower case on both sides.
    const std::string name = engine::ascii::toLower(command[1].value_or(""));
    // The first match wins: of two puzzles whose names differ only in case, the later one cannot
    // be reached.
    Puzzle* found = nullptr;
    for (const engine::Ref<Puzzle>& entry : puzzleMasterList) {
        Puzzle* puzzle = entry.get();
        if (puzzle != nullptr && engine::ascii::toLower(puzzle->gameObject()->name()) == name) {
            found = puzzle;
            break;
        }
    }
    if (found == nullptr) {
        ZDebug::LogError("[PuzzleSetupController] Could not find puzzle " + name);
        return;
    }
    // Without a true flag the puzzle stays as it is: no setting changes and it is not added.
    if (!MathExtensions::parseBool(command[2].value_or(std::string_view()), false)) return;
    // Zero doubles as "not given". With 0 as the third argument and 0.3 as the fourth, the puzzle
    // keeps its own speed and gets a spacing of 0.3.
    if (const float speed =
            MathExtensions::parseFloat(command[3].value_or(std::string_view()), 0.0f);
        speed > 0.0f)
        found->paddleMoveSpeed = speed;
    if (const float distance =
            MathExtensions::parseFloat(command[4].value_or(std::string_view()), 0.0f);
        distance > 0.0f)
        found->minimumDistanceBetweenTargets = distance;
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->AddPuzzle(found);
}

void PuzzleSetupController::SetupColourSet(Command& command) {
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    if (driver == nullptr) return;
    // A colour that fails to parse does not reject the set; it goes in with its magenta parts,
    // which show up on screen. Repeated commands append further sets.
    driver->colourSets.push_back(
        SplineColourSet{GetColourValue(command[1]), GetColourValue(command[2]),
                        GetColourValue(command[3]), GetColourValue(command[4])});
}

// Starts from magenta and overwrites one component at a time, so "10, 300, 20" gives red 10, green
// still 0 and blue 20, with one logged error.
engine::Color32 PuzzleSetupController::GetColourValue(std::optional<std::string_view> text) {
    engine::Color32 colour(255, 0, 255, 255);
    const std::string_view whole = text.value_or("");
    std::vector<std::string_view> parts;
    if (text) {
        std::size_t begin = 0;
        // Empty parts are kept: "1,,3" makes three parts and "1,2,3," makes four. An empty but
        // present text makes one part, a missing one none, and both fail the count below.
        while (true) {
            const std::size_t comma = whole.find(',', begin);
            parts.push_back(
                whole.substr(begin, comma == std::string_view::npos ? whole.npos : comma - begin));
            if (comma == std::string_view::npos) break;
            begin = comma + 1;
        }
    }
    if (parts.size() != 3) {
        ZDebug::LogError(fmt::format(
            "[PuzzleSetupController] Colour did not have correct number of values: {}", whole));
        return colour;
    }
    std::uint8_t* components[3] = {&colour.r, &colour.g, &colour.b};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view part = trimmed(parts[i]);
        int value = -1;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The conversion stops at the first character that is no digit, so the end must be checked
        // too: "12x" would otherwise pass as 12. A minus sign parses, and the range test then
        // refuses it.
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0 ||
            value > 255) {
            ZDebug::LogError(
                fmt::format("[PuzzleSetupController] Colour value was invalid: {}", whole));
            continue;
        }
        *components[i] = static_cast<std::uint8_t>(value);
    }
    return colour;
}

// The setup runs at once and only the completion waits for the next frame. With no setup
// controller the completion still runs, and an empty completion is allowed.
void PuzzleBooter::bootstrap(Completion completion) {
    if (PuzzleSetupController* setup = PuzzleSetupController::instance()) setup->bootstrap();
    if (!AnimationHelper::playOnNextFrame(this, completion) && completion) {
        // An inactive booter cannot wait a frame; the chain must not stop.
        completion();
    }
}

}  // namespace Vexlet
