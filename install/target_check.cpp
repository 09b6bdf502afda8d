#include "install/target_check.h"

#include <string>

#include "install/config_probe.h"
#include "install/file_tests.h"
#include "install/profile.h"
#include "install/target_check_texts.h"

namespace {

namespace texts = target_check_texts;
namespace profile = installer_profile;

void Fail(WindowSide& ui, std::string_view message, std::string_view status) {
  ui.ShowMessage(std::string(message));
  ui.SetStatus(std::string(status));
  ui.DisableInstall();
}

// The first free number; on the way, the last section holding this
// variation, which the user may choose to overwrite instead.
void SelectSlot(WindowSide& ui, const ini::Document& file, InstallState& state) {
  int32_t n = 0;
  int32_t match = 0;
  for (;;) {
    ++n;
    const std::string section = std::string(profile::SectionPrefix) + std::to_string(n);
    if (file.Read(section, profile::VariationKey).value_or("") == profile::VariationName) match = n;
    if (!file.HasKeys(section)) break;
  }
  if (match != 0 && ui.Confirm(std::string(texts::OverwriteQuestion)) == ModalAnswer::Yes) {
    n = match;
    state.OverwriteExisting = 1;
  }
  state.VariationIndex = n;
}

}  // namespace

void TargetCheck(WindowSide& ui, const IniFileFactory& open_ini, InstallState& state) {
  state.OverwriteExisting = 0;
  if (!FolderExists(std::string(profile::DataDir))) {
    Fail(ui, texts::NoDataFolder().message, texts::NoDataFolder().status);
    return;
  }
  const std::string config_file(profile::ConfigFile);
  if (!FileExists(config_file)) {
    Fail(ui, texts::NoConfigFile.message, texts::NoConfigFile.status);
    return;
  }
  switch (ProbeConfigFile(config_file)) {
    case ConfigFileProbe::Readable:
      break;
    case ConfigFileProbe::Unreadable:
      Fail(ui, texts::UnreadableConfigFile.message, texts::UnreadableConfigFile.status);
      return;
    case ConfigFileProbe::Utf8Marked:
      Fail(ui, texts::Utf8MarkedConfigFile.message, texts::Utf8MarkedConfigFile.status);
      return;
    case ConfigFileProbe::NulBytes:
      Fail(ui, texts::NulBytesInConfigFile.message, texts::NulBytesInConfigFile.status);
      return;
  }
  const std::unique_ptr<TIniFile> ini = open_ini(config_file);
  // Read once for the check and the whole scan: a read per key would make
  // the start grow with the square of the number of sections.
  const ini::Document& file = ini->ReadWholeFile();
  const std::string found = file.Read(profile::ReferenceSection, profile::TypeKey).value_or("");
  if (found != profile::AircraftType) {
    Fail(ui, texts::WrongTypeMessage(found), texts::WrongTypeStatus);
    return;
  }
  SelectSlot(ui, file, state);
}
