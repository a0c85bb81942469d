#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: each input goes through a real file, because the readers under
// test take paths. The files live in one temporary folder per process (in memory when
// /dev/shm exists, so the atomic writers' fsync costs nothing).
namespace FuzzSupport {

// The folder, with a trailing "/", created at the first call and removed at exit.
const QString& workDir();
// Writes the bytes to workDir() + name, replacing the file, and returns its path.
QString writeInput(const QString& name, const uint8_t* data, size_t size);
QByteArray bytes(const uint8_t* data, size_t size);

// An invariant of the code under test does not hold: report it and abort, so the fuzzer
// keeps the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

} // namespace FuzzSupport

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
