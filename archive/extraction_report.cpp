/*
 * Sorts the engine's callbacks into write faults and other skipped entries, keeping the first text
 * of each kind and a count of the second. Reports turns them into at most two texts, the write
 * fault first.
 */
#include "archive/extraction_report.h"

#include "archive/archive_platform.h"
#include "archive/zip_master_texts.h"
#include "engine/unzdll.h"

namespace texts = zip_master_texts;
namespace platform = archive_platform;

void ExtractionReport::NoteMessage(int32_t code, const char* text) {
  err_code_ = code;
  message_ = text ? platform::InstallerText(text) : std::string();
  // Later write faults still replace message_, but the first one stays for the report.
  if (code == UNZ_ERR_WRITE && write_fault_.empty()) write_fault_ = message_;
}

void ExtractionReport::NoteSkipped(int32_t code, const char* entry, const char* text) {
  if (code == UNZ_SKIP_EXISTS) return;  // kept, as the options asked
  std::string reason = text ? text : "";
  if (code == UNZ_SKIP_WRITE) {
    // Most write faults came with their message first; one without (a
    // folder in the file's place) is a write fault all the same.
    if (write_fault_.empty()) write_fault_ = platform::InstallerText(reason);
    return;
  }
  // The first skip sees 0 and goes on to store its name and reason; later ones are just counted.
  if (not_extracted_++ > 0) return;
  const std::string name = entry ? entry : "";
  const std::string named = "Skipped \"" + name + "\": ";
  // For entry "a.txt", the text 'Skipped "a.txt": bad data' becomes "bad data", as the report
  // names the file itself.
  if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
  first_not_extracted_ = platform::InstallerText(name);
  first_reason_ = platform::InstallerText(reason);
}

std::vector<std::string> ExtractionReport::Reports(const std::string& archive) const {
  std::vector<std::string> reports;
  if (!write_fault_.empty()) reports.push_back(texts::FilesNotWritten(archive, write_fault_));
  if (not_extracted_ == 1)
    reports.push_back(texts::OneFileNotExtracted(first_not_extracted_, archive, first_reason_));
  else if (not_extracted_ > 1)
    reports.push_back(texts::FilesNotExtracted(not_extracted_, archive, first_not_extracted_, first_reason_));
  return reports;
}
