/*
 * Makes test data of a chosen kind and size from a seed. MakeData sets up one generator and hands
 * it by reference to Fill, which appends the bytes and draws numbers as it goes. A mixture calls
 * Fill again for each of its parts with the same generator, so a kind that draws more or fewer
 * numbers than before also changes all the parts behind it.
 */
#include "testkit/data_kinds.h"

#include <algorithm>

namespace reference {
namespace {

// splitmix64: a small generator whose output does not depend on the library.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // For n = 0 the result is 0 and no number is drawn, so the generator's state stays as it was.
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

const char* const kWords[] = {
    "fltsim", "texture", "livery", "Orvex", "=",     "\r\n",  "visual_damage", "0.000",        "[",
    "]",      "title",   "atc_id", " ",     "model", "panel", "sound",         "kb_checklists"};

// Appends exactly size bytes behind what out already holds, which is what lets a mixture build its
// parts in one string.
void Fill(DataKind kind, std::string& out, size_t size, Random& random) {
  size_t end = out.size() + size;
  switch (kind) {
    case DataKind::Zeros:
      out.append(size, '\0');
      break;
    case DataKind::Runs:
      // A run is 1 to 3000 bytes long, never 0, so each turn gets nearer to the end; the last run
      // is cut to fit.
      while (out.size() < end)
        out.append(std::min(end - out.size(), 1 + random.Below(3000)), static_cast<char>(random.Next()));
      break;
    case DataKind::Pixel: {  // one 32-bit colour over and over, as in a plain texture
      uint32_t pixel = static_cast<uint32_t>(random.Next());
      // Lowest byte first on every machine: 0x11223344 gives 44 33 22 11 44 and so on. A size that
      // is not a multiple of 4 ends inside a pixel.
      for (size_t i = 0; out.size() < end; ++i) out += static_cast<char>(pixel >> (8 * (i % 4)));
      break;
    }
    case DataKind::Text:
      // The last word is cut short when it would run past the end.
      while (out.size() < end) {
        const char* word = kWords[random.Below(sizeof kWords / sizeof kWords[0])];
        out.append(word, std::min(end - out.size(), std::char_traits<char>::length(word)));
      }
      break;
    case DataKind::Noise:
      while (out.size() < end) out += static_cast<char>(random.Next());
      break;
    case DataKind::Mixture:
      while (out.size() < end) {
        // Leaves out the last kind, Mixture, so the recursion is one level deep. A new kind has to
        // stand before Mixture in the enum, with kDataKinds raised to match.
        DataKind part = static_cast<DataKind>(random.Below(kDataKinds - 1));
        Fill(part, out, std::min(end - out.size(), 1 + random.Below(100000)), random);
      }
      break;
  }
}

}  // namespace

const char* KindName(DataKind kind) {
  switch (kind) {
    case DataKind::Zeros:
      return "zeros";
    case DataKind::Runs:
      return "runs";
    case DataKind::Pixel:
      return "pixel";
    case DataKind::Text:
      return "text";
    case DataKind::Noise:
      return "noise";
    case DataKind::Mixture:
      return "mixture";
  }
  return "?";
}

std::string MakeData(DataKind kind, size_t size, uint64_t seed) {
  Random random{seed};
  std::string out;
  out.reserve(size);
  Fill(kind, out, size, random);
  return out;
}

}  // namespace reference
