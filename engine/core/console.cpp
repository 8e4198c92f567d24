/*
 * Passes each log message as given to the installed sink, then filters it by level and writes it
 * to stderr with its markup turned into ANSI escapes or removed. Settings and the count of running
 * sink calls share one state behind a mutex; log() copies what it needs under the lock and
 * releases it before calling the sink. Both markup conversions are the same walk, render(), which
 * relies on readTag() to tell tags from plain text. ConsoleCapture is a sink chained in front of
 * the one it replaced, and depends on setSink() waiting for calls on other threads.
 */
#include "engine/core/console.h"

#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/object.h"

namespace engine {

namespace {

struct ConsoleState {
    std::mutex mutex;
    std::shared_ptr<const Console::Sink> sink;
    // Calls of a sink under way, on any thread; setSink waits for the others to end, so a
    // replaced sink (and what it points to) is never called after setSink returns.
    std::condition_variable sinkIdle;
    int sinkCalls = 0;
    LogLevel level = LogLevel::All;
    Console::ColorMode colorMode = Console::ColorMode::Auto;
};

// Built on first use, so logging also works during the static initialisation of other source
// files.
ConsoleState& state() {
    static ConsoleState s;
    return s;
}

// Sink calls under way on this thread (a sink may log itself, or a logging thread may
// replace the sink from inside one).
thread_local int tSinkCalls = 0;

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// The rich-text colour names log lines use.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00},
}};

using ascii::equalsIgnoreCase;

// Returns 0 to 15, or -1 for a character that is not a hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = ascii::toLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Colour value of a <color=...> argument: #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a name.
std::optional<std::uint32_t> parseColor(std::string_view v) {
    // Strips one pair of matching quotes. The size check keeps a lone quote character from
    // counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        // Checking all digits first means the conversions below never mix in a -1.
        for (char c : v)
            if (hexDigit(c) < 0) return std::nullopt;
        if (v.size() == 3 || v.size() == 4) {
            std::uint32_t rgb = 0;
            // Multiplying by 17 doubles a digit: #f80 gives 255, 136 and 0, the same as #ff8800. A
            // fourth digit, the alpha, is accepted but ignored.
            for (std::size_t i = 0; i < 3; ++i)
                rgb = (rgb << 8) | static_cast<std::uint32_t>(hexDigit(v[i]) * 17);
            return rgb;
        }
        if (v.size() == 6 || v.size() == 8) {
            std::uint32_t rgb = 0;
            // Stops after six digits, so the alpha pair of #RRGGBBAA is dropped.
            for (std::size_t i = 0; i < 6; ++i)
                rgb = (rgb << 4) | static_cast<std::uint32_t>(hexDigit(v[i]));
            return rgb;
        }
        return std::nullopt;
    }
    for (const auto& c : kNamedColors)
        if (equalsIgnoreCase(v, c.name)) return c.rgb;
    return std::nullopt;
}

enum class TagKind { ColorOpen, ColorClose, BoldOpen, BoldClose, ItalicOpen, ItalicClose, Other };

struct Tag {
    TagKind kind = TagKind::Other;
    std::uint32_t rgb = 0;
    std::size_t length = 0;  // characters the tag spans, '<' to '>'
};

// Recognises a markup tag starting at text[pos] == '<'. Unknown or malformed tags are
// not markup and stay in the text as they are.
std::optional<Tag> readTag(std::string_view text, std::size_t pos) {
    // Takes the nearest '>', even if another '<' comes before it. In "a < b <i>" the first '<'
    // yields the body " b <i", which is no tag; render() then moves on by one character and still
    // finds <i>.
    const std::size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view body = text.substr(pos + 1, close - pos - 1);
    Tag tag;
    // Counts both brackets, so <b> has length 3 and the caller can skip the tag by adding it.
    tag.length = close - pos + 1;
    if (equalsIgnoreCase(body, "b"))
        tag.kind = TagKind::BoldOpen;
    else if (equalsIgnoreCase(body, "/b"))
        tag.kind = TagKind::BoldClose;
    else if (equalsIgnoreCase(body, "i"))
        tag.kind = TagKind::ItalicOpen;
    else if (equalsIgnoreCase(body, "/i"))
        tag.kind = TagKind::ItalicClose;
    else if (equalsIgnoreCase(body, "/color"))
        tag.kind = TagKind::ColorClose;
    else if (body.size() > 6 && equalsIgnoreCase(body.substr(0, 6), "color=")) {
        auto rgb = parseColor(body.substr(6));
        // An unknown colour makes the whole tag plain text, so it stays visible in both
        // conversions.
        if (!rgb) return std::nullopt;
        tag.kind = TagKind::ColorOpen;
        tag.rgb = *rgb;
    } else {
        return std::nullopt;
    }
    return tag;
}

// Builds a 24-bit foreground escape: 0xFFA500 becomes 38;2;255;165;0. The longest result is 19
// characters plus the terminator, well within the buffer.
std::string ansiColor(std::uint32_t rgb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[38;2;%u;%u;%um", (rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu,
                  rgb & 0xFFu);
    return buf;
}

// Walks the markup; `ansi` selects conversion (true) or stripping (false).
std::string render(std::string_view text, bool ansi) {
    std::string out;
    out.reserve(text.size() + 16);
    // A stack of open colours, because ANSI has no escape that returns to the previous colour. In
    // <color=red>a<color=blue>b</color>c</color> the first close must send red again for the c.
    std::vector<std::uint32_t> colors;
    int bold = 0;
    int italic = 0;
    bool touched = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (auto tag = readTag(text, i)) {
                i += tag->length;
                // When stripping, a recognised tag is skipped without output and the state below
                // stays unused.
                if (!ansi) continue;
                touched = true;
                switch (tag->kind) {
                    case TagKind::ColorOpen:
                        colors.push_back(tag->rgb);
                        out += ansiColor(tag->rgb);
                        break;
                    case TagKind::ColorClose:
                        if (!colors.empty()) colors.pop_back();
                        // With no outer colour left, 39 restores the terminal's default foreground
                        // and leaves bold and italic as they are.
                        out += colors.empty() ? std::string("\x1b[39m") : ansiColor(colors.back());
                        break;
                    case TagKind::BoldOpen:
                        ++bold;
                        out += "\x1b[1m";
                        break;
                    case TagKind::BoldClose:
                        // Bold is a single state on the terminal, so only the outermost close ends
                        // it: in <b><b>x</b>y</b> the y stays bold. A close with nothing open is
                        // swallowed.
                        if (bold > 0 && --bold == 0) out += "\x1b[22m";
                        break;
                    case TagKind::ItalicOpen:
                        ++italic;
                        out += "\x1b[3m";
                        break;
                    case TagKind::ItalicClose:
                        if (italic > 0 && --italic == 0) out += "\x1b[23m";
                        break;
                    // readTag() never returns this kind; the case only completes the switch.
                    case TagKind::Other:
                        break;
                }
                continue;
            }
        }
        out += text[i++];
    }
    // Ends styles left open by unclosed tags, so they do not run into the text that follows.
    if (ansi && touched) out += "\x1b[0m";
    return out;
}

// NO_COLOR counts as soon as it is set, even to an empty value. The terminal test looks at stderr
// because that is where log lines go.
bool terminalWantsColor() {
    if (std::getenv("NO_COLOR") != nullptr) return false;
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(STDERR_FILENO) == 1;
}

bool useColor(Console::ColorMode mode) {
    switch (mode) {
        case Console::ColorMode::Always:
            return true;
        case Console::ColorMode::Never:
            return false;
        case Console::ColorMode::Auto:
            break;
    }
    // Decided once, on the first use of Auto; later changes to the environment or to stderr have
    // no effect on it.
    static const bool decided = terminalWantsColor();
    return decided;
}

}  // namespace

// Name shown after a line that has a context object.
std::string contextNameOf(const Object* context) {
    // The context must not be null; log() checks before calling.
    return context->name();
}

void Console::info(std::string_view message, const Object* context) {
    log(LogType::Info, message, context);
}
void Console::warning(std::string_view message, const Object* context) {
    log(LogType::Warning, message, context);
}
void Console::error(std::string_view message, const Object* context) {
    log(LogType::Error, message, context);
}

void Console::log(LogType type, std::string_view message, const Object* context) {
    auto& s = state();
    // A shared owner keeps the sink alive during the call, even if the sink replaces itself from
    // inside.
    std::shared_ptr<const Sink> sink;
    LogLevel level;
    ColorMode mode;
    {
        std::lock_guard lock(s.mutex);
        sink = s.sink;
        level = s.level;
        mode = s.colorMode;
        // Counted under the same lock as the copy, so setSink() either sees this call and waits
        // for it, or this call already gets the new sink.
        if (sink) ++s.sinkCalls;
    }
    // The sink runs outside the lock so that it may log itself.
    if (sink) {
        // Undoes both counts when the block ends, also if the sink throws; a count left too high
        // would make a later setSink() wait forever.
        struct Done {
            ConsoleState& s;
            ~Done() {
                --tSinkCalls;
                std::lock_guard lock(s.mutex);
                --s.sinkCalls;
                s.sinkIdle.notify_all();
            }
        } done{s};
        ++tSinkCalls;
        if (*sink) (*sink)(type, message);
    }
    // The two enums share their numbers, so Info (0) is dropped at level Warning (1). None (3)
    // lies above Error (2) and drops everything. The sink has already had the message by now.
    if (static_cast<int>(type) < static_cast<int>(level)) return;

    const bool color = useColor(mode);
    std::string line;
    if (type == LogType::Warning)
        line = color ? "\x1b[33mWarning:\x1b[39m " : "Warning: ";
    else if (type == LogType::Error)
        line = color ? "\x1b[1;31mError:\x1b[0m " : "Error: ";
    // Only the message goes through the markup walk; a context name that contains tags is printed
    // as it is.
    line += render(message, color);
    if (context != nullptr) {
        const std::string name = contextNameOf(context);
        line += color ? "\x1b[2m (" + name + ")\x1b[22m" : " (" + name + ")";
    }
    line += '\n';
    // The line is built without the lock and written whole under it, so lines from different
    // threads do not mix.
    std::lock_guard lock(s.mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// May be called from inside a sink. The wait compares all running calls with this thread's own: a
// sink replacing itself has 1 and 1 and goes on at once, while another thread, with 0 of its own,
// waits until the count falls to 0.
void Console::setSink(Sink sink) {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    // An empty function is stored as null, so log() skips the sink step altogether.
    s.sink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    // Wait for calls of the sink replaced on other threads; this thread's own stay.
    s.sinkIdle.wait(lock, [&] { return s.sinkCalls <= tSinkCalls; });
}

// Returns a copy, or an empty function if no sink is set; passing it back to setSink() restores
// either state.
Console::Sink Console::sink() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.sink ? *s.sink : Sink();
}

void Console::setLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

LogLevel Console::level() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.level;
}

// Ignores case, and leaves out untouched when the text is not recognised.
bool Console::parseLevel(std::string_view text, LogLevel& out) {
    if (equalsIgnoreCase(text, "all"))
        out = LogLevel::All;
    else if (equalsIgnoreCase(text, "warning"))
        out = LogLevel::Warning;
    else if (equalsIgnoreCase(text, "error"))
        out = LogLevel::Error;
    else if (equalsIgnoreCase(text, "none"))
        out = LogLevel::None;
    else
        return false;
    return true;
}

void Console::setColorMode(ColorMode mode) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.colorMode = mode;
}

std::string Console::stripMarkup(std::string_view text) {
    return render(text, false);
}
std::string Console::toAnsi(std::string_view text) {
    return render(text, true);
}

// The previous sink is saved before the new one goes in. The lambda holds this, so the capture
// must stay at its address while installed.
ConsoleCapture::ConsoleCapture() : previous_(Console::sink()) {
    Console::setSink([this](LogType type, std::string_view text) {
        {
            std::lock_guard lock(mutex_);
            // The view need not outlive the call, so the text is copied.
            lines_.push_back({type, std::string(text)});
        }
        // Called after mutex_ is released, so the earlier sink may itself query this capture
        // without a deadlock.
        if (previous_) previous_(type, text);
    });
}

// Once setSink() returns, no other thread is still in the lambda, so the members can be destroyed.
// Nested captures must end in reverse order, since each puts back the sink it found.
ConsoleCapture::~ConsoleCapture() {
    Console::setSink(previous_);
}

std::vector<ConsoleCapture::Line> ConsoleCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ConsoleCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// Searches the text as logged, case-sensitively and with markup still in place, so a fragment that
// spans a tag must include it.
bool ConsoleCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool ConsoleCapture::contains(LogType type, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.type == type && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
std::size_t ConsoleCapture::count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::size_t ConsoleCapture::count(LogType type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_)
        if (l.type == type) ++n;
    return n;
}

}  // namespace engine
