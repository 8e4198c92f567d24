#pragma once

#include <cstdint>
#include <vector>

// Seeded multi-octave lattice noise: a lattice of random values in 0..1, blended with a
// cosine-smoothed weight (through the shared sine table), summed over octaves of doubled
// frequency and falling amplitude. Values lie in 0..1 (about 0.5 on average). Negative
// coordinates are mirrored.
class PerlinNoise {
  public:
    explicit PerlinNoise(uint32_t seed);

    // A new seed; the lattice is refilled on the next sample.
    void noiseSeed(uint32_t seed);
    // Number of octaves (at least 1), and optionally the amplitude factor per octave.
    void noiseDetail(int lod);
    void noiseDetail(int lod, float falloff);

    float noise(float x);
    float noise(float x, float y);
    float noise(float x, float y, float z);

  private:
    static float noise_fsc(float i);
    void fillLattice();

    uint32_t seed_;
    int octaves_ = 4;
    float falloff_ = 0.5f;
    std::vector<float> lattice_;  // filled on first use
};
