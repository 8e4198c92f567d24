#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where the math types report bad input (a zero look direction, too many gradient keys,
// a curve key index out of range). The math layer sits below the console, so it writes to
// stderr until the console (or a test) installs a sink of its own.
class MathLog {
  public:
    using Sink = void (*)(std::string_view message);

    static void warning(std::string_view message);
    // A null sink restores the stderr default.
    static void setSink(Sink sink);
    static Sink sink();
};

// Records every math warning while alive (the innermost capture gets them); restores the
// previous sink on destruction. For tests; main thread only.
class MathLogCapture {
  public:
    MathLogCapture();
    ~MathLogCapture();
    MathLogCapture(const MathLogCapture&) = delete;
    MathLogCapture& operator=(const MathLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;

  private:
    std::vector<std::string> lines_;
    MathLog::Sink previous_;
    MathLogCapture* outer_;
};

}  // namespace engine
