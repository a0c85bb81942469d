// The reading side of the text import on any file: the line reader, the line preparation
// and the word splitting, without a table. The first byte picks the delimiters. The fast
// splitter must agree with ExtractWord, which the import's column numbers are defined by,
// and the reader must give exactly the lines its opening scan counted.
#include "FuzzSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/TextImport.h"
#include "core/import/TextLineReader.h"

#include <vector>

namespace {

const QString kDelimiterChoices[] = {
    QStringLiteral(";"), QStringLiteral(";,"),  QStringLiteral("\t"), QStringLiteral(" |"),
    QStringLiteral(","), QStringLiteral("ä\""), QStringLiteral(";;"), QString(),
};

void checkLine(const QString& line, const QString& delimiters) {
    const QString prepared = TextImport::prepareLine(line);
    std::vector<QStringView> words;
    TextImport::splitWords(prepared, delimiters, words);
    const int checked = qMin(static_cast<int>(words.size()) + 1, 64);
    for (int n = 1; n <= checked; ++n) {
        const QString expected = ExtractWord(n, prepared, delimiters);
        const QString got = n <= static_cast<int>(words.size())
                                ? words[static_cast<size_t>(n - 1)].toString()
                                : QString();
        if (got != expected)
            FuzzSupport::fail("splitWords disagrees with ExtractWord",
                              QStringLiteral("word %1 of \"%2\": \"%3\" instead of \"%4\"")
                                  .arg(n)
                                  .arg(prepared.left(200), got.left(100), expected.left(100)));
        const QStringView value = TextImport::fieldValue(words, n);
        if (!value.isEmpty() && (value.front().unicode() <= 32 || value.back().unicode() <= 32))
            FuzzSupport::fail("field value not trimmed", value.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString delimiters = size > 0 ? kDelimiterChoices[data[0] % 8] : QStringLiteral(";");
    const QString path = FuzzSupport::writeInput(QStringLiteral("import.txt"), data, size);
    try {
        TextLineReader reader(path);
        const qint64 expectedLines = reader.lineCount();
        QString line;
        qint64 lines = 0;
        while (reader.next(&line)) {
            if (reader.lineIndex() != lines)
                FuzzSupport::fail("line index skips");
            ++lines;
            checkLine(line, delimiters);
        }
        if (lines != expectedLines)
            FuzzSupport::fail("line count differs from the opening scan",
                              QStringLiteral("%1 read, %2 counted").arg(lines).arg(expectedLines));
    } catch (const QuillonError&) {
    }
    return 0;
}
