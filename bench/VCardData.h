#pragma once

#include <QString>
#include <cstdint>

// The benchmark's address book: the generated addresses as one vCard 3.0 file, every tenth
// card with a photo of about 6 kB (folded base64, as mail clients write them).
namespace VCardData {

void writeFile(const QString& path, std::int64_t n);

} // namespace VCardData
