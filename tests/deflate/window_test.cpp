// The decoder's window against the plain history of all it was given: what
// it copies from a distance is that history's bytes, also where its ring
// wraps and after more than it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deflate/window.h"

namespace {

// The values repeat only after 253 bytes, and a full window of 32768 bytes is no multiple of that
// (131 over). Within one piece a byte taken a whole window too early therefore differs from the
// right one. The seed shifts the pattern from piece to piece.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 17) % 253);
  return s;
}

struct Case {
  const char* name;
  std::vector<size_t> appends;
  // The sum of the appends, capped at 32768: 30000 + 5000 gives 32768, not 35000.
  size_t held;  // what it then holds
};

TEST(Window, CopiesTheLastBytesOfTheHistory) {
  const Case cases[] = {
      {"OneAppend", {1000}, 1000},
      {"ExactlyFull", {32768}, 32768},
      {"WrapsInsideAnAppend", {30000, 5000}, 32768},
      {"WrapsAtTheEndExactly", {32000, 768, 100}, 32768},
      {"ByteByByteOverTheWrap", {32767, 1, 1, 1}, 32768},
      {"MoreThanItHoldsAtOnce", {100, 40000}, 32768},
      {"ManySmall", std::vector<size_t>(300, 333), 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flate::Window window;
    std::string history;
    unsigned seed = 0;
    for (size_t n : c.appends) {
      std::string piece = Bytes(n, ++seed);
      window.Append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
      history += piece;
    }
    ASSERT_EQ(window.size(), c.held);
    for (size_t distance : {size_t{1}, size_t{2}, size_t{258}, c.held / 2 + 1, c.held - 1, c.held}) {
      // No length goes beyond the distance, so a copy stays within bytes already appended and the
      // expected substring is complete. At distance 1 all three lengths are 1.
      for (size_t n : {size_t{1}, distance < 258 ? distance : size_t{258}, distance}) {
        std::string got(n, '?');
        window.CopyFrom(distance, reinterpret_cast<uint8_t*>(got.data()), n);
        ASSERT_EQ(got, history.substr(history.size() - distance, n)) << "distance " << distance << " n " << n;
      }
    }
  }
}

TEST(Window, HoldsNothingOnceCleared) {
  flate::Window window;
  std::string piece = Bytes(5000, 1);
  window.Append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
  window.Clear();
  EXPECT_EQ(window.size(), 0u);
  piece = Bytes(10, 2);
  window.Append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
  // Distance 10 reaches back over the whole new content, so bytes left from the 5000 before Clear
  // would show.
  std::string got(10, '?');
  window.CopyFrom(10, reinterpret_cast<uint8_t*>(got.data()), 10);
  EXPECT_EQ(got, piece);
}

}  // namespace
