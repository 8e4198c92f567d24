// Mixing: 32 playing sources into one 1,024-frame stereo buffer, as the device callback
// does. The buffer lasts 23 ms at 44,100 Hz; the target is under 50 µs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mix_core.h"

namespace {

using engine::audio_detail::Command;
using engine::audio_detail::MixCore;

// Setup stays outside the timed loop. Argument 0 plays mono clips at pitch 1, argument 1 mixes in
// stereo clips and other pitches.
void BM_Mix32Sources(benchmark::State& state) {
    const bool varied = state.range(0) != 0;  // pitches other than 1 and stereo clips
    std::vector<engine::AudioClip::Ptr> clips;
    for (int c = 0; c < 4; ++c) {
        // When varied, clips 1 and 3 are stereo. Clip 3 has the lower rate in both variants.
        const int channels = varied && c % 2 == 1 ? 2 : 1;
        std::vector<float> samples(static_cast<std::size_t>(44100 * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(static_cast<float>(i) * 0.01f * (c + 1));
        clips.push_back(engine::AudioClip::create("clip", std::move(samples), channels,
                                                  c == 3 ? 22050 : 44100));
    }
    MixCore core(44100);
    for (int v = 0; v < 32; ++v) {
        Command play;
        play.type = Command::Type::Play;
        play.voice = v;
        play.serial = 1;
        // A raw pointer: clips is declared before core and so outlives it.
        play.clip = clips[static_cast<std::size_t>(v % 4)].get();
        play.position = v * 100.0;
        const double pitch = varied ? 0.8 + 0.02 * v : 1.0;
        // The step through the clip scales with its own rate: at pitch 1, a 22050 Hz clip advances
        // half a frame per output frame.
        play.params = {0.5f, 0.25f, pitch * play.clip->frequency() / 44100.0, true};
        core.apply(play);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        core.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One item is one source's frame, 32,768 per iteration.
    state.SetItemsProcessed(state.iterations() * 32 * 1024);
}
BENCHMARK(BM_Mix32Sources)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
