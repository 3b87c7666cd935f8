#pragma once

#include <cstdint>
#include <string>

// Small valid PNG files (RGB, stored deflate blocks) with a pattern drawn from a seed, so the
// demo content has real images of any size without binary files in the repository.
class PngImage {
public:
    static std::string make(int width, int height, uint32_t seed);
};
