/*
 * Builds the byte images of the resources that carry a livery's name, version and pictures. The
 * version resource is put together from the inside out: StringEntry makes the leaves, and Block
 * wraps finished children in their parent, so each length is known when it is written. The
 * manifest is edited as text, and Numbers feeds both it and the version resource, so the two
 * agree. The picture functions only cut and rearrange bytes and expect files whose structure has
 * been checked before.
 */
#include "packer/program_resources.h"

#include <array>
#include <cstdint>
#include <vector>

#include "packer/little_endian.h"

namespace {

// Code page 1252's characters 0x80 to 0x9F; the others are Latin-1's.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string Wide(const std::string& ansi) {
  std::u16string out;
  // The loop variable is unsigned because a signed char would make 0x80 and above negative. 0x80
  // becomes U+20AC through the table; 0xE9 stays U+00E9.
  for (unsigned char c : ansi) out += c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
  return out;
}

using little_endian::Put16;
using little_endian::Put32;

// Pads relative to the start of this string, which holds in the finished tree because each child
// is itself placed on a multiple of 4.
void Align(std::string& out) {
  while (out.size() % 4) out += '\0';
}
std::string WideZ(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) Put16(out, c);
  Put16(out, 0);
  return out;
}

// One block of the tree: wLength, wValueLength, wType, szKey, the value,
// the children, each starting on a 32-bit boundary.
std::string Block(const std::u16string& key, const std::string& value, uint16_t value_length, uint16_t type,
                  const std::vector<std::string>& children = {}) {
  // Six bytes are kept free for the three header words, filled in below once the size is known.
  std::string b(6, '\0');
  b += WideZ(key);
  // For the key VS_VERSION_INFO, 6 bytes of header and 32 of key with its terminator make 38,
  // padded to 40 before the value.
  Align(b);
  b += value;
  for (const std::string& child : children) {
    // Padding goes in before a child, not after it, so it counts in the parent's length and not in
    // that of the child before.
    Align(b);
    b += child;
  }
  // The length field has 16 bits, so a whole block, children included, has to stay below 65536
  // bytes.
  const uint16_t length = static_cast<uint16_t>(b.size());
  b[0] = static_cast<char>(length & 0xFF);
  b[1] = static_cast<char>(length >> 8);
  b[2] = static_cast<char>(value_length & 0xFF);
  b[3] = static_cast<char>(value_length >> 8);
  b[4] = static_cast<char>(type);
  return b;
}

std::string StringEntry(const std::u16string& key, const std::string& value) {
  // For text the value length counts characters with the terminator, not bytes: "1.2" gives 4,
  // though it takes 8 bytes.
  const std::u16string wide = Wide(value);
  return Block(key, WideZ(wide), static_cast<uint16_t>(wide.size() + 1), 1);
}

// The version's numbers, missing ones 0, as the fixed part holds them.
std::array<uint16_t, 4> Numbers(const std::string& version) {
  std::array<uint16_t, 4> n{};
  size_t part = 0;
  for (char c : version) {
    if (c == '.') {
      if (++part == n.size()) break;
    } else {
      // Expects only digits and dots. "1.12" gives 1, 12, 0, 0, and anything after a fourth dot is
      // ignored; a part above 65535 does not fit its 16 bits.
      n[part] = static_cast<uint16_t>(n[part] * 10 + (c - '0'));
    }
  }
  return n;
}

std::string XmlEscaped(const std::string& s) {
  std::string out;
  // Working character by character keeps the & of an entity just written from being escaped again.
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "orx-qal" gives "Orx.Qal.Install": an assembly name holds letters and
// digits in parts joined by dots.
std::string AssemblyName(const std::string& name) {
  std::string out, part;
  auto flush = [&] {
    // Separators in a row, or at either end, leave an empty part; skipping it avoids two dots
    // together.
    if (part.empty()) return;
    if (part[0] >= 'a' && part[0] <= 'z') part[0] = static_cast<char>(part[0] - 32);
    out += part + ".";
    part.clear();
  };
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain)
      part += c;
    else
      flush();
  }
  flush();
  // Each part already ends in a dot, so a name without letters or digits gives just "Install".
  return out + "Install";
}

// The text between the first `before` at or after `from` and the next `after`.
void ReplaceBetween(std::string& text, size_t from, const std::string& before, const std::string& after,
                    const std::string& value) {
  // When either marker is missing the text stays as it is; the markers themselves are kept.
  const size_t start = text.find(before, from);
  if (start == std::string::npos) return;
  const size_t end = text.find(after, start + before.size());
  if (end == std::string::npos) return;
  text.replace(start + before.size(), end - start - before.size(), value);
}

}  // namespace

std::string VersionResource(const LiveryValues& v) {
  const std::array<uint16_t, 4> n = Numbers(v.version);
  const uint32_t ms = static_cast<uint32_t>(n[0]) << 16 | n[1], ls = static_cast<uint32_t>(n[2]) << 16 | n[3];
  std::string fixed;  // VS_FIXEDFILEINFO
  // Thirteen words, 52 bytes. The version pair appears twice, for the file and then for the
  // product.
  for (uint32_t word : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu /* VS_FFI_FILEFLAGSMASK */, 0u,
                        0x00040004u /* VOS_NT_WINDOWS32 */, 1u /* VFT_APP */, 0u, 0u, 0u})
    Put32(fixed, word);

  const std::string program = v.name + "-Install";
  const std::string strings =
      Block(u"040904E4", "", 0, 1,
            {StringEntry(u"CompanyName", v.maker),
             StringEntry(u"FileDescription", v.variation + " livery installer for the " + v.aircraft),
             StringEntry(u"FileVersion", v.version), StringEntry(u"InternalName", program),
             StringEntry(u"OriginalFilename", program + ".exe"), StringEntry(u"ProductName", program),
             StringEntry(u"ProductVersion", v.version)});
  std::string translation;
  Put16(translation, 0x0409);
  Put16(translation, 1252);
  // Binary values count their length in bytes, hence the size of `fixed` here and 4 for the
  // translation pair.
  return Block(u"VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), 0,
               {Block(u"StringFileInfo", "", 0, 1, {strings}),
                Block(u"VarFileInfo", "", 0, 1, {Block(u"Translation", translation, 4, 0)})});
}

std::string ManifestFor(const std::string& manifest, const LiveryValues& v) {
  const std::array<uint16_t, 4> n = Numbers(v.version);
  const std::string version =
      std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." + std::to_string(n[3]);
  std::string out = manifest;
  // Searching from the first assemblyIdentity leaves the version of the XML declaration ahead of
  // it alone. The position stays valid through the replacements, as they all happen after it.
  const size_t identity = out.find("<assemblyIdentity");
  if (identity == std::string::npos) return out;
  ReplaceBetween(out, identity, " name=\"", "\"", AssemblyName(v.name));
  ReplaceBetween(out, identity, " version=\"", "\"", version);
  ReplaceBetween(out, identity, "<description>", "</description>", XmlEscaped(v.name + "-Install"));
  return out;
}

// The file header is 14 bytes; substr throws for anything shorter.
std::string EmblemResource(const std::string& bmp) { return bmp.substr(14); }

IconResources IconResourcesOf(const std::string& ico) {
  IconResources out;
  const uint16_t count = static_cast<uint16_t>(little_endian::Get16(ico, 4));
  // The 6-byte directory header has the same layout in both forms, so it is copied unchanged.
  out.group = ico.substr(0, 6);
  for (uint16_t i = 0; i < count; ++i) {
    // ICONDIRENTRY, 16 bytes, becomes GRPICONDIRENTRY, 14: the image's
    // offset in the file gives way to its resource id.
    const size_t entry = 6 + 16u * i;
    // The first 12 bytes agree in both entry forms. For the second image the entry starts at 22,
    // its size is read at 30 and its offset at 34, and it gets id 2.
    out.group += ico.substr(entry, 12);
    Put16(out.group, static_cast<uint16_t>(i + 1));
    out.images.push_back(ico.substr(little_endian::Get32(ico, entry + 12), little_endian::Get32(ico, entry + 8)));
  }
  return out;
}

std::vector<uint16_t> IconGroupIds(const std::string& group) {
  std::vector<uint16_t> ids;
  if (group.size() < 6) return ids;
  const uint32_t count = little_endian::Get16(group, 4);
  // Stops at the last entry that fits whole: a count of 3 in 34 bytes gives two ids, read at 18
  // and 32.
  for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i)
    ids.push_back(static_cast<uint16_t>(little_endian::Get16(group, 6 + 14 * i + 12)));
  return ids;
}
