#pragma once

#include <string>
#include <utility>

// Inspector hint that hides or shows a field by the value of another field. Kept for the
// scene data that carries it; it has no effect on the running system.
struct ConditionalHideAttribute {
    std::string ConditionalSourceField;
    std::string ConditionalSourceField2;  // always empty
    bool HideInInspector = false;
    bool Inverse = false;

    explicit ConditionalHideAttribute(std::string sourceField)
        : ConditionalSourceField(std::move(sourceField)) {}
    ConditionalHideAttribute(std::string sourceField, bool hide)
        : ConditionalSourceField(std::move(sourceField)), HideInInspector(hide) {}
    ConditionalHideAttribute(std::string sourceField, bool hide, bool inverse)
        : ConditionalSourceField(std::move(sourceField)), HideInInspector(hide), Inverse(inverse) {}
    explicit ConditionalHideAttribute(bool hide) : HideInInspector(hide) {}
};
