/*
 * Turns a livery folder that passed its checks into a package. A temporary copy of the kit's
 * installer gets the livery's resources and is read back, the textures become an archive, and the
 * engine is read as it is. All of it is held in memory as pairs of path and bytes, and the output
 * folder is filled by one call at the end, once every piece exists. Exceptions from these steps
 * are caught and become a line of the report and an exit code.
 */
#include "packer/pack.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "install/own_livery.h"
#include "packer/livery_folder.h"
#include "packer/package_folder.h"
#include "packer/packer_texts.h"
#include "packer/program_file.h"
#include "packer/program_resources.h"
#include "packer/zip_writer.h"

namespace fs = std::filesystem;
namespace texts = packer_texts;

namespace {

constexpr int kIcon = 3, kBitmap = 2, kRcData = 10, kGroupIcon = 14, kVersion = 16, kManifest = 24;

// A file that cannot be opened leaves `in` failed, which throws. An empty file is no error: it
// sets the fail bit of `bytes` only, which is not tested, and gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || in.bad()) throw std::runtime_error(texts::CannotRead(path.filename().string()));
  return bytes.str();
}

// The installer is made in the system's temporary folder, since nothing may
// appear beside the output folder before the package is whole.
fs::path ScratchCopy(const std::string& program) {
  // The process id keeps two packers that run at once from writing to the same scratch file.
  std::string name = "~";
  name.append(std::to_string(GetCurrentProcessId())).append("-").append(program).append(".part");
  return fs::temp_directory_path() / name;
}

// The base is only read. The list of resources is complete before the copy is made, so a missing
// manifest throws while there is no scratch file to clear away.
std::string Installer(const fs::path& base, const fs::path& scratch, const LiveryFolder& livery) {
  const std::optional<std::string> manifest = ReadProgramResource(base, kManifest, 1);
  if (!manifest) throw std::runtime_error(base.filename().string() + " has no manifest");
  std::vector<ProgramResource> resources{
      {kRcData, kLiveryResource, 0, livery.description},
      {kVersion, L"", 1, VersionResource(livery.values)},
      {kManifest, L"", 1, ManifestFor(*manifest, livery.values)},
  };
  // A picture or text the author left out adds no entry, so the kit's own stays in the copy.
  if (!livery.welcome.empty()) resources.push_back({kRcData, kWelcomeResource, 0, livery.welcome});
  if (!livery.emblem.empty()) resources.push_back({kBitmap, L"EMBLEM", 0, EmblemResource(livery.emblem)});
  if (!livery.icon.empty()) {
    const IconResources icon = IconResourcesOf(livery.icon);
    resources.push_back({kGroupIcon, L"MAINICON", 0, icon.group});
    // Images get the ids 1, 2, 3 and so on. If the kit's icon uses 1 to 5 and the new one has 3
    // images, 1 to 3 are replaced and 4 and 5 are dropped below.
    for (size_t i = 0; i < icon.images.size(); ++i)
      resources.push_back({kIcon, L"", static_cast<int>(i + 1), icon.images[i]});
    // The kit's own images of ids the new icon leaves free go: no bytes.
    for (uint16_t id : IconGroupIds(ReadProgramResource(base, kGroupIcon, L"MAINICON").value_or("")))
      if (id > icon.images.size()) resources.push_back({kIcon, L"", id, ""});
  }
  fs::copy_file(base, scratch, fs::copy_options::overwrite_existing);
  try {
    UpdateProgramResources(scratch, resources);
    std::string bytes = ReadAll(scratch);
    fs::remove(scratch);
    return bytes;
  } catch (...) {
    // With an error code, a failing removal cannot throw and take the place of the exception being
    // passed on.
    std::error_code ignored;
    fs::remove(scratch, ignored);
    throw;
  }
}

}  // namespace

int Pack(const fs::path& livery_folder, const fs::path& out, const KitFiles& kit, std::ostream& report,
         PackPlace* place) {
  LiveryFolder livery;
  // Out of memory, or a folder that changes while it is read: said, not a crash.
  try {
    livery = ReadLiveryFolder(livery_folder);
  } catch (const std::exception& e) {
    report << texts::CannotReadFolder(e.what()) << "\n";
    return 2;
  }
  for (const std::string& note : livery.notes) report << note << "\n";
  for (const std::string& error : livery.errors) report << error << "\n";
  if (!livery.errors.empty()) {
    report << texts::Refused(livery.errors.size()) << "\n";
    return 1;
  }
  for (const fs::path& file : {kit.installer, kit.engine}) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      report << texts::KitIncomplete(file.filename().string()) << "\n";
      return 2;
    }
  }

  // An installer packed before keeps what the new livery does not replace
  // (its welcome text): only the kit's own installer is a clean start.
  if (ReadProgramResource(kit.installer, kRcData, kLiveryResource)) {
    report << texts::KitInstallerPacked(kit.installer.filename().string()) << "\n";
    return 2;
  }

  const LiveryValues& v = livery.values;
  const std::string program = v.name + "-Install.exe", data = v.name + "-data", archive = v.name + "_files.zip";
  const fs::path target = out.empty() ? DefaultOutFolder(livery_folder, v.name) : out;
  // Set before anything is built, so it is filled even when a later step fails; the caller must go
  // by the exit code.
  if (place) *place = {target, v.name};
  Placed placed;
  try {
    const std::string installer = Installer(kit.installer, ScratchCopy(program), livery);
    const std::string textures = WriteZip(livery.textures);
    const std::string engine = ReadAll(kit.engine);
    const std::vector<PackageFile> package = {
        {program, installer}, {data + "/" + archive, textures}, {data + "/UNZDLL.DLL", engine}};
    // A copy, because `package` is needed again below for the try folder, without the ZIP.
    std::vector<PackageFile> files = package;
    files.push_back({v.name + "-Install-" + v.version + ".zip",
                     WriteZip(SortedWithFolders(
                         {{program, installer}, {data + "/" + archive, textures}, {data + "/UNZDLL.DLL", engine}}))});
    // The try folder: never in the ZIP handed out.
    const std::string try_folder = v.name + "-try/";
    files.push_back({try_folder + "Aircraft.cfg", TryAircraftConfig(v)});
    for (const PackageFile& f : package) files.push_back({try_folder + f.path, f.bytes});
    placed = PlacePackage(target, files);
  } catch (const std::exception& e) {
    report << texts::CannotWrite(fs::path(target).make_preferred().string(), e.what()) << "\n";
    return 2;
  }
  if (!placed.replaced.empty()) report << texts::Replaced(placed.replaced) << "\n";
  if (!placed.others.empty()) report << texts::OthersKept(placed.others) << "\n";
  // This must stay the last line of the report: the window splits that line off and shows it as
  // the result.
  report << texts::Made((target / program).make_preferred().string(), livery.textures.size()) << "\n";
  return 0;
}
