// Text layout after a language change: every text element gets a new text and font and
// lays out again, as the localisation refresh does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "testing/engine_harness.h"

namespace {

struct Language {
    const engine::Font* font;
    std::vector<std::string> texts;
};

// Interface-sized texts: labels, buttons and a few wrapped sentences.
Language english() {
    Language l{engine::Font::get(engine::Font::kInterface), {}};
    const char* base[] = {"Play",
                          "Options",
                          "Level complete!",
                          "Tap anywhere to continue",
                          "Coins collected this round:",
                          "Watch a short video to double your coins?",
                          "You have reached a new high score. Share it with your friends!"};
    for (int i = 0; i < 1000; ++i)
        l.texts.push_back(std::string(base[i % 7]) + " " + std::to_string(i));
    return l;
}

Language japanese() {
    Language l{engine::Font::get(engine::Font::kJapanese), {}};
    const char* base[] = {"プレイ",
                          "オプション",
                          "レベルクリア！",
                          "タップして続ける",
                          "このラウンドで集めたコイン：",
                          "短い動画を見てコインを二倍にしますか？",
                          "新しいハイスコアに到達しました。友達に共有しましょう！"};
    for (int i = 0; i < 1000; ++i) l.texts.push_back(std::string(base[i % 7]) + std::to_string(i));
    return l;
}

Language arabic() {
    Language l{engine::Font::get(engine::Font::kArabic), {}};
    const char* base[] = {"العب",
                          "الخيارات",
                          "اكتمل المستوى!",
                          "انقر في أي مكان للمتابعة",
                          "العملات التي جمعتها في هذه الجولة:",
                          "شاهد فيديو قصيرا لمضاعفة عملاتك؟",
                          "لقد وصلت إلى أعلى نتيجة جديدة. شاركها مع أصدقائك!"};
    for (int i = 0; i < 1000; ++i)
        l.texts.push_back(std::string(base[i % 7]) + " " + std::to_string(i));
    return l;
}

// 1,000 text elements of 300 × 80 canvas units at size 24, wrapping; each iteration
// switches them all from English to the language under test and reads their lines.
void relayout(benchmark::State& state, const Language& other, bool coldShaping = false) {
    EngineHarness h;
    const Language en = english();
    std::vector<engine::Text*> texts;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* o = h.createObject("label");
        o->addComponent<engine::RectTransform>()->setSizeDelta(engine::Vector2(300.0f, 80.0f));
        engine::Text* t = o->addComponent<engine::Text>();
        t->setFontSize(24);
        texts.push_back(t);
    }
    const Language* languages[2] = {&en, &other};
    int lines = 0;
    for (int warm = 0; warm < 2; ++warm) {
        for (int i = 0; i < 1000; ++i) {
            texts[i]->setFont(languages[warm]->font);
            texts[i]->setText(languages[warm]->texts[i]);
            lines += texts[i]->lineCount();
        }
    }
    auto switchTo = [&](const Language& l) {
        for (int i = 0; i < 1000; ++i) {
            texts[i]->setFont(l.font);
            texts[i]->setText(l.texts[i]);
            lines += texts[i]->lineCount();
        }
    };
    for (auto _ : state) {
        // Back to English untimed; the change to the other language is what is measured.
        state.PauseTiming();
        switchTo(en);
        if (coldShaping) engine::clearShapedWords();
        state.ResumeTiming();
        switchTo(other);
    }
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_RelayoutThousandTextsJapanese(benchmark::State& state) {
    relayout(state, japanese());
}
BENCHMARK(BM_RelayoutThousandTextsJapanese)->Unit(benchmark::kMillisecond);

void BM_RelayoutThousandTextsArabic(benchmark::State& state) {
    relayout(state, arabic());
}
BENCHMARK(BM_RelayoutThousandTextsArabic)->Unit(benchmark::kMillisecond);

// As above with no word shaped before: every Arabic word goes through HarfBuzz.
void BM_RelayoutThousandTextsArabicColdShaping(benchmark::State& state) {
    relayout(state, arabic(), true);
}
BENCHMARK(BM_RelayoutThousandTextsArabicColdShaping)->Unit(benchmark::kMillisecond);

}  // namespace
