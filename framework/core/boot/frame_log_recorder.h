#pragma once

// Test support: records every console line with the frame it was written in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/time.h"

class FrameLogRecorder {
  public:
    struct Line {
        std::int64_t frame;
        engine::LogType type;
        std::string text;  // colour markup removed
    };

    FrameLogRecorder() : previous_(engine::Console::sink()) {
        engine::Console::setSink([this](engine::LogType type, std::string_view text) {
            lines_.push_back(
                {engine::Time::frameCount(), type, engine::Console::stripMarkup(text)});
        });
    }
    ~FrameLogRecorder() { engine::Console::setSink(previous_); }
    FrameLogRecorder(const FrameLogRecorder&) = delete;
    FrameLogRecorder& operator=(const FrameLogRecorder&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    // Index of the first line at or after `from` that contains the fragment; -1 if none.
    int indexOf(std::string_view fragment, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines_.size()); ++i) {
            if (lines_[i].text.find(fragment) != std::string::npos) return i;
        }
        return -1;
    }
    // Frame of the first line containing the fragment; -1 if none.
    std::int64_t frameOf(std::string_view fragment) const {
        const int i = indexOf(fragment);
        return i < 0 ? -1 : lines_[i].frame;
    }
    int count(std::string_view fragment) const {
        int n = 0;
        for (const Line& line : lines_) n += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
    int count(engine::LogType type) const {
        int n = 0;
        for (const Line& line : lines_) n += line.type == type ? 1 : 0;
        return n;
    }
    // Frames of every line containing the fragment, in order.
    std::vector<std::int64_t> framesOf(std::string_view fragment) const {
        std::vector<std::int64_t> frames;
        for (const Line& line : lines_) {
            if (line.text.find(fragment) != std::string::npos) frames.push_back(line.frame);
        }
        return frames;
    }

  private:
    std::vector<Line> lines_;
    engine::Console::Sink previous_;
};
