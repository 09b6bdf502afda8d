// The archive component: lists an archive's entries and hands extractions
// to the extraction engine library, which it loads at run time.
//
// It is always attended and quiet: problems are reported through the host's
// message box, passwords are asked through the host, and no progress or
// trace reports are made. Folder-only entries are never listed.
#pragma once

#include <memory>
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
  int EntryCount() const;  // folder entries not counted
  std::vector<std::string>& FSpecArgs();
  void SetExtrBaseDir(const std::string& dir);
  void AddExtrOption(ExtrOption option);
  void ExtractFiles();
  int ExtractedCount() const;
  void RequestCancel();  // asks the engine to stop at its next callback

  const std::string& ZipFileName() const;
  const std::string& DLLDirectory() const;
  const std::string& ExtrBaseDir() const;
  bool HasExtrOption(ExtrOption option) const;
  // The names of the listed entries, as stored (UTF-8).
  std::vector<std::string> EntryNames() const;
  // The engine's last message during an extraction (its UNZ_ERR_* code and
  // text); 0 and empty when it reported nothing.
  int ErrCode() const;
  const std::string& Message() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
