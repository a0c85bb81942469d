#pragma once

#include "core/letters/OdtMerge.h"
#include "core/letters/XmlTree.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <vector>

// The pieces of the letter merge, for its own files only: fields and paragraphs
// (OdtMergeFields.cpp), letter copies (OdtMergeLetters.cpp) and label sheets
// (OdtMergeLabels.cpp); OdtMerge.cpp picks the layout.
namespace OdtMerge::Internal {

// ---- fields and paragraphs -------------------------------------------------------------

inline bool isParagraph(const XmlNode& node) {
    return node.is(u"text:p") || node.is(u"text:h");
}

// Elements whose text belongs to the paragraph around them.
inline bool isInline(const XmlNode& node) {
    return node.is(u"text:span") || node.is(u"text:a") || node.is(u"text:meta") ||
           node.is(u"text:ruby") || node.is(u"text:ruby-base");
}

// The text of a paragraph with that of its spans.
QString flatText(XmlNode& paragraph);

// Frames, tables, notes and other objects inside the node.
bool holdsObject(const XmlNode& node);

// Counts the fields of the nodes and all below them: paragraphs anywhere, frames and cells
// included.
int countFields(std::span<XmlNode> nodes);

// The field names, each once (compared ignoring case of a to z), in order of appearance.
void collectFieldNames(std::span<XmlNode> nodes, QStringList& names);

// Field name (upper-cased a to z) -> position of its value.
using FieldIndex = QHash<QString, int>;

FieldIndex indexFields(const QStringList& names);

struct Record {
    const FieldIndex& index;
    const QStringList* values; // none: every field becomes empty
};

// Replaces the fields in the node's paragraphs and drops those the fields left empty.
void mergeContainer(XmlNode& node, const Record& record);

// ---- letter copies ---------------------------------------------------------------------

// Styles the copies need beside the document's own: a copy of an element's style with a
// few properties set, made once per style and purpose.
class CopyStyles {
public:
    explicit CopyStyles(XmlNode& automaticStyles) : m_styles(automaticStyles) {}

    // Makes the element start a page through a copy of its style: with a break before it,
    // with the given master page (its header and footer), or both; false for an element
    // that cannot carry either.
    bool startPage(XmlNode& element, bool pageBreak, const QString& master);

    // The same for the nodes: through their first element, or, when that is a list or a
    // section, through an empty paragraph in front of it.
    void startPage(std::vector<XmlNode>& nodes, bool pageBreak, const QString& master);

    // A shape keeps its place on the page also when anchored to a paragraph.
    void placeOnPage(XmlNode& shape);

private:
    static XmlNode& propertiesOf(XmlNode& style, const QString& properties);
    void derive(XmlNode& element, const QString& attribute, const QString& family,
                const QString& purpose, const std::function<void(XmlNode&)>& change);
    bool styleNamed(const QString& name) const;

    int m_counter = 0;
    XmlNode& m_styles;
    QHash<QString, QString> m_made;
};

// The text a layout makes: shapes anchored to a page, which word processors read only
// before the text's first paragraph, and the rest in reading order.
struct MergedText {
    std::vector<XmlNode> pageShapes;
    std::vector<XmlNode> text;
};

// One copy of the body per record, each on a new page, with headers and footers of its own
// when those of the document (styles, the parsed styles.xml, if any) hold fields. Sets the
// pages and headersMerged of the result.
MergedText mergeLetters(std::vector<XmlNode>& body, const MergeData& data, XmlNode& automaticStyles,
                        XmlNode* styles, Result& result);

// ---- label sheets ----------------------------------------------------------------------

// The position of the table among the body's nodes that is a label sheet, or -1 when the
// body is a letter.
int findLabelSheet(std::vector<XmlNode>& body);

// The body with the sheet at that position filled with one record per label, repeated as
// often as the records need; what stands around it appears once. Sets the pages of the
// result.
std::vector<XmlNode> mergeLabels(std::vector<XmlNode>& body, size_t sheet, const MergeData& data,
                                 XmlNode& automaticStyles, Result& result);

} // namespace OdtMerge::Internal
