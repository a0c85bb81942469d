#pragma once

#include <QString>
#include <QStringList>

struct MergeData;
struct XmlNode;

// Serial letters from an OpenDocument text: every «FieldName» (names compared ignoring
// case of a to z) is replaced by the record's value and paragraphs left empty by it are
// dropped. A letter or envelope repeats the document body once per record, each on a new
// page; a label sheet (all fields inside the cells of one table) fills the cells in reading
// order, one label per record, and repeats the sheet as often as needed.
namespace OdtMerge {

enum class Layout { Letter, LabelSheet };

struct Result {
    Layout layout = Layout::Letter;
    int records = 0;
    int pages = 0;
    // The headers or footers changed: each letter got master pages of its own for their
    // fields, or the page counts in them were set.
    bool headersMerged = false;
    // The records (counted from 1 in merge order) whose text is longer than the label or
    // address field it went into: every line is written, but the word processor cuts it off.
    QList<int> overfull;
};

// The field names a document uses, in order of appearance; a QuillonError when it is no
// valid OpenDocument text.
QStringList fieldNames(const QString& documentPath);

// Refuses a target that is the document itself, a read-only file or a document open in a
// word processor, as merge does before it writes; a QuillonError says which.
void checkOutput(const QString& documentPath, const QString& outputPath);

// Merges the document with the records and writes the result; the document is only read.
Result merge(const QString& documentPath, const MergeData& data, const QString& outputPath);

// The merged document's place: "<name>-Serienbrief.odt" in the letters folder, or, while
// that is open in a word processor, "<name>-Serienbrief (2).odt" and so on.
QString outputPathFor(const QString& documentPath, const QString& lettersDir);

// True while a word processor has the document open (its lock file stands beside it).
bool isOpenInWordProcessor(const QString& path);
QString lockFile(const QString& path);

QString noFieldsMessage(const QString& documentPath);

// What the user is told about records too long for their label or address field; empty
// when every record fit.
QString overfullMessage(const Result& result, const MergeData& data);

// The same merge on a parsed content.xml and, for the headers and footers, styles.xml.
Result mergeContent(XmlNode& content, const MergeData& data, XmlNode* styles = nullptr);

} // namespace OdtMerge
