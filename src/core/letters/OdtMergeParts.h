#pragma once

#include "core/letters/OdtMerge.h"
#include "core/letters/XmlTree.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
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

class TopSpacing;

struct Record {
    const FieldIndex& index;
    const QStringList* values; // none: every field becomes empty
    // When set, a dropped paragraph's space above goes to the next paragraph kept.
    TopSpacing* spacing = nullptr;

    // The value of a field of the data or a computed one (the data's own field of that name
    // wins); none for a name the merge does not know, which stays as it is.
    std::optional<QString> valueOf(const QString& upperName) const;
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
    // with the given master page (its header and footer), or both, and with the page
    // numbers starting again at 1 when asked; false for an element that cannot carry them.
    bool startPage(XmlNode& element, bool pageBreak, const QString& master,
                   bool restartNumbers = false);

    // The same for the nodes: through their first element, or, when that is a list or a
    // section, through an empty paragraph in front of it.
    void startPage(std::vector<XmlNode>& nodes, bool pageBreak, const QString& master,
                   bool restartNumbers = false);

    // A shape keeps its place on the page also when anchored to a paragraph.
    void placeOnPage(XmlNode& shape);

    // The paragraph gets at least that space above it.
    void setTopMargin(XmlNode& paragraph, const QString& margin);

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

// ---- does the address fit ---------------------------------------------------------------

// Estimates whether the text of a cell in a row of fixed height, or of a frame, takes more
// room than it has: a label or an address field that a long address overfills, which a word
// processor cuts off without a word.
class FitCheck {
public:
    FitCheck(const XmlNode& automaticStyles, const XmlNode* stylesDocument);

    // A cell or frame text box of known size (points, paddings taken off).
    struct Box {
        XmlNode* node;
        double height;
        double width;
    };

    // The boxes among and below the node's children, in document order.
    std::vector<Box> boxes(XmlNode& node) const;
    bool overflows(const Box& box) const;

    // A property of a style, from its parents or the family's default when it has none.
    QString property(const QString& family, const QString& name, const QString& properties,
                     const QString& attribute) const;
    // A length in points; 0 for one that cannot be read (a percentage, nothing).
    static double points(const QString& length);

private:
    const XmlNode* style(const QString& family, const QString& name) const;
    double padding(const QString& family, const QString& name, const QString& properties,
                   const QString& side) const;
    void collectBoxes(XmlNode& node, std::vector<Box>& boxes) const;
    void collectTableBoxes(XmlNode& table, std::vector<Box>& boxes) const;
    double textHeight(XmlNode& node, double width) const;

    std::vector<const XmlNode*> m_lists;
    const XmlNode* m_common = nullptr;
    // "family\nname" -> list and position; the lists only grow during a merge, so positions
    // stay and new styles are indexed when a name is missed.
    mutable QHash<QString, std::pair<size_t, size_t>> m_index;
    mutable std::vector<size_t> m_indexed;
};

// The space above the first line of a block (an envelope's address placed by the spacing
// of its first line) stays when the merge drops that line: the next paragraph kept takes it.
class TopSpacing {
public:
    TopSpacing(const FitCheck& styles, CopyStyles& copies) : m_styles(styles), m_copies(copies) {}
    // The space above a paragraph, resolved through its styles; empty for none.
    QString of(const XmlNode& paragraph) const;
    void give(XmlNode& paragraph, const QString& margin);

private:
    const FitCheck& m_styles;
    CopyStyles& m_copies;
};

// ---- label sheets ----------------------------------------------------------------------

// The position of the table among the body's nodes that is a label sheet, or -1 when the
// body is a letter.
int findLabelSheet(std::vector<XmlNode>& body);

// The body with the sheet at that position filled with one record per label, repeated as
// often as the records need; what stands around it appears once. Sets the pages of the
// result.
std::vector<XmlNode> mergeLabels(std::vector<XmlNode>& body, size_t sheet, const MergeData& data,
                                 XmlNode& automaticStyles, XmlNode* styles, Result& result);

} // namespace OdtMerge::Internal
