#include "install/extraction_step.h"

#include <exception>
#include <string>

#include "install/file_tests.h"
#include "install/install_texts.h"
#include "install/profile.h"

namespace profile = installer_profile;
namespace texts = install_texts;

namespace {

// The textures go into their own folder or nowhere: extracted anywhere else
// they would land among the aircraft's own files. A folder left from an
// earlier install is used as it is.
bool MakeTextureFolder(WindowSide& ui, const std::string& folder) {
  if (CreateFolder(folder) || FolderExists(folder)) return true;
  ui.ShowMessage(texts::CantCreateFolderBox(folder));
  ui.SetStatus(texts::CantCreateFolderStatus(folder));
  return false;
}

void ExtractArchive(WindowSide& ui, TZipMaster& zip, const std::string& folder) {
  zip.SetZipFileName(std::string(profile::ArchiveFile));
  zip.SetDLLDirectory(std::string(profile::EngineDir));
  zip.LoadExtractEngine();
  if (zip.EntryCount() == 0) ui.ShowMessage(std::string(texts::NoFilesInZip));
  zip.FSpecArgs().push_back("*.*");
  zip.SetExtrBaseDir(folder);
  // Existing files are replaced without a question; stored folder names are
  // dropped, so every file lands directly in the texture folder.
  zip.AddExtrOption(ExtrOption::ExtrOverWrite);
  zip.ExtractFiles();

  const std::string result = std::string(texts::InstallFinished) + std::to_string(zip.ExtractedCount());
  ui.SetStatus(result);
  ui.SetGaugeProgress(100);
  ui.ShowMessage(result);
}

void FinalSettings(WindowSide& ui) {
  ui.SetGaugeProgress(100);
  ui.EnableCancel();
}

}  // namespace

void ExtractTextures(WindowSide& ui, TZipMaster& zip, const InstallState& state) {
  // Two clean-ups one after the other: a failure while the folder is made is
  // raised only after the final settings (with no folder nothing is
  // extracted), and the final settings are made whatever happens; a later
  // failure replaces an earlier one.
  std::exception_ptr folder_error;
  bool folder_ready = false;
  try {
    folder_ready = MakeTextureFolder(ui, state.TextureDir);
    ui.SetGaugeProgress(ui.GaugeProgress() + 3);
  } catch (...) {
    folder_error = std::current_exception();
  }
  try {
    if (folder_ready) ExtractArchive(ui, zip, state.TextureDir);
  } catch (...) {
    FinalSettings(ui);
    throw;
  }
  FinalSettings(ui);
  if (folder_error) std::rethrow_exception(folder_error);
}
