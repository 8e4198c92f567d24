#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One line of the configuration language: TAB-separated fields, the first naming the
// command. Empty fields are dropped; spaces stay inside fields. The fields are lower-cased
// unless the handler asks for the line in its own letter case (recapitalize).
class Command {
  public:
    // Answer of intForArg for a field that is not there.
    static constexpr int kMissingInt = -99999;

    Command() = default;
    explicit Command(std::string_view raw) { setCommand(raw); }

    // Stores the line, clears the error and fills the fields lower-cased.
    void setCommand(std::string_view raw);

    // The non-empty TAB fields of text, lower-cased first when asked.
    static std::vector<std::string> lexLineTSV(std::string_view text, bool lowercaseEverything);

    // Refill the fields from the raw line, in its own letter case or lower-cased.
    void recapitalize();
    void reToLower();

    const std::string& rawCommand() const { return rawCommand_; }
    std::span<const std::string> argList() const { return {fields_.data(), fieldCount_}; }
    bool success() const { return success_; }
    const std::string& error() const { return error_; }

    // Field 0, or "NOP" for a line without fields.
    const std::string& commandName() const;
    int argCount() const { return static_cast<int>(fieldCount_); }
    // Field i; none when i is outside the fields.
    std::optional<std::string_view> operator[](int i) const;

    // Typed readers (lenient, invariant culture). A missing field gives -99999 for the
    // integer reader, 0 for the float reader and false for the boolean reader; text that
    // does not read gives 0 (false).
    int intForArg(int i) const;
    float floatForArg(int i) const;
    bool boolForArg(int i) const;

    // The field after the first field equal to flag (exact comparison); none when flag is
    // absent or last.
    std::optional<std::string_view> argForFlag(std::string_view flag) const;
    static int indexForArg(std::string_view arg, const std::vector<std::string>& list);

    // Fields from start on, each trimmed of surrounding white space.
    std::vector<std::string> slicedArgList(int start) const;
    // Those fields joined with TAB (a line that can be queued again); empty past the end.
    std::string subCommand(int start) const { return joinedArgs(start); }
    std::string joinedArgs(int start) const;
    static std::string joinArgs(const std::vector<std::string>& list);

    // Marks the command failed; error = message + " :: " + the raw line.
    void setError(std::string_view message);
    const std::string& toString() const { return rawCommand_; }

    // Placeholder expansion: every "${name}" becomes replacementFor(name) and the result is
    // trimmed; a token without "${" is returned unchanged.
    static std::string lexToken(std::string_view token);
    // "br" gives a line feed; otherwise the configuration value of name, or
    // "cannot find value for " + name.
    static std::string replacementFor(std::string_view name);

  private:
    void fill(bool lowercase);

    std::string rawCommand_;
    // The first fieldCount_ entries are the fields; spare entries keep their storage so
    // that refilling the one shared command allocates nothing for short lines.
    std::vector<std::string> fields_;
    std::size_t fieldCount_ = 0;
    bool success_ = false;
    std::string error_;
};
