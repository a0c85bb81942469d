// The table list of a database (<db>.ini): every table name it gives is either refused or a
// plain name whose files all lie in the data folder.
#include "DescriptorTarget.h"
#include "core/definitions/Descriptors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzDescriptor(QStringLiteral("Database.ini"), data, size,
                          [](const QString& path, const QStringList& lines) {
                              const QString dataDir = FuzzSupport::workDir();
                              // Table numbers run from 1 to tableCount; a refused name skips to
                              // the next number instead of ending the input.
                              const int count = TableList::tableCount(lines);
                              for (int n = 1; n <= count; ++n) {
                                  QString name;
                                  try {
                                      name = TableList::tableName(lines, n, path);
                                  } catch (const QuillonError&) {
                                      continue;
                                  }
                                  // Every file derived from an accepted name, the table, profile,
                                  // presets, choices and log file, is checked against the data
                                  // folder, so a name that led any of them outside it is caught.
                                  for (const QString& file :
                                       {DescriptorPaths::tableFile(dataDir, name),
                                        DescriptorPaths::profileFile(dataDir, name),
                                        DescriptorPaths::presetsFile(dataDir, name),
                                        DescriptorPaths::choicesFile(dataDir, name),
                                        DescriptorPaths::logFile(dataDir, name)})
                                      requireInsideDataDir(dataDir, file);
                              }
                          });
}
