#include "packer/program_resources.h"

#include <gtest/gtest.h>

namespace {

LiveryValues Northwind() {
  LiveryValues v;
  v.name = "orx-nwa";
  v.version = "2.3.1";
  v.maker = "Fenmark & S\xF6hne";  // code page 1252, as the description file is
  v.aircraft = "Keswin Orvex";
  v.variation = "Northwind Air";
  return v;
}

TEST(ProgramResources, TheManifestNamesTheLiveryAndKeepsTheRest) {
  const std::string base =
      "<assembly>\n  <assemblyIdentity type=\"win32\" name=\"Orx.Livery.Install\" version=\"1.0.0.0\" "
      "processorArchitecture=\"x86\"/>\n  <description>orx-installer</description>\n  <trustInfo/>\n</assembly>\n";
  LiveryValues v = Northwind();
  v.name = "orx-nwa & co";
  EXPECT_EQ(ManifestFor(base, v),
            "<assembly>\n  <assemblyIdentity type=\"win32\" name=\"Orx.Nwa.Co.Install\" version=\"2.3.1.0\" "
            "processorArchitecture=\"x86\"/>\n  <description>orx-nwa &amp; co-Install</description>\n  "
            "<trustInfo/>\n</assembly>\n");
}

// The strings of the version resource, in the layout of Microsoft's
// VS_VERSIONINFO: each String is wLength, wValueLength (characters with the
// closing zero), wType 1, the key and the value in UTF-16, 32-bit aligned.
TEST(ProgramResources, TheVersionResourceHoldsTheLiverysStrings) {
  const std::string r = VersionResource(Northwind());
  auto u16 = [](const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
  };
  EXPECT_EQ(static_cast<uint8_t>(r[0]) | static_cast<uint8_t>(r[1]) << 8, static_cast<int>(r.size()));
  EXPECT_EQ(r.substr(6, 32), u16(u"VS_VERSION_INFO") + std::string(2, '\0'));
  // VS_FIXEDFILEINFO: the signature, then 2.3.1.0 as file and product version.
  EXPECT_EQ(r.substr(40, 24), std::string("\xBD\x04\xEF\xFE\x00\x00\x01\x00"
                                          "\x03\x00\x02\x00\x00\x00\x01\x00"
                                          "\x03\x00\x02\x00\x00\x00\x01\x00",
                                          24));
  // The key's closing zero, then one zero word to align the value.
  const std::string company =
      u16(u"CompanyName") + std::string(4, '\0') + u16(u"Fenmark & S\u00f6hne") + std::string(2, '\0');
  const size_t at = r.find(company);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(r.substr(at - 6, 6), std::string("\x40\x00\x10\x00\x01\x00", 6));  // 6 + 24 + 2 + 32 bytes, 16 characters
  for (const std::u16string& text : {std::u16string(u"Northwind Air livery installer for the Keswin Orvex"),
                                     std::u16string(u"orx-nwa-Install.exe"), std::u16string(u"2.3.1")})
    EXPECT_NE(r.find(u16(text)), std::string::npos);
}

}  // namespace

namespace {

// An ICO file's directory entries keep their first 12 bytes in the icon
// group; the image's offset gives way to the id of its RT_ICON resource.
TEST(ProgramResources, AnIconBecomesAGroupAndItsImages) {
  const std::string ico = std::string(
                              "\0\0\1\0\2\0"
                              "\x10\x10\0\0\1\0\x20\0\3\0\0\0\x26\0\0\0"
                              "\x20\x20\0\0\1\0\x20\0\2\0\0\0\x29\0\0\0",
                              38) +
                          "abc" + "de";
  const IconResources icon = IconResourcesOf(ico);
  EXPECT_EQ(icon.group, std::string("\0\0\1\0\2\0"
                                    "\x10\x10\0\0\1\0\x20\0\3\0\0\0\1\0"
                                    "\x20\x20\0\0\1\0\x20\0\2\0\0\0\2\0",
                                    34));
  EXPECT_EQ(icon.images, (std::vector<std::string>{"abc", "de"}));
  EXPECT_EQ(IconGroupIds(icon.group), (std::vector<uint16_t>{1, 2}));
}

}  // namespace
