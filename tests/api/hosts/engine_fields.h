// The engine's results as one line's fields, every bit of them (corners as
// their doubles' bits), so that two builds' reads of the same picture can
// be compared as text: the test pictures' program (natively) and the
// engine host (natively and on Windows) write them.
#ifndef BZDECODE_TESTS_API_HOSTS_ENGINE_FIELDS_H
#define BZDECODE_TESTS_API_HOSTS_ENGINE_FIELDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "bzreader.h"

namespace bztest {

// Lower-case hex of size bytes, or of a string's bytes.
std::string Hex(const void* data, size_t size);
std::string Hex(const std::string& text);

// "engine:STATUS:N" and a tab-separated field list for each of the N
// results: format, rows, data columns, level, corrected and filled-in
// codewords, path, mirroring, the corners' bits, the payload, the ECIs
// and the macro block.
std::string EngineFields(bzreader::Status status, const std::vector<bzreader::ReadResult>& results);

}  // namespace bztest

#endif
