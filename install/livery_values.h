// The values that identify one livery, its aircraft and its package, as the
// author's description file gives them. The packer checks the file with
// these rules and puts it into the installer; the installer reads it back
// from its own file with the same rules, so both see the same values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LiveryValues {
  // The package: NAME-Install.exe, NAME-data, NAME_files.zip, and the
  // caption "NAME-Install vVERSION".
  std::string name, version;
  std::string maker;  // who ships it, named by the welcome text
  // The aircraft: the type value (sim of fltsim.0), ui_manufacturer, and
  // the name the user knows it by.
  std::string sim, manufacturer, aircraft;
  // The section fltsim.N: ui_variation and the keys whose values are fixed.
  std::string variation, title, model, panel, sound, kb_checklists, kb_reference;
  std::string atc_heavy, atc_id, atc_airline, atc_flight_number;
  // The description's display lines, as the author writes them.
  std::vector<std::string> description_lines;
};

struct LiveryRead {
  LiveryValues values;
  std::vector<std::string> errors;  // empty when every value is usable
};

// The description file is named so inside the livery folder.
inline constexpr std::string_view kLiveryFileName = "livery.cfg";

// Reads the text of a description file (INI, read by the rules of the
// Windows profile functions) and checks every value.
LiveryRead ReadLiveryValues(std::string_view file_text);

// The description as the simulator reads it: the display lines joined with
// backslash + "n", every slash written as backslash + "/".
std::string DescriptionText(const std::vector<std::string>& lines);

// Why NAME cannot name the package's files, or "" when it can.
std::string PackageNameProblem(std::string_view name);
