#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/log/zdebug.h"

// Lists through the platform's record serializer (nlohmann-json): T needs its to_json /
// from_json functions (or is a type the serializer knows).
class JsonHelper {
  public:
    // The serializer's reading shape of a list: an object with the member "array".
    template <class T>
    struct Wrapper {
        std::vector<T> array;
    };

    // "[" + each item's compact JSON, separated by "," + "]". Main thread only: one text
    // builder is reused.
    template <class T>
    static std::string ListToJson(const std::vector<T>& list) {
        std::string& out = builder();
        out.clear();
        out.push_back('[');
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out.push_back(',');
            out += nlohmann::json(list[i]).dump();
        }
        out.push_back(']');
        return out;
    }

    // The items of a JSON array, read as the member "array" of a wrapping object; an
    // empty list (and an error line) when the text does not read as a list of T.
    template <class T>
    static std::vector<T> FromJsonArray(std::string_view json) {
        const std::string wrapped = "{\"array\":" + std::string(json) + "}";
        const nlohmann::json document = nlohmann::json::parse(wrapped, nullptr, false);
        if (document.is_discarded()) {
            ZDebug::LogError("[JsonHelper] FromJsonArray: the text is not JSON");
            return {};
        }
        try {
            Wrapper<T> wrapper;
            document.at("array").get_to(wrapper.array);
            return wrapper.array;
        } catch (const std::exception& e) {
            ZDebug::LogError(std::string("[JsonHelper] FromJsonArray: ") + e.what());
            return {};
        }
    }

  private:
    static std::string& builder() {
        static std::string sb = [] {
            std::string s;
            s.reserve(256);
            return s;
        }();
        return sb;
    }
};
