/*
 * Implements a tagged value in which kind_ decides which field counts. Maps and lists are owned
 * and copied in full, while boxes of other types are shared between copies unless an instantiate
 * is running. Objects and components are held through Ref, so reads go to the live target. Moving
 * from a value leaves it as none.
 */
#include "engine/core/value.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

Value::Value(GameObject* object) : kind_(Kind::GameObject), object_(object) {}
Value::Value(Ref<GameObject> object) : kind_(Kind::GameObject), object_(object) {}
Value::Value(Component* component) : kind_(Kind::Component), component_(component) {}
Value::Value(Map map) : kind_(Kind::Map), map_(std::make_unique<Map>(std::move(map))) {}
Value::Value(List list) : kind_(Kind::List), list_(std::make_unique<List>(std::move(list))) {}

Value::Value(const Value& other) {
    copyFrom(other);
}

Value::Value(Value&& other) noexcept
    : kind_(other.kind_),
      int_(other.int_),
      double_(other.double_),
      string_(std::move(other.string_)),
      object_(other.object_),
      component_(other.component_),
      map_(std::move(other.map_)),
      list_(std::move(other.list_)),
      other_(std::move(other.other_)) {
    // The moved map or list pointer is now null, so keeping the old kind would make size() or a
    // lookup dereference null.
    other.kind_ = Kind::None;
}

// Copies first and then moves. This drops leftovers of the old kind, which copyFrom does not
// reset, and keeps v = v["x"] working, since the element is copied before the map that owns it is
// released.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        kind_ = other.kind_;
        int_ = other.int_;
        double_ = other.double_;
        string_ = std::move(other.string_);
        object_ = other.object_;
        component_ = other.component_;
        map_ = std::move(other.map_);
        list_ = std::move(other.list_);
        other_ = std::move(other.other_);
        other.kind_ = Kind::None;
    }
    return *this;
}

Value::~Value() = default;

// Expects a fresh target: a map, list or box already there stays if the source has none. Nested
// values are copied through this same path, so boxes deep inside a tree are cloned too during an
// instantiate.
void Value::copyFrom(const Value& other) {
    kind_ = other.kind_;
    int_ = other.int_;
    double_ = other.double_;
    string_ = other.string_;
    object_ = other.object_;
    component_ = other.component_;
    if (other.map_) map_ = std::make_unique<Map>(*other.map_);
    if (other.list_) list_ = std::make_unique<List>(*other.list_);
    if (other.other_) {
        // A copy made by instantiate gets its own box, so Refs inside are re-pointed.
        other_ = detail::activeCloneContext != nullptr ? other.other_->clone() : other.other_;
    }
}

Component* Value::componentTarget() const {
    return kind_ == Kind::Component ? component_.get() : nullptr;
}

GameObject* Value::gameObjectTarget() const {
    return kind_ == Kind::GameObject ? object_.get() : nullptr;
}

// Returns a static none on a miss, so the reference stays valid and lookups can be chained:
// v["a"]["b"] reads none when "a" is missing.
const Value& Value::operator[](std::string_view key) const {
    static const Value none;
    if (kind_ != Kind::Map) return none;
    auto it = map_->find(key);
    return it == map_->end() ? none : it->second;
}

const Value& Value::operator[](std::size_t index) const {
    static const Value none;
    if (kind_ != Kind::List || index >= list_->size()) return none;
    return (*list_)[index];
}

// Counts entries of maps and lists only; a text such as "abc" gives 0.
std::size_t Value::size() const {
    if (kind_ == Kind::Map) return map_->size();
    if (kind_ == Kind::List) return list_->size();
    return 0;
}

bool operator==(const Value& a, const Value& b) {
    // No conversion between kinds: 1 and 1.0 differ, and so do true and 1 although both sit in
    // int_.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Value::Kind::None:
            return true;
        case Value::Kind::Bool:
        case Value::Kind::Int:
            return a.int_ == b.int_;
        case Value::Kind::Double:
            return a.double_ == b.double_;
        case Value::Kind::String:
            return a.string_ == b.string_;
        case Value::Kind::GameObject:
            return a.object_.get() == b.object_.get();
        case Value::Kind::Component:
            // Compares live targets, so two references whose components are both gone are equal.
            return a.component_.get() == b.component_.get();
        case Value::Kind::Map:
            return *a.map_ == *b.map_;
        case Value::Kind::List:
            return *a.list_ == *b.list_;
        case Value::Kind::Other:
            // The same box is equal even if its type has no ==. A clone of such a type is a new
            // box and so compares unequal.
            return a.other_ == b.other_ || a.other_->equals(*b.other_);
    }
    return false;
}

std::string Value::kindName() const {
    switch (kind_) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return "bool";
        case Kind::Int:
            return "int";
        case Kind::Double:
            return "double";
        case Kind::String:
            return "string";
        case Kind::GameObject:
            return "GameObject";
        case Kind::Component:
            return "Component";
        case Kind::Map:
            return "map";
        case Kind::List:
            return "list";
        case Kind::Other:
            // The text of a type_info name depends on the compiler, so use it for logs, not for
            // comparisons.
            return other_->type().name();
    }
    return "none";
}

}  // namespace engine
