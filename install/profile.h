// The values that identify this installer's livery, its aircraft and the
// data it brings. They come from the livery's description, which the
// program carries in its own file (OwnLivery); nothing is read from the
// folder or the environment. Paths are relative to the current directory,
// the aircraft's main folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "install/livery_values.h"

// The livery the program carries, read once. Its values are empty when the
// program carries none, or a damaged one; OwnLiveryErrors then says why.
const LiveryValues& OwnLivery();
const std::vector<std::string>& OwnLiveryErrors();
// The author's own welcome text, or empty for the template's.
const std::string& OwnWelcomeText();

namespace installer_profile {

// The values below are formed before main from OwnLivery; an initialiser
// in a file that includes this header runs after them. Each calls
// OwnLivery() itself and reads none of the others: clang runs the
// initialisers of inline variables in no fixed order across files.
inline const LiveryValues& Livery = OwnLivery();

// Paths.
inline const std::string DataDir = ".\\" + OwnLivery().name + "-data";
inline constexpr std::string_view ConfigFile = ".\\Aircraft.cfg";
inline const std::string ArchiveFile = ".\\" + OwnLivery().name + "-data\\" + OwnLivery().name + "_files.zip";
inline const std::string EngineDir = ".\\" + OwnLivery().name + "-data\\";  // with its trailing backslash
inline constexpr std::string_view TexturePrefix = ".\\texture.";

// Identity in the aircraft configuration file.
inline constexpr std::string_view ReferenceSection = "fltsim.0";
inline constexpr std::string_view TypeKey = "sim";
inline const std::string& AircraftType = OwnLivery().sim;
inline constexpr std::string_view SectionPrefix = "fltsim.";
inline constexpr std::string_view VariationKey = "ui_variation";
inline const std::string& VariationName = OwnLivery().variation;

// One line; "\n" (backslash, n) separates the simulator's display lines and
// each date's slash is escaped as "\/", the simulator's convention.
inline const std::string DescriptionText = ::DescriptionText(OwnLivery().description_lines);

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
inline const std::array<EntryRow, 16> Entry{{
    {"title", EntryValue::Fixed, OwnLivery().title, 1},
    {"sim", EntryValue::Fixed, OwnLivery().sim, 1},
    {"model", EntryValue::Fixed, OwnLivery().model, 1},
    {"panel", EntryValue::Fixed, OwnLivery().panel, 1},
    {"sound", EntryValue::Fixed, OwnLivery().sound, 1},
    {"texture", EntryValue::VariationIndex, "", 1},
    {"kb_checklists", EntryValue::Fixed, OwnLivery().kb_checklists, 3},
    {"kb_reference", EntryValue::Fixed, OwnLivery().kb_reference, 3},
    {"ui_manufacturer", EntryValue::Fixed, OwnLivery().manufacturer, 3},
    {"ui_type", EntryValue::Fixed, OwnLivery().sim, 3},
    {"ui_variation", EntryValue::Fixed, OwnLivery().variation, 3},
    {"description", EntryValue::Description, "", 3},
    {"atc_heavy", EntryValue::Fixed, OwnLivery().atc_heavy, 3},
    {"atc_id", EntryValue::Fixed, OwnLivery().atc_id, 3},
    {"atc_airline", EntryValue::Fixed, OwnLivery().atc_airline, 3},
    {"atc_flight_number", EntryValue::Fixed, OwnLivery().atc_flight_number, 3},
}};

}  // namespace installer_profile
