/*
 * Eight colour methods each hand a fixed opening tag to wrap, which puts it before the text and
 * one shared closing tag after it; the text is copied unchanged, so markup inside it passes
 * through.
 */
#pragma once

#include <string>
#include <string_view>

// Wraps a text in the console's colour markup, for log calls.
class ConsoleText {
  public:
    static std::string grey(std::string_view text) { return wrap("<color=grey>", text); }
    static std::string pink(std::string_view text) { return wrap("<color=#FF66FF>", text); }
    static std::string magenta(std::string_view text) { return wrap("<color=magenta>", text); }
    static std::string white(std::string_view text) { return wrap("<color=white>", text); }
    static std::string blue(std::string_view text) { return wrap("<color=#66CCFF>", text); }
    static std::string green(std::string_view text) { return wrap("<color=green>", text); }
    static std::string yellow(std::string_view text) { return wrap("<color=yellow>", text); }
    static std::string red(std::string_view text) { return wrap("<color=red>", text); }

  private:
    static std::string wrap(std::string_view open, std::string_view text) {
        std::string out;
        // The 8 is the length of the closing tag: a 5-character text in red reserves 11 + 5 + 8 =
        // 24.
        out.reserve(open.size() + text.size() + 8);
        out += open;
        out += text;
        out += "</color>";
        return out;
    }
};
