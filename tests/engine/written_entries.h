// Entries for the tests' own ZIP writer as the engine's tests shape them:
// deflated at level 9 or stored, and traditional encryption with a chosen
// password, written from the application note (6.1) with zlib's CRC, so
// that the engine is held against zlib and the note, not against itself.
#pragma once

#include <string>

#include "tests/engine/engine_fixture.h"
#include "testkit/zip_writer.h"

// An entry of data, deflated at level 9 unless stored; encrypted when the
// password is not empty.
reference::EntrySpec Entry(const std::string& name, const Bytes& data, bool deflate = true,
                           const std::string& password = "");

// A password other than right that decrypts right's encryption header
// for data to a matching check byte: one wrong password in 256 passes
// that check (application note 6.1.6).
std::string WrongPasswordPassingTheHeaderCheck(const Bytes& data, const std::string& right);
