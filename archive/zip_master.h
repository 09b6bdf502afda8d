// The archive component: lists an archive's entries and hands extractions
// to the extraction engine library, which it loads at run time.
#pragma once

#include <string>
#include <vector>

#include "archive/archive_host.h"

enum class ExtrOption { ExtrDirNames, ExtrOverWrite, ExtrFreshen, ExtrUpdate, ExtrTest };

class TZipMaster {
 public:
  explicit TZipMaster(ArchiveHost& host);
  ~TZipMaster();
  TZipMaster(const TZipMaster&) = delete;
  TZipMaster& operator=(const TZipMaster&) = delete;

  void SetZipFileName(const std::string& path);  // reads the central directory at once
  void SetDLLDirectory(const std::string& dir);  // one trailing backslash removed
  void LoadExtractEngine();
  int EntryCount() const;                         // folder entries not counted
  std::vector<std::string>& FSpecArgs();
  void SetExtrBaseDir(const std::string& dir);
  void AddExtrOption(ExtrOption option);
  void ExtractFiles();
  int ExtractedCount() const;
  void RequestCancel();  // asks the engine to stop at its next callback

 private:
  struct Impl;
  Impl* impl_;
};
