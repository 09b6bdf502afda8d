// Data of the kinds a livery's textures hold, made from a seed: what
// compresses to almost nothing (zeros, runs, one repeated pixel), text, and
// what does not compress at all (noise), alone or mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reference {

enum class DataKind { Zeros, Runs, Pixel, Text, Noise, Mixture };
constexpr int kDataKinds = 6;

const char* KindName(DataKind kind);

std::string MakeData(DataKind kind, size_t size, uint64_t seed);

}  // namespace reference
