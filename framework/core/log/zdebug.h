/*
 * Gives the whole program one set of static log functions that take a value of almost any type.
 * The argument becomes a Message, which refers to the value and holds a function that knows its
 * type; a log call passes it to the slot for its kind. If that slot prints, the formatter asks the
 * Message to append its text, and the function chosen at construction picks the text form. Colour
 * calls share one slot and differ in their hex code. The logging state sits in the static slots,
 * which are process-wide.
 */
#pragma once

#include <fmt/format.h>

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {
class Object;
}

// Static logging facade of the whole system. Silent until SetLogLevel chooses a level;
// the level is applied once by swapping the output slots, so a silent call costs one call
// of a no-op function and never computes the message's text.
class ZDebug {
  public:
    // The values are choices for a switch, not thresholds that get compared, so a new level needs
    // its own case in SetLogLevel or it stays silent.
    enum class LogLevel { All = 0, WarningAndAbove = 1, ErrorOnly = 2, None = 3 };
    enum class LogFormat { Standard = 0, Timestamped = 1 };

    // A message of any type, kept by reference for the length of one log call; its text
    // form is produced only when a slot prints it. Not to be stored.
    class Message {
      public:
        Message(const char* text) : object_(text), write_(&writeCString) {}
        // A literal nullptr prints as "Null", like a null char pointer.
        Message(std::nullptr_t) : object_(nullptr), write_(&writeCString) {}
        Message(std::string_view text) : object_(nullptr), write_(&writeView), text_(text) {}
        // Needed beside the view constructor: passing a std::string to a log call may use one
        // user-defined conversion, and going through string_view would take two.
        Message(const std::string& text) : object_(nullptr), write_(&writeView), text_(text) {}
        // Takes what is neither text nor a pointer. The value's type survives only in the choice
        // of writeValue, which casts object_ back to it. Pointers other than to char find no
        // constructor and fail to compile.
        template <class T>
        requires(!std::is_convertible_v<const T&, std::string_view> &&
                 !std::is_pointer_v<std::decay_t<T>> && !std::is_same_v<std::decay_t<T>, Message>)
            Message(const T& value)
            : object_(&value), write_(&writeValue<T>) {}

        // Appends the message's text form to out.
        void appendTo(std::string& out) const { write_(*this, out); }
        std::string text() const;

      private:
        using Writer = void (*)(const Message&, std::string&);
        static void writeCString(const Message& m, std::string& out);
        static void writeView(const Message& m, std::string& out);
        static void writeBool(bool value, std::string& out);
        static void writeFloat(double value, bool single, std::string& out);
        template <class T>
        static void writeValue(const Message& m, std::string& out);

        // Address of the caller's value or C string, and null when text_ holds the text; only the
        // function in write_ knows how to read it.
        const void* object_;
        Writer write_;
        // Read by writeView alone. A view carries its length, so the text needs no terminating
        // zero.
        std::string_view text_;
    };

    using LogDelegate = void (*)(const Message& message, const engine::Object* context);
    using LogColorStringDelegate = void (*)(std::string_view color, const Message& message,
                                            const engine::Object* context);
    using FormatDelegate = void (*)(const Message& message, std::string& out);

    static void SetLogLevel(LogLevel level);
    static void SetLogFormat(LogFormat format);

    // Converting the argument to a Message stores only pointers or a view. A temporary argument
    // works too, because it lives until the call has returned.
    static void Log(const Message& message, const engine::Object* context = nullptr) {
        logDelegate(message, context);
    }
    static void LogWarning(const Message& message, const engine::Object* context = nullptr) {
        logWarningDelegate(message, context);
    }
    static void LogError(const Message& message, const engine::Object* context = nullptr) {
        logErrorDelegate(message, context);
    }

    // The colour calls are information lines: they print only at level All. Hex codes are given
    // without the leading #, which the printing function adds.
    static void LogRed(const Message& m, const engine::Object* c = nullptr) {
        color("ff4747", m, c);
    }
    static void LogOrange(const Message& m, const engine::Object* c = nullptr) {
        color("ff7247", m, c);
    }
    static void LogYellow(const Message& m, const engine::Object* c = nullptr) {
        color("ffff47", m, c);
    }
    static void LogGreen(const Message& m, const engine::Object* c = nullptr) {
        color("46eb5d", m, c);
    }
    static void LogLtBlue(const Message& m, const engine::Object* c = nullptr) {
        color("66feff", m, c);
    }
    static void LogBlue(const Message& m, const engine::Object* c = nullptr) {
        color("0099c1", m, c);
    }
    static void LogPurple(const Message& m, const engine::Object* c = nullptr) {
        color("b366ff", m, c);
    }
    static void LogPink(const Message& m, const engine::Object* c = nullptr) {
        color("ff80fb", m, c);
    }
    static void LogWhite(const Message& m, const engine::Object* c = nullptr) {
        color("ffffff", m, c);
    }
    static void LogBlack(const Message& m, const engine::Object* c = nullptr) {
        color("000000", m, c);
    }
    static void LogSeaFoam(const Message& m, const engine::Object* c = nullptr) {
        color("00ff80", m, c);
    }
    static void LogSalmon(const Message& m, const engine::Object* c = nullptr) {
        color("ff6666", m, c);
    }
    static void LogChatreuse(const Message& m, const engine::Object* c = nullptr) {
        color("afff00", m, c);
    }
    static void LogCarnation(const Message& m, const engine::Object* c = nullptr) {
        color("ff6fcf", m, c);
    }
    static void LogFern(const Message& m, const engine::Object* c = nullptr) {
        color("408000", m, c);
    }

    // The formatters the format slot chooses between; each appends the line text to out.
    static void StandardFormat(const Message& message, std::string& out);
    static void TimestampedFormat(const Message& message, std::string& out);

  private:
    static void color(std::string_view hex, const Message& m, const engine::Object* c) {
        logColorStringDelegate(hex, m, c);
    }

    static void EmptyDelegate(const Message&, const engine::Object*) {}
    static void EmptyLogColorStringDelegate(std::string_view, const Message&,
                                            const engine::Object*) {}
    static void EngineLog(const Message& message, const engine::Object* context);
    static void EngineLogWarning(const Message& message, const engine::Object* context);
    static void EngineLogError(const Message& message, const engine::Object* context);
    static void EngineLogColorString(std::string_view color, const Message& message,
                                     const engine::Object* context);

    // Output slots: no-ops until a level is set.
    static inline LogDelegate logDelegate = &EmptyDelegate;
    static inline LogDelegate logWarningDelegate = &EmptyDelegate;
    static inline LogDelegate logErrorDelegate = &EmptyDelegate;
    static inline LogColorStringDelegate logColorStringDelegate = &EmptyLogColorStringDelegate;
    // Read only by the printing functions, so a format chosen while logging is silent takes effect
    // once a level opens a slot.
    static inline FormatDelegate formatMessage = &StandardFormat;
};

// Text forms of non-text messages: booleans as "True"/"False", numbers in the invariant
// culture, anything with a toString() member or an fmt formatter through those.
template <class T>
void ZDebug::Message::writeValue(const Message& m, std::string& out) {
    const T& value = *static_cast<const T*>(m.object_);
    // bool comes before the integral branch, which would catch it too and write "true" in lower
    // case.
    if constexpr (std::is_same_v<T, bool>) {
        writeBool(value, out);
    } else if constexpr (std::is_same_v<T, char>) {
        out.push_back(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        writeFloat(static_cast<double>(value), std::is_same_v<T, float>, out);
    } else if constexpr (std::is_integral_v<T>) {
        fmt::format_to(std::back_inserter(out), "{}", value);
    } else if constexpr (std::is_enum_v<T>) {
        // An enum prints as its number, for example LogLevel::ErrorOnly as 2.
        fmt::format_to(std::back_inserter(out), "{}",
                       static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (requires {
                             { value.toString() } -> std::convertible_to<std::string_view>;
                         }) {
        // A toString() member wins over an fmt formatter when a type has both.
        out += value.toString();
    } else {
        // Depends on T, so it stops the build only for a type that is actually logged and has no
        // text form.
        static_assert(fmt::is_formattable<T>::value, "ZDebug message type has no text form");
        fmt::format_to(std::back_inserter(out), "{}", value);
    }
}
