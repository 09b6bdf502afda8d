/*
 * Writes the chosen variation's section by walking one table, profile::Entry, whose rows give each
 * key, the source of its value and the gauge step. The same index ends both the section name and
 * the texture folder name, so the two stay matched.
 */
#include "install/entry_writer.h"

#include <stdexcept>
#include <string>

#include "install/install_texts.h"
#include "install/profile.h"

namespace profile = installer_profile;

void WriteVariationEntry(WindowSide& ui, const IniFileFactory& open_ini, InstallState& state) {
  ui.SetStatus(std::string(install_texts::Installing));
  ui.DisableInstall();
  // Variations count from 1; a lower index stops here, before the folder name is formed or the
  // access opened.
  if (state.VariationIndex < 1) throw std::logic_error(std::string(install_texts::NoSectionChosen));
  const std::string index = std::to_string(state.VariationIndex);
  state.TextureDir = std::string(profile::TexturePrefix) + index;

  const std::string section = std::string(profile::SectionPrefix) + index;
  const std::unique_ptr<TIniFile> ini = open_ini(std::string(profile::ConfigFile));
  try {
    for (const auto& row : profile::Entry) {
      std::string value;
      switch (row.source) {
        case profile::EntryValue::Fixed:
          value = row.value;
          break;
        case profile::EntryValue::VariationIndex:
          value = index;
          break;
        case profile::EntryValue::Description:
          value = ui.DescriptionText();
          break;
      }
      ini->WriteString(section, std::string(row.key), value);
      ui.SetGaugeProgress(ui.GaugeProgress() + row.gauge_step);
    }
  } catch (...) {
    // The refused write goes on to the error box; the keys written so far stay.
    ini->UpdateFile();
    // Reached only when the release succeeds; if that throws, its exception leaves instead.
    throw;
  }
  ini->UpdateFile();
}
