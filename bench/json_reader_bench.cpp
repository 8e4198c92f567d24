// The system's JSON reader against nlohmann-json on the same documents: a feed of
// entries such as a cross-promotion or spreadsheet service answers, about 100 KB and
// about 1 MB.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "framework/core/util/generics_json_parser.h"

namespace {

// Generates a synthetic feed in two sizes and times decoding it with both readers, then encoding
// it with GenericsJSONParser. The range argument picks the document, which is built once and
// shared as constant text, so both readers get identical bytes. Each decoder checks that the
// document was accepted and reports the bytes processed, which makes their throughput comparable.
std::string feedDocument(size_t targetBytes) {
    std::string doc = "{\"version\":3,\"generated\":\"2024-05-01T12:00:00Z\",\"entries\":[";
    // The size is tested before an entry is added, so the text ends a little past the target and
    // always on a whole entry.
    for (int i = 0; doc.size() < targetBytes; ++i) {
        if (i > 0) doc += ",";
        const std::string n = std::to_string(i);
        // Doubled backslashes leave JSON escapes for the reader to decode, while \xC3\xA9 puts raw
        // UTF-8 bytes in the text. For i = 5 the price is 5.99, the rating 4.000000, downloads
        // 100185 and active true.
        doc += "{\"id\":" + n + ",\"key\":\"game_" + n + "\",\"title\":\"Game n\\u00ba " + n +
               " \\u2013 caf\xC3\xA9\",\"description\":\"A short-round arcade game. Tap to play, "
               "hold to aim \\\"just right\\\".\\nNew levels every week.\",\"url\":"
               "\"https:\\/\\/example.org\\/games\\/" +
               n + "\\/icon.png\",\"price\":" + std::to_string(i % 7) +
               ".99,\"rating\":" + std::to_string(3.5 + (i % 3) * 0.25) +
               ",\"downloads\":" + std::to_string(100000 + i * 37) +
               ",\"active\":" + (i % 4 ? "true" : "false") + ",\"tags\":[\"arcade\",\"puzzle\",\"" +
               n + "\"],\"size\":{\"w\":512,\"h\":512,\"ratio\":1.0e0},\"promo\":null}";
    }
    doc += "]}";
    return doc;
}

const std::string& document(int64_t kilobytes) {
    // Both texts are built on the first call, whichever size is asked for. The callers fetch the
    // document before their loops, so this is not timed.
    static const std::string small = feedDocument(100 * 1024);
    static const std::string large = feedDocument(1024 * 1024);
    return kilobytes <= 100 ? small : large;
}

void BM_GenericsJSONParser(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        bool success = false;
        JsonValue value = GenericsJSONParser::JsonDecode(doc, success);
        if (!success) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}

void BM_NlohmannJson(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        // The last argument turns exceptions off, so a parse error comes back as a discarded
        // value, tested below.
        nlohmann::json value = nlohmann::json::parse(doc, nullptr, false);
        if (value.is_discarded()) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}

void BM_GenericsJSONParserWrite(benchmark::State& state) {
    // Decoded once up front, so the loop times encoding alone.
    const JsonValue value = GenericsJSONParser::JsonDecode(document(state.range(0)));
    for (auto _ : state) {
        auto text = GenericsJSONParser::JsonEncode(value);
        benchmark::DoNotOptimize(text);
    }
}

}  // namespace

BENCHMARK(BM_GenericsJSONParser)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NlohmannJson)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericsJSONParserWrite)->Arg(100)->Unit(benchmark::kMicrosecond);
