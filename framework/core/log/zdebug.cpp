/*
 * Turns log calls into console lines. Setting a level points each output slot at a printing
 * function or a no-op, and setting a format points one more slot at the line formatter. A printing
 * function formats the message into a string and passes it with its context object to the engine
 * console, so the message's text is produced here and not before. Level and format are separate
 * state and may be set in either order.
 */
#include "framework/core/log/zdebug.h"

#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/time.h"

namespace {

// Seconds since the current scene was loaded, for the timestamped format.
float sceneSeconds() {
    return engine::Time::timeSinceLevelLoad();
}

// One reusable builder for coloured lines (one per thread, so a stray log call from a
// worker thread cannot corrupt a line being built on the main thread).
std::string& colorBuilder() {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    return builder;
}

}  // namespace

void ZDebug::Message::writeCString(const Message& m, std::string& out) {
    // A null pointer is stored as it came and is only turned into "Null" here.
    const char* text = static_cast<const char*>(m.object_);
    out += text ? text : "Null";
}

void ZDebug::Message::writeView(const Message& m, std::string& out) {
    out += m.text_;
}

void ZDebug::Message::writeBool(bool value, std::string& out) {
    out += value ? "True" : "False";
}

void ZDebug::Message::writeFloat(double value, bool single, std::string& out) {
    // Narrowing back to float lets 0.3f print as 0.3 instead of showing the digits it gained as a
    // double.
    out += single ? engine::format::generalFloat(static_cast<float>(value))
                  : engine::format::general(value);
}

std::string ZDebug::Message::text() const {
    std::string out;
    appendTo(out);
    return out;
}

void ZDebug::SetLogLevel(LogLevel level) {
    // Every slot is silenced first and the cases then only open some, so going from All to
    // ErrorOnly leaves nothing else open.
    logDelegate = &EmptyDelegate;
    logWarningDelegate = &EmptyDelegate;
    logErrorDelegate = &EmptyDelegate;
    logColorStringDelegate = &EmptyLogColorStringDelegate;
    switch (level) {
        case LogLevel::All:
            logDelegate = &EngineLog;
            logColorStringDelegate = &EngineLogColorString;
            logWarningDelegate = &EngineLogWarning;
            logErrorDelegate = &EngineLogError;
            break;
        case LogLevel::WarningAndAbove:
            logWarningDelegate = &EngineLogWarning;
            logErrorDelegate = &EngineLogError;
            break;
        case LogLevel::ErrorOnly:
            logErrorDelegate = &EngineLogError;
            break;
        default:  // None, or any value outside the enumeration
            break;
    }
}

void ZDebug::SetLogFormat(LogFormat format) {
    // Any value other than Timestamped selects the standard format.
    formatMessage = format == LogFormat::Timestamped ? &TimestampedFormat : &StandardFormat;
}

void ZDebug::StandardFormat(const Message& message, std::string& out) {
    message.appendTo(out);
}

void ZDebug::TimestampedFormat(const Message& message, std::string& out) {
    out += '[';
    const float seconds = sceneSeconds();
    Message(seconds).appendTo(out);
    out += "] ";
    message.appendTo(out);
}

void ZDebug::EngineLog(const Message& message, const engine::Object* context) {
    std::string line;
    formatMessage(message, line);
    engine::Console::info(line, context);
}

void ZDebug::EngineLogWarning(const Message& message, const engine::Object* context) {
    std::string line;
    formatMessage(message, line);
    engine::Console::warning(line, context);
}

void ZDebug::EngineLogError(const Message& message, const engine::Object* context) {
    std::string line;
    formatMessage(message, line);
    engine::Console::error(line, context);
}

void ZDebug::EngineLogColorString(std::string_view color, const Message& message,
                                  const engine::Object* context) {
    std::string& builder = colorBuilder();
    // The builder still holds the thread's previous coloured line, so it has to be emptied before
    // use.
    builder.clear();
    builder += "<color=#";
    builder += color;
    builder += '>';
    // Formatting happens between the two tags, so a timestamp is coloured along with the message.
    formatMessage(message, builder);
    builder += "</color>";
    engine::Console::info(builder, context);
}
