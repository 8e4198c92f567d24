/*
 * Routes warnings through one process-wide function pointer, and lets nested captures divert them
 * into memory. Captures form a chain through the active pointer, so they must be destroyed in
 * reverse order of creation.
 */
#include "engine/math/math_log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

void writeToStderr(std::string_view message) {
    // The explicit length matters because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

std::atomic<MathLog::Sink> currentSink{&writeToStderr};

MathLogCapture* activeCapture = nullptr;

}  // namespace

void MathLog::warning(std::string_view message) {
    currentSink.load()(message);
}

void MathLog::setSink(Sink sink) {
    currentSink.store(sink != nullptr ? sink : &writeToStderr);
}

MathLog::Sink MathLog::sink() {
    return currentSink.load();
}

MathLogCapture::MathLogCapture() : previous_(MathLog::sink()), outer_(activeCapture) {
    activeCapture = this;
    // A sink is a plain function pointer, so the lambda cannot capture this and finds its object
    // through activeCapture.
    MathLog::setSink([](std::string_view message) {
        if (activeCapture != nullptr) activeCapture->lines_.emplace_back(message);
    });
}

MathLogCapture::~MathLogCapture() {
    activeCapture = outer_;
    MathLog::setSink(previous_);
}

bool MathLogCapture::contains(std::string_view fragment) const {
    for (const std::string& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
