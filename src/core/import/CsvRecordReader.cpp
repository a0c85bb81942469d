#include "core/import/CsvRecordReader.h"

#include "core/foundations/QuillonError.h"
#include "core/import/TextLineReader.h"

namespace {

bool blank(QStringView text) {
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

QStringView trimmed(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

} // namespace

CsvRecordReader::CsvRecordReader(TextLineReader& lines, QStringView delimiters)
    : m_lines(lines), m_delimiters(delimiters.toString()) {
    m_single = m_delimiters.size() == 1;
    if (m_single)
        m_delimiter = m_delimiters[0];
}

bool CsvRecordReader::next(std::vector<QStringView>& values) {
    do {
        m_first = m_lines.lineIndex() + 1;
        if (!m_lines.next(&m_line))
            return false;
    } while (blank(m_line));
    values.clear();
    if (!m_line.contains(u'"')) {
        // Most lines quote nothing: their values are views of the line itself.
        const QStringView line = m_line;
        qsizetype start = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (isDelimiter(line[i])) {
                values.push_back(trimmed(line.mid(start, i - start)));
                start = i + 1;
            }
        }
        values.push_back(trimmed(line.mid(start)));
        return true;
    }
    parse();
    const QStringView all = m_values;
    for (const auto& [start, length] : m_spans)
        values.push_back(all.mid(start, length));
    return true;
}

void CsvRecordReader::notClosed(qint64 line) const {
    throw QuillonError(
        QStringLiteral("Das Anführungszeichen in Zeile %1 wird nicht geschlossen.").arg(line + 1));
}

// Appends the quoted value whose opening quote stands at `at`, reading further lines while
// it stays open; returns where the rest of its line starts.
qsizetype CsvRecordReader::quoted(qsizetype at) {
    const qint64 opened = m_lines.lineIndex();
    qsizetype i = at + 1;
    for (;;) {
        const qsizetype close = m_line.indexOf(u'"', i);
        if (close < 0) {
            m_values.append(QStringView(m_line).mid(i));
            m_values.append(m_lines.lineEnd());
            if (m_values.size() > kMaxRecordChars || !m_lines.next(&m_line))
                notClosed(opened);
            i = 0;
            continue;
        }
        m_values.append(QStringView(m_line).mid(i, close - i));
        if (close + 1 < m_line.size() && m_line[close + 1] == u'"') {
            m_values.append(u'"');
            i = close + 2;
            continue;
        }
        return close + 1;
    }
}

void CsvRecordReader::parse() {
    m_values.clear();
    m_spans.clear();
    qsizetype i = 0;
    for (;;) {
        const qsizetype start = m_values.size();
        qsizetype at = i;
        while (at < m_line.size() && m_line[at].unicode() <= 32 && !isDelimiter(m_line[at]))
            ++at;
        if (at < m_line.size() && m_line[at] == u'"') {
            at = quoted(at);
            // Text after the closing quote (not what others write) is kept, blanks around it not.
            qsizetype end = at;
            while (end < m_line.size() && !isDelimiter(m_line[end]))
                ++end;
            m_values.append(trimmed(QStringView(m_line).mid(at, end - at)));
            at = end;
        } else {
            qsizetype end = at;
            while (end < m_line.size() && !isDelimiter(m_line[end]))
                ++end;
            m_values.append(trimmed(QStringView(m_line).mid(at, end - at)));
            at = end;
        }
        m_spans.emplace_back(start, m_values.size() - start);
        if (at >= m_line.size())
            return;
        i = at + 1; // past the delimiter; one at the very end leaves an empty last value
    }
}
