// The fixed values that identify this installer's livery, its aircraft and
// the data it brings. Nothing of it is read from anywhere at run time.
// Paths are relative to the current directory, the aircraft's main folder.
#pragma once

#include <array>
#include <string_view>

namespace InstallerProfile {

// Paths.
inline constexpr std::string_view DataDir = ".\\orx-qal-data";
inline constexpr std::string_view ConfigFile = ".\\Aircraft.cfg";
inline constexpr std::string_view ArchiveFile = ".\\orx-qal-data\\orx-qal_files.zip";
inline constexpr std::string_view EngineDir = ".\\orx-qal-data\\";  // with its trailing backslash
inline constexpr std::string_view TexturePrefix = ".\\texture.";

// Identity in the aircraft configuration file.
inline constexpr std::string_view ReferenceSection = "fltsim.0";
inline constexpr std::string_view TypeKey = "sim";
inline constexpr std::string_view AircraftType = "Orvex";
inline constexpr std::string_view SectionPrefix = "fltsim.";
inline constexpr std::string_view VariationKey = "ui_variation";
inline constexpr std::string_view VariationName = "Quell Air Lines";

// One line; "\n" (backslash, n) separates the simulator's display lines and
// each date's slash is escaped as "\/", the simulator's convention.
inline constexpr std::string_view DescriptionText =
    "Keswin Orvex 58 (ex C-58A Kestrel) Quell Air Lines, reg KR58106"
    "\\nBuilt 1949-1958 as military freighters"
    "\\nand rebuilt later for airline use."
    "\\nFlown by Quell Air Lines 04\\/1961 until 11\\/1974."
    "\\n"
    "\\nReleased 12\\/2026"
    "\\nModel version 1.0 ORX";

// Where an entry key's value comes from.
enum class EntryValue {
  Fixed,           // the text in the row
  VariationIndex,  // the section's number N in decimal
  Description,     // the whole text of the main window's hidden text box
};

struct EntryRow {
  std::string_view key;
  EntryValue source;
  std::string_view value;  // for Fixed
  int gauge_step;          // added to the gauge after the write
};

// The section fltsim.N, in the order of writing.
inline constexpr std::array<EntryRow, 16> Entry{{
    {"title", EntryValue::Fixed, "Keswin Orvex Quell Air Lines", 1},
    {"sim", EntryValue::Fixed, AircraftType, 1},
    {"model", EntryValue::Fixed, "", 1},
    {"panel", EntryValue::Fixed, "", 1},
    {"sound", EntryValue::Fixed, "", 1},
    {"texture", EntryValue::VariationIndex, "", 1},
    {"kb_checklists", EntryValue::Fixed, "", 3},
    {"kb_reference", EntryValue::Fixed, "", 3},
    {"ui_manufacturer", EntryValue::Fixed, "Keswin", 3},
    {"ui_type", EntryValue::Fixed, AircraftType, 3},
    {"ui_variation", EntryValue::Fixed, VariationName, 3},
    {"description", EntryValue::Description, "", 3},
    {"atc_heavy", EntryValue::Fixed, "0", 3},
    {"atc_id", EntryValue::Fixed, "KR58106", 3},
    {"atc_airline", EntryValue::Fixed, "QUELL", 3},
    {"atc_flight_number", EntryValue::Fixed, "106", 3},
}};

}  // namespace InstallerProfile
