#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/ascii.h"

// Text rules of the configuration language: invariant (ASCII) lower-casing, trimming of
// white space, and case-insensitive hashing for lookups that skip making a lower-cased copy.
class CommandText {
  public:
    // Lower-casing is the engine's (engine/core/ascii.h).
    static constexpr char lowerChar(char c) { return engine::ascii::toLower(c); }
    static void lowerInPlace(std::string& text) { engine::ascii::toLowerInPlace(text); }
    static std::string lower(std::string_view text) { return engine::ascii::toLower(text); }
    static bool hasUpper(std::string_view text) {
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z') return true;
        }
        return false;
    }

    static constexpr bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    static std::string_view trim(std::string_view text) {
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        return text;
    }

    // Hash of the lower-cased text, computed on the text as it stands. It reads at most
    // the first, a middle and the last eight bytes (every byte of texts up to 24 bytes),
    // so it costs the same for any length; equality is always checked in full.
    static std::size_t foldedHash(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t h;
        if (n < 8) {
            h = lowerWord(loadShort(p, n)) * 0x9E3779B97F4A7C15ull;
        } else {
            const std::uint64_t first = lowerWord(load8(p)) * 0x9E3779B97F4A7C15ull;
            const std::uint64_t middle = lowerWord(load8(p + (n - 8) / 2)) * 0xC2B2AE3D27D4EB4Full;
            const std::uint64_t last = lowerWord(load8(p + n - 8)) * 0x165667B19E3779F9ull;
            h = first ^ ((middle << 21) | (middle >> 43)) ^ ((last << 42) | (last >> 22));
        }
        h ^= n * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    // True when text, lower-cased, equals lower (a text already in lower case).
    static bool matchesLowered(std::string_view text, std::string_view lower) {
        const std::size_t n = text.size();
        if (n != lower.size()) return false;
        const char* p = text.data();
        const char* q = lower.data();
        if (n < 8) return lowerWord(loadShort(p, n)) == loadShort(q, n);
        std::uint64_t diff = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) diff |= lowerWord(load8(p + i)) ^ load8(q + i);
        if (i < n) diff |= lowerWord(load8(p + n - 8)) ^ load8(q + n - 8);
        return diff == 0;
    }
    // Equality ignoring ASCII letter case.
    static bool equalsIgnoreCase(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n < 8) return lowerWord(loadShort(p, n)) == lowerWord(loadShort(q, n));
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (lowerWord(load8(p + i)) != lowerWord(load8(q + i))) return false;
        }
        return i == n || lowerWord(load8(p + n - 8)) == lowerWord(load8(q + n - 8));
    }

  private:
    static std::uint64_t load8(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
    static std::uint64_t loadShort(const char* p, std::size_t n) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < n; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        return word;
    }
    static constexpr std::uint64_t lowerWord(std::uint64_t word) {
        return engine::ascii::lowerWord(word);
    }
};
