// What the engine's tests share: fixture bytes, scratch folders, UTF-8 paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

using Bytes = std::string;

std::filesystem::path FromUtf8(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

Bytes Fixture(const std::string& name);
Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);

// A fresh, empty folder for one test, relative to the working folder.
std::filesystem::path Scratch(const std::string& name);

// Every file below root by relative path ('/' between parts) and its
// content; folders as "name/" with an empty content.
std::map<std::string, Bytes> Tree(const std::filesystem::path& root);

// Offsets inside an archive, for corruptions: the n-th (from 0) central and
// local header, and the first byte of the n-th entry's data.
size_t CentralHeader(const Bytes& zip, int n);
size_t LocalHeader(const Bytes& zip, int n);
size_t EntryData(const Bytes& zip, int n);
void Put32(Bytes& zip, size_t at, uint32_t value);
uint32_t Get32(const Bytes& zip, size_t at);

// The contents that make_fixtures.py stores; inline, so that they are set
// before any table that names them.
inline const Bytes kStored = "stored content\n";
inline const Bytes kSmall = "small\n";
inline const Bytes kDeflated = [] {
  Bytes s;
  for (int i = 0; i < 200; ++i) s += "deflated line of a livery texture\n";
  return s;
}();
