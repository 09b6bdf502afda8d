// The table sizes: a search of its own finds the codes that need the most
// entries, and the tables of those codes must fit the room the decoder
// gives them exactly, with every code read back through both levels.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "deflate/huffman_table.h"
#include "tests/deflate/prefix_codes.h"

namespace {

// The most second-level entries of the complete codes of at most `symbols`
// symbols, lengths up to 15, over a root of `root` bits; and the code
// lengths of one such code. Canonical codes fill the root entries past the
// short codes in order, so the search runs by length over how many codes
// take that length, tracking the free slots and the symbols left: a root
// entry whose last slot fills at length L takes 2^(L - root) entries.
class WorstCode {
 public:
  WorstCode(unsigned symbols, unsigned root) : symbols_(symbols), root_(root) {
    memo_.assign(16 * (symbols + 1) * (symbols + 1), kUnknown);
    for (unsigned left = 1; left <= (1u << root); ++left) {
      unsigned used = (1u << root) - left;
      unsigned shorts = static_cast<unsigned>(std::popcount(used));  // fewest codes of root bits or fewer
      if (shorts > symbols) continue;
      int most = Most(root, left, symbols - shorts);
      if (most > most_) most_ = most, best_left_ = left;
    }
    // The short codes, then the search's choices again.
    unsigned used = (1u << root) - best_left_;
    for (unsigned bit = 0; bit < root; ++bit)
      if (used >> bit & 1) lengths_.push_back(root - bit);
    unsigned left = best_left_, rem = symbols - static_cast<unsigned>(lengths_.size());
    for (unsigned l = root; left > 0; ++l) {
      for (unsigned c = 0;; ++c) {
        if (Step(l, left, rem, c) == Most(l, left, rem)) {
          lengths_.insert(lengths_.end(), c, l + 1);
          left = 2 * left - c, rem -= c;
          break;
        }
      }
    }
    lengths_.resize(symbols, 0);
  }
  int most() const { return most_; }
  const std::vector<unsigned>& lengths() const { return lengths_; }

 private:
  static constexpr int kUnknown = -2, kNone = -1000000;

  // From `left` free slots at length l with `rem` symbols to spend.
  int Most(unsigned l, unsigned left, unsigned rem) {
    if (left == 0) return 0;
    if (l == 15 || left > rem) return kNone;
    int& m = memo_[(l * (symbols_ + 1) + left) * (symbols_ + 1) + rem];
    if (m != kUnknown) return m;
    m = kNone;
    for (unsigned c = 0; c <= 2 * left && c <= rem; ++c) m = std::max(m, Step(l, left, rem, c));
    return m;
  }
  // c codes of length l + 1, then the best after them.
  int Step(unsigned l, unsigned left, unsigned rem, unsigned c) {
    if (c > 2 * left || c > rem) return kNone;
    unsigned next = 2 * left - c;
    if (next > rem - c) return kNone;
    unsigned unit = 1u << (l - root_), partial = left % unit, filled = 0, codes = c;
    if (partial) {
      if (codes >= 2 * partial)
        ++filled, codes -= 2 * partial;
      else
        codes = 0;
    }
    filled += codes / (2 * unit);
    int after = Most(l + 1, next, rem - c);
    return after == kNone ? kNone : after + static_cast<int>(filled * 2 * unit);
  }

  unsigned symbols_, root_;
  std::vector<int> memo_;
  int most_ = 0;
  unsigned best_left_ = 0;
  std::vector<unsigned> lengths_;
};

struct Case {
  const char* name;
  flate::Alphabet alphabet;
  unsigned symbols, root;
  size_t room;   // the decoder's table size
  int expected;  // the root and the search's most, written out
};

TEST(HuffmanTable, TheWorstCodesFitTheirRoomExactly) {
  using namespace flate;
  const Case cases[] = {
      {"LiteralLengths", Alphabet::LiteralLength, 286, kLiteralRootBits, kLiteralTableSize, 2048 + 292},
      {"Distances", Alphabet::Distance, 30, kDistanceRootBits, kDistanceTableSize, 256 + 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorstCode worst(c.symbols, c.root);
    ASSERT_EQ((1 << c.root) + worst.most(), c.expected);
    ASSERT_EQ(c.room, static_cast<size_t>(c.expected));
    std::vector<uint8_t> lengths(worst.lengths().begin(), worst.lengths().end());
    std::vector<uint32_t> table(c.room + 1);
    EXPECT_FALSE(BuildTable(c.alphabet, lengths.data(), c.symbols, c.root, table.data(), c.room - 1));
    table.assign(c.room + 1, 0xFFFFFFFFu);
    ASSERT_TRUE(BuildTable(c.alphabet, lengths.data(), c.symbols, c.root, table.data(), c.room));
    EXPECT_EQ(table[c.room], 0xFFFFFFFFu);  // nothing past the room

    // Every code back from the table, through the second level where it is longer than the root.
    std::vector<uint32_t> codes = prefix_codes::Canonical(worst.lengths());
    unsigned longer = 0;
    for (unsigned s = 0; s < c.symbols; ++s) {
      unsigned length = worst.lengths()[s];
      if (!length) continue;
      uint32_t read = prefix_codes::AsRead(codes[s], length);
      uint32_t entry = table[read & ((1u << c.root) - 1)];
      if (entry & huffman::kLink) {
        ++longer;
        entry = table[huffman::Value(entry) + ((read >> c.root) & ((1u << huffman::CodeBits(entry)) - 1))];
      }
      // A length or distance takes its extra bits in the same step, and
      // names its code's own bits apart.
      unsigned code_bits = entry & huffman::kBase ? huffman::CodeBits(entry) : huffman::StepBits(entry);
      ASSERT_EQ(code_bits, length) << "symbol " << s;
      if (c.alphabet == Alphabet::LiteralLength && s < 256) {
        EXPECT_TRUE(huffman::IsLiteral(entry));
        EXPECT_EQ(huffman::Value(entry), s);
      }
    }
    EXPECT_GT(longer, 0u);
  }
}

}  // namespace
