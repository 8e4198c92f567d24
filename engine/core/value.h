#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Component;

// A boxed value: the "any object" of message payloads, notification payloads and
// contexts. Holds none, a bool, an integer (64-bit), a float (double), a text, a game
// object or component reference, a map from text to value, a list of values, or any
// other copyable type with a type test.
//
// is<T>() is an exact test (an integer is not a double); as<T>() returns the held value
// or T{} when another kind is held, widening integers to floating point only.
// Components are held as Ref<Component>: is<Foo*>() and as<Foo*>() test the live
// target's dynamic type.
class Value {
  public:
    enum class Kind { None, Bool, Int, Double, String, GameObject, Component, Map, List, Other };
    using Map = std::map<std::string, Value, std::less<>>;
    using List = std::vector<Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Value(I i)
        : kind_(Kind::Int), int_(static_cast<std::int64_t>(i)) {}
    Value(double d) : kind_(Kind::Double), double_(d) {}
    Value(float f) : kind_(Kind::Double), double_(f) {}
    Value(const char* s) : kind_(Kind::String), string_(s ? s : "") {}
    Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::String), string_(s) {}
    Value(GameObject* object);
    Value(Ref<GameObject> object);
    Value(Component* component);
    template <class C>
    requires(std::is_base_of_v<Component, C> && !std::is_same_v<C, Component>) Value(C* component)
        : Value(static_cast<Component*>(component)) {}
    template <class C>
    requires std::is_base_of_v<Component, C> Value(const Ref<C>& component)
        : Value(static_cast<Component*>(component.get())) {}
    Value(Map map);
    Value(List list);

    // Boxes any other copyable type (a struct payload, a pointer to a plain object).
    template <class T>
    static Value of(T value) {
        Value v;
        v.kind_ = Kind::Other;
        v.other_ = std::make_shared<const Holder<T>>(std::move(value));
        return v;
    }

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }

    template <class T>
    bool is() const;
    template <class T>
    T as() const;
    // Pointer to the held value of type T for strings, maps, lists and other types;
    // nullptr when another kind is held.
    template <class T>
    const T* tryGet() const;

    // Map and list helpers: a missing key or index reads as none.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    std::size_t size() const;

    friend bool operator==(const Value& a, const Value& b);

    // The name of the held kind ("none", "bool", ... or the C++ type of Other), for logs.
    std::string kindName() const;

  private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual const std::type_info& type() const = 0;
        virtual bool equals(const HolderBase& other) const = 0;
        virtual const void* get() const = 0;
        virtual std::shared_ptr<const HolderBase> clone() const = 0;
    };
    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(T v) : value(std::move(v)) {}
        const std::type_info& type() const override { return typeid(T); }
        bool equals(const HolderBase& other) const override {
            if constexpr (requires(const T& a, const T& b) { bool(a == b); }) {
                return other.type() == typeid(T) &&
                       static_cast<const Holder<T>&>(other).value == value;
            } else {
                return this == &other;
            }
        }
        const void* get() const override { return &value; }
        std::shared_ptr<const HolderBase> clone() const override {
            return std::make_shared<const Holder<T>>(value);
        }
        T value;
    };

    Component* componentTarget() const;
    GameObject* gameObjectTarget() const;
    void copyFrom(const Value& other);

    Kind kind_ = Kind::None;
    std::int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
    Ref<GameObject> object_;
    Ref<Component> component_;
    std::unique_ptr<Map> map_;
    std::unique_ptr<List> list_;
    // Other values are immutable once boxed, so copies share them; a copy made while
    // instantiate copies a tree clones them so that Refs inside are re-pointed.
    std::shared_ptr<const HolderBase> other_;
};

namespace detail {
template <class T>
inline constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <class T>
inline constexpr bool isComponentPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<T>>>;
}  // namespace detail

template <class T>
bool Value::is() const {
    if constexpr (std::is_same_v<T, bool>) {
        return kind_ == Kind::Bool;
    } else if constexpr (detail::isInteger<T>) {
        return kind_ == Kind::Int;
    } else if constexpr (std::is_floating_point_v<T>) {
        return kind_ == Kind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return kind_ == Kind::String;
    } else if constexpr (std::is_same_v<T, GameObject*> || std::is_same_v<T, Ref<GameObject>>) {
        return kind_ == Kind::GameObject;
    } else if constexpr (detail::isComponentPointer<T>) {
        return kind_ == Kind::Component && dynamic_cast<T>(componentTarget()) != nullptr;
    } else if constexpr (std::is_same_v<T, Map>) {
        return kind_ == Kind::Map;
    } else if constexpr (std::is_same_v<T, List>) {
        return kind_ == Kind::List;
    } else {
        return kind_ == Kind::Other && other_->type() == typeid(T);
    }
}

template <class T>
T Value::as() const {
    if constexpr (std::is_same_v<T, bool>) {
        return kind_ == Kind::Bool && int_ != 0;
    } else if constexpr (detail::isInteger<T>) {
        return kind_ == Kind::Int ? static_cast<T>(int_) : T{};
    } else if constexpr (std::is_floating_point_v<T>) {
        if (kind_ == Kind::Double) return static_cast<T>(double_);
        if (kind_ == Kind::Int) return static_cast<T>(int_);
        return T{};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return kind_ == Kind::String ? string_ : std::string();
    } else if constexpr (std::is_same_v<T, GameObject*>) {
        return gameObjectTarget();
    } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
        return Ref<GameObject>(gameObjectTarget());
    } else if constexpr (detail::isComponentPointer<T>) {
        return dynamic_cast<T>(componentTarget());
    } else {
        const T* p = tryGet<T>();
        return p ? *p : T{};
    }
}

template <class T>
const T* Value::tryGet() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return kind_ == Kind::String ? &string_ : nullptr;
    } else if constexpr (std::is_same_v<T, Map>) {
        return kind_ == Kind::Map ? map_.get() : nullptr;
    } else if constexpr (std::is_same_v<T, List>) {
        return kind_ == Kind::List ? list_.get() : nullptr;
    } else {
        if (kind_ != Kind::Other || other_->type() != typeid(T)) return nullptr;
        return static_cast<const T*>(other_->get());
    }
}

}  // namespace engine
