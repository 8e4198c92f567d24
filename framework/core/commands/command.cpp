/*
 * Splits a tab-separated command line into fields and reads them as text, numbers, booleans or
 * flag values. The raw line is kept beside the fields, so they can be rebuilt in lower or original
 * case at any time and errors can quote the line as written. Separate static helpers split and
 * join plain lists and expand "${name}" placeholders from the environment store.
 */
#include "framework/core/commands/command.h"

#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/util/math_extensions.h"

namespace {

// Has static lifetime because commandName returns a reference to it when there are no fields.
const std::string kNop = "NOP";

}  // namespace

void Command::setCommand(std::string_view raw) {
    rawCommand_.assign(raw);
    success_ = true;
    error_.clear();
    fill(true);
}

// Rebuilds the fields from the raw line and reuses the strings already in fields_. Only the first
// fieldCount_ entries are current; entries beyond it may remain from a longer command, so readers
// must stop at fieldCount_.
void Command::fill(bool lowercase) {
    fieldCount_ = 0;
    const std::string_view raw = rawCommand_;
    std::size_t pos = 0;
    while (pos <= raw.size()) {
        std::size_t tab = raw.find('\t', pos);
        if (tab == std::string_view::npos) tab = raw.size();
        // Empty fields are skipped, which shifts later ones forward: "a", two tabs, "B" and a tab
        // give just two fields, "a" and "b" when lowered.
        if (tab > pos) {
            if (fieldCount_ == fields_.size()) fields_.emplace_back();
            std::string& field = fields_[fieldCount_++];
            field.assign(raw.substr(pos, tab - pos));
            if (lowercase) CommandText::lowerInPlace(field);
        }
        pos = tab + 1;
    }
}

std::vector<std::string> Command::lexLineTSV(std::string_view text, bool lowercaseEverything) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t tab = text.find('\t', pos);
        if (tab == std::string_view::npos) tab = text.size();
        if (tab > pos) {
            out.emplace_back(text.substr(pos, tab - pos));
            if (lowercaseEverything) CommandText::lowerInPlace(out.back());
        }
        pos = tab + 1;
    }
    return out;
}

void Command::recapitalize() {
    fill(false);
}

void Command::reToLower() {
    fill(true);
}

const std::string& Command::commandName() const {
    return fieldCount_ == 0 ? kNop : fields_[0];
}

// The view points into the field's own buffer, so it must not be kept across setCommand,
// recapitalize or reToLower.
std::optional<std::string_view> Command::operator[](int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= fieldCount_) return std::nullopt;
    return std::string_view(fields_[static_cast<std::size_t>(i)]);
}

// A missing field gives kMissingInt and an unreadable one 0, so callers can tell them apart; the
// float and bool readers make no such difference.
int Command::intForArg(int i) const {
    const auto field = (*this)[i];
    if (!field) return kMissingInt;
    return MathExtensions::parseInt(*field, 0);
}

float Command::floatForArg(int i) const {
    const auto field = (*this)[i];
    if (!field) return 0.0f;
    return MathExtensions::parseFloat(*field, 0.0f);
}

bool Command::boolForArg(int i) const {
    const auto field = (*this)[i];
    if (!field) return false;
    return MathExtensions::parseBool(*field, false);
}

// The comparison is exact, so after setCommand the flag must be given in lower case. The first
// match decides, and the field after it is returned even if it looks like a flag.
std::optional<std::string_view> Command::argForFlag(std::string_view flag) const {
    for (std::size_t i = 0; i < fieldCount_; ++i) {
        if (fields_[i] == flag) {
            if (i + 1 < fieldCount_) return std::string_view(fields_[i + 1]);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int Command::indexForArg(std::string_view arg, const std::vector<std::string>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == arg) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> Command::slicedArgList(int start) const {
    std::vector<std::string> out;
    // A negative start counts as 0, and a start past the end gives an empty list.
    for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < fieldCount_; ++i) {
        out.emplace_back(CommandText::trim(fields_[i]));
    }
    return out;
}

std::string Command::joinedArgs(int start) const {
    return joinArgs(slicedArgList(start));
}

std::string Command::joinArgs(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.push_back('\t');
        out += list[i];
    }
    return out;
}

void Command::setError(std::string_view message) {
    success_ = false;
    error_.assign(message);
    error_ += " :: ";
    error_ += rawCommand_;
}

// A token without "${" comes back unchanged, spaces included; any other is trimmed after
// expansion.
std::string Command::lexToken(std::string_view token) {
    if (token.find("${") == std::string_view::npos) return std::string(token);

    // Every name between a "{" and the next "}"; empty names are dropped.
    std::vector<std::string_view> names;
    for (std::size_t open = token.find('{'); open != std::string_view::npos;
         open = token.find('{', open + 1)) {
        const std::size_t nextOpen = token.find('{', open + 1);
        const std::size_t close = token.find('}', open + 1);
        if (close == std::string_view::npos) break;
        // Another "{" comes before the "}", so only the inner name counts: "${a${b}}" yields "b"
        // and not "a${b".
        if (nextOpen != std::string_view::npos && nextOpen < close) continue;
        if (close > open + 1) names.push_back(token.substr(open + 1, close - open - 1));
    }

    std::string result(token);
    // The names are views into token, not result, so they stay valid while result is replaced.
    // Text inserted for one name can still be expanded by a later one: with a = "${b}" and b =
    // "x", "${a} ${b}" becomes "x x".
    for (const std::string_view name : names) {
        const std::string placeholder = "${" + std::string(name) + "}";
        std::string replacement;
        bool looked = false;
        std::string next;
        std::size_t from = 0;
        for (std::size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, from)) {
            if (!looked) {
                replacement = replacementFor(name);
                looked = true;
            }
            next.append(result, from, at - from);
            next += replacement;
            // The search goes on behind the placeholder in the old text, so a value that contains
            // its own placeholder cannot cause an endless loop.
            from = at + placeholder.size();
        }
        if (!looked) continue;
        next.append(result, from, std::string::npos);
        result = std::move(next);
    }
    return std::string(CommandText::trim(result));
}

// "br" is tested before the store, so an environment value of that name is not used here. An
// unknown name turns into visible text instead of an empty string.
std::string Command::replacementFor(std::string_view name) {
    if (name == "br") return "\n";
    if (auto value = EnvironmentController::stringForKey(name)) return std::move(*value);
    return "cannot find value for " + std::string(name);
}
