// The limits of the deflate format (RFC 1951) that the decoder's bit
// budgets, margins and table sizes are derived from.
#pragma once

#include <cstddef>

namespace flate {

constexpr unsigned kMaxCodeBits = 15;           // 3.2.7: code lengths 0-15
constexpr unsigned kMaxLengthExtraBits = 5;     // 3.2.5: lengths 227-257
constexpr unsigned kMaxDistanceExtraBits = 13;  // 3.2.5: distances 16385-32768
constexpr unsigned kMaxRepeatExtraBits = 7;     // 3.2.7: code length 18, 11-138 zeros
constexpr unsigned kMaxCodeLengthCodeBits = 7;  // 3.2.7: lengths of 3 bits
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindowSize = 32768;  // the farthest a distance reaches

// Symbols in each alphabet: the fixed code (3.2.6) gives lengths to 288
// literal/lengths and 32 distances, a dynamic header to at most 286 and 30.
constexpr unsigned kLiteralLengthSymbols = 288;
constexpr unsigned kDistanceSymbols = 32;
constexpr unsigned kDynamicLiteralLengthSymbols = 286;
constexpr unsigned kDynamicDistanceSymbols = 30;
constexpr unsigned kCodeLengthSymbols = 19;

}  // namespace flate
