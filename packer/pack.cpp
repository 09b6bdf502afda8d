#include "packer/pack.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "install/own_livery.h"
#include "packer/livery_folder.h"
#include "packer/packer_texts.h"
#include "packer/program_file.h"
#include "packer/program_resources.h"
#include "packer/zip_writer.h"

namespace fs = std::filesystem;
namespace texts = packer_texts;

namespace {

constexpr int kRcData = 10, kVersion = 16, kManifest = 24;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || in.bad()) throw std::runtime_error(texts::CannotRead(path.filename().string()));
  return bytes.str();
}

// Beside its final name first, so a failed pack leaves no half-written file
// under the name the user takes.
void WriteAll(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(path.string() + " could not be written");
  }
  fs::rename(temporary, path);
}

std::string Installer(const fs::path& base, const fs::path& scratch, const LiveryFolder& livery) {
  const std::optional<std::string> manifest = ReadProgramResource(base, kManifest, 1);
  if (!manifest) throw std::runtime_error(base.filename().string() + " has no manifest");
  std::vector<ProgramResource> resources{
      {kRcData, kLiveryResource, 0, livery.description},
      {kVersion, L"", 1, VersionResource(livery.values)},
      {kManifest, L"", 1, ManifestFor(*manifest, livery.values)},
  };
  if (!livery.welcome.empty()) resources.push_back({kRcData, kWelcomeResource, 0, livery.welcome});
  fs::copy_file(base, scratch, fs::copy_options::overwrite_existing);
  UpdateProgramResources(scratch, resources);
  std::string bytes = ReadAll(scratch);
  fs::remove(scratch);
  return bytes;
}

}  // namespace

int Pack(const fs::path& livery_folder, const fs::path& out, const KitFiles& kit, std::ostream& report) {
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
  try {
    fs::create_directories(out / data);
    const std::string installer = Installer(kit.installer, out / ("~" + program + ".part"), livery);
    const std::string textures = WriteZip(livery.textures);
    const std::string engine = ReadAll(kit.engine);
    WriteAll(out / data / archive, textures);
    WriteAll(out / data / "UNZDLL.DLL", engine);
    WriteAll(out / program, installer);
    WriteAll(out / (v.name + "-Install-" + v.version + ".zip"),
             WriteZip(SortedWithFolders(
                 {{program, installer}, {data + "/" + archive, textures}, {data + "/UNZDLL.DLL", engine}})));
  } catch (const std::exception& e) {
    report << texts::CannotWrite(out.string(), e.what()) << "\n";
    return 2;
  }
  report << texts::Made((out / program).make_preferred().string(), livery.textures.size()) << "\n";
  return 0;
}
