#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class JsonValue;

// A named member of an object. A template only so that it is instantiated where
// JsonValue is complete (the object type and the value type refer to each other).
template <class Value>
struct BasicJsonMember {
    std::string name;
    Value value;

    bool operator==(const BasicJsonMember& other) const = default;
};
using JsonMember = BasicJsonMember<JsonValue>;

using JsonList = std::vector<JsonValue>;

// A map from text to value that keeps its members in the order they were first added;
// setting an existing name replaces the value in place.
class JsonObject {
  public:
    using const_iterator = std::vector<JsonMember>::const_iterator;

    JsonObject() = default;
    // Members in order; a later member of the same name replaces the earlier one's value
    // in its place.
    explicit JsonObject(std::vector<JsonMember> members);

    // Defined below JsonValue, which is incomplete here.
    std::size_t size() const;
    bool empty() const;
    const JsonValue* find(std::string_view name) const;
    JsonValue* find(std::string_view name);
    void set(std::string name, JsonValue value);
    const_iterator begin() const;
    const_iterator end() const;
    bool operator==(const JsonObject& other) const;

  private:
    std::vector<JsonMember> members_;
};

// A value read from or written as JSON: null, boolean, number (always a double), text,
// list or object.
class JsonValue {
  public:
    enum class Type { Null, Bool, Number, String, List, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : value_(value) {}
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) JsonValue(T number)
        : value_(static_cast<double>(number)) {}
    JsonValue(const char* text) : value_(std::string(text)) {}
    JsonValue(std::string_view text) : value_(std::string(text)) {}
    JsonValue(std::string text) : value_(std::move(text)) {}
    JsonValue(JsonList list) : value_(std::move(list)) {}
    JsonValue(JsonObject object) : value_(std::move(object)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isList() const { return type() == Type::List; }
    bool isObject() const { return type() == Type::Object; }

    // The value as the type asked for, or the fallback / none for another type.
    bool asBool(bool fallback = false) const;
    double asNumber(double fallback = 0.0) const;
    const std::string* asString() const { return std::get_if<std::string>(&value_); }
    const JsonList* asList() const { return std::get_if<JsonList>(&value_); }
    JsonList* asList() { return std::get_if<JsonList>(&value_); }
    const JsonObject* asObject() const { return std::get_if<JsonObject>(&value_); }
    JsonObject* asObject() { return std::get_if<JsonObject>(&value_); }

    bool operator==(const JsonValue& other) const { return value_ == other.value_; }

  private:
    std::variant<std::monostate, bool, double, std::string, JsonList, JsonObject> value_;
};

inline bool JsonValue::asBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&value_);
    return b ? *b : fallback;
}

inline double JsonValue::asNumber(double fallback) const {
    const double* d = std::get_if<double>(&value_);
    return d ? *d : fallback;
}

inline std::size_t JsonObject::size() const {
    return members_.size();
}
inline bool JsonObject::empty() const {
    return members_.empty();
}
inline JsonObject::const_iterator JsonObject::begin() const {
    return members_.begin();
}
inline JsonObject::const_iterator JsonObject::end() const {
    return members_.end();
}

inline const JsonValue* JsonObject::find(std::string_view name) const {
    for (const JsonMember& m : members_) {
        if (m.name == name) return &m.value;
    }
    return nullptr;
}

inline JsonValue* JsonObject::find(std::string_view name) {
    return const_cast<JsonValue*>(static_cast<const JsonObject*>(this)->find(name));
}

inline void JsonObject::set(std::string name, JsonValue value) {
    if (JsonValue* existing = find(name)) {
        *existing = std::move(value);
    } else {
        members_.push_back(JsonMember{std::move(name), std::move(value)});
    }
}

inline bool JsonObject::operator==(const JsonObject& other) const {
    return members_ == other.members_;
}
