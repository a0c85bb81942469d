#pragma once

#include "BenchData.h"

#include <QString>
#include <cstdint>

// The benchmark's addresses as another program's tables: a dBase file written with shapelib
// and a Paradox file written with pxlib, Windows-1252, one text field per AddressGenerator
// column, as wide as the shipped profile makes it.
namespace TableFileData {

void writeDbaseFile(const QString& path, std::int64_t n, const BenchData::Poll& poll = {});
void writeParadoxFile(const QString& path, std::int64_t n, const BenchData::Poll& poll = {});

// Where the benchmark keeps them, beside the delimited file.
QString dbasePath(const QString& csvPath);
QString paradoxPath(const QString& csvPath);

} // namespace TableFileData
