// Fuzzes the text layout with any bytes as text: UTF-8 decoding, colour tags, shaping of
// mixed scripts and directions, and line breaking at a width taken from the first byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/console.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Console::setLevel(engine::LogLevel::None);
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const engine::Font* fonts[] = {engine::Font::get(engine::Font::kInterface),
                                          engine::Font::get(engine::Font::kJapanese),
                                          engine::Font::get(engine::Font::kArabic)};
    engine::TextSettings settings;
    settings.font = fonts[data[0] % 3];
    settings.size = 12.0f + static_cast<float>(data[0] % 7);
    settings.alignment = static_cast<engine::TextAnchor>(data[0] % 9);
    settings.richText = (data[0] & 0x80) != 0;
    engine::TextLayout layout;
    engine::layoutText(text, settings,
                       engine::Rect(0.0f, 0.0f, static_cast<float>(data[0]), 100.0f), layout);
    // Lines start in order, inside the text.
    std::size_t previous = 0;
    for (const engine::TextLine& line : layout.lines) {
        if (line.startByte < previous || line.startByte > text.size()) __builtin_trap();
        previous = line.startByte;
    }
    return 0;
}
