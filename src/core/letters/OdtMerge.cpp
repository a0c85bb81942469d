#include "OdtMerge.h"

#include "MergeData.h"
#include "OdtPackage.h"
#include "XmlTree.h"
#include "foundations/QuillonError.h"
#include "foundations/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace OdtMerge {

namespace {

constexpr QChar kOpen = QChar(0x00AB);
constexpr QChar kClose = QChar(0x00BB);
// Stand for a line break, a tab and a repeated space inside a value until the text nodes
// are split at them.
constexpr QChar kBreak = QChar(0x2028);
constexpr QChar kTab = QChar(0xE001);
constexpr QChar kSpace = QChar(0xE002);
constexpr int kMaxFieldName = 64;
constexpr qint64 kMaxLabelCells = 1000;

struct FieldMatch {
    qsizetype start;
    qsizetype end; // past the closing guillemet
    QString name;
};

// Every «Name» in a text, without nesting and with a name of sensible length.
std::vector<FieldMatch> findFields(const QString& text) {
    std::vector<FieldMatch> matches;
    qsizetype from = 0;
    while ((from = text.indexOf(kOpen, from)) >= 0) {
        const qsizetype close = text.indexOf(kClose, from + 1);
        if (close < 0)
            break;
        const qsizetype reopened = text.indexOf(kOpen, from + 1);
        if (reopened >= 0 && reopened < close) {
            from = reopened;
            continue;
        }
        const QString name = text.mid(from + 1, close - from - 1);
        if (!Trim(name).isEmpty() && name.size() <= kMaxFieldName)
            matches.push_back({from, close + 1, Trim(name)});
        from = close + 1;
    }
    return matches;
}

bool isParagraph(const XmlNode& node) {
    return node.is(u"text:p") || node.is(u"text:h");
}

// Elements whose text belongs to the paragraph around them.
bool isInline(const XmlNode& node) {
    return node.is(u"text:span") || node.is(u"text:a") || node.is(u"text:meta") ||
           node.is(u"text:ruby") || node.is(u"text:ruby-base");
}

void collectTexts(XmlNode& node, std::vector<XmlNode*>& texts) {
    for (XmlNode& child : node.children) {
        if (child.isText())
            texts.push_back(&child);
        else if (isInline(child))
            collectTexts(child, texts);
    }
}

QString flatText(XmlNode& paragraph) {
    std::vector<XmlNode*> texts;
    collectTexts(paragraph, texts);
    QString text;
    for (const XmlNode* t : texts)
        text += t->text;
    return text;
}

bool holdsObject(const XmlNode& node) {
    for (const XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (child.name.startsWith(u"draw:") || child.name.startsWith(u"table:") ||
            child.name.startsWith(u"office:") || child.is(u"text:note") || holdsObject(child))
            return true;
    }
    return false;
}

// Counts the fields of the nodes and all below them: paragraphs anywhere, frames and cells
// included.
int countFields(std::span<XmlNode> nodes) {
    int count = 0;
    for (XmlNode& node : nodes) {
        if (node.isText())
            continue;
        if (isParagraph(node))
            count += static_cast<int>(findFields(flatText(node)).size());
        count += countFields(node.children);
    }
    return count;
}

void collectFieldNames(std::span<XmlNode> nodes, QStringList& names) {
    for (XmlNode& node : nodes) {
        if (node.isText())
            continue;
        if (isParagraph(node))
            for (const FieldMatch& m : findFields(flatText(node)))
                if (!names.contains(m.name, Qt::CaseInsensitive))
                    names.append(m.name);
        collectFieldNames(node.children, names);
    }
}

// Field name (upper-cased a to z) -> position of its value.
using FieldIndex = QHash<QString, int>;

FieldIndex indexFields(const QStringList& names) {
    FieldIndex index;
    for (int i = 0; i < names.size(); ++i)
        if (!index.contains(AsciiUpper(names[i])))
            index.insert(AsciiUpper(names[i]), i);
    return index;
}

// In OpenDocument text a line break, a tab and every space after the first of a run are
// elements; a value carries them as markers until its text nodes are split.
QString valueText(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            text += kBreak;
        } else if (c == u'\t') {
            text += kTab;
        } else if (c == u' ' && i > 0 && value[i - 1] == u' ') {
            text += kSpace;
        } else {
            text += c;
        }
    }
    return text;
}

bool isMarker(QChar c) {
    return c == kBreak || c == kTab || c == kSpace;
}

bool hasMarker(const QString& text) {
    return std::any_of(text.begin(), text.end(), isMarker);
}

// Splits text nodes holding markers into text, line breaks, tabs and spaces.
void expandMarkers(XmlNode& node) {
    bool any = false;
    for (const XmlNode& child : node.children)
        if ((child.isText() && hasMarker(child.text)) || isInline(child))
            any = true;
    if (!any)
        return;
    std::vector<XmlNode> children;
    for (XmlNode& child : node.children) {
        if (!child.isText() || !hasMarker(child.text)) {
            if (isInline(child))
                expandMarkers(child);
            children.push_back(std::move(child));
            continue;
        }
        const QString& text = child.text;
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isMarker(text[i])) {
                plain += text[i];
                continue;
            }
            if (!plain.isEmpty())
                children.push_back(XmlNode::textNode(std::exchange(plain, QString())));
            if (text[i] == kBreak) {
                children.push_back(XmlNode::element(QStringLiteral("text:line-break")));
            } else if (text[i] == kTab) {
                children.push_back(XmlNode::element(QStringLiteral("text:tab")));
            } else {
                int run = 1;
                while (i + 1 < text.size() && text[i + 1] == kSpace) {
                    ++run;
                    ++i;
                }
                XmlNode spaces = XmlNode::element(QStringLiteral("text:s"));
                if (run > 1)
                    spaces.setAttribute(QStringLiteral("text:c"), QString::number(run));
                children.push_back(std::move(spaces));
            }
        }
        if (!plain.isEmpty())
            children.push_back(XmlNode::textNode(plain));
    }
    node.children = std::move(children);
}

// The lines of a paragraph written with line breaks: ranges of its children between them.
std::vector<std::pair<size_t, size_t>> lineRanges(const XmlNode& paragraph) {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t from = 0;
    for (size_t i = 0; i < paragraph.children.size(); ++i)
        if (paragraph.children[i].is(u"text:line-break")) {
            ranges.push_back({from, i});
            from = i + 1;
        }
    ranges.push_back({from, paragraph.children.size()});
    return ranges;
}

QString rangeText(XmlNode& paragraph, std::pair<size_t, size_t> range) {
    QString text;
    for (size_t i = range.first; i < range.second; ++i) {
        XmlNode& child = paragraph.children[i];
        if (child.isText())
            text += child.text;
        else if (isInline(child))
            text += flatText(child);
    }
    return text;
}

bool rangeHoldsObject(const XmlNode& paragraph, std::pair<size_t, size_t> range) {
    XmlNode part;
    for (size_t i = range.first; i < range.second; ++i)
        part.children.push_back(paragraph.children[i]);
    return holdsObject(part);
}

// Drops the lines that held fields and are empty now, each with one of its line breaks.
void dropEmptyLines(XmlNode& paragraph, const std::vector<bool>& hadField) {
    const auto ranges = lineRanges(paragraph);
    if (ranges.size() < 2 || ranges.size() != hadField.size())
        return;
    std::vector<bool> drop(paragraph.children.size(), false);
    size_t kept = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (!hadField[k] || !Trim(rangeText(paragraph, ranges[k])).isEmpty() ||
            rangeHoldsObject(paragraph, ranges[k])) {
            ++kept;
            continue;
        }
        for (size_t i = ranges[k].first; i < ranges[k].second; ++i)
            drop[i] = true;
        // The break after the line, or before it for the last line.
        if (k + 1 < ranges.size())
            drop[ranges[k].second] = true;
        else if (ranges[k].first > 0)
            drop[ranges[k].first - 1] = true;
    }
    if (kept == 0)
        return; // the paragraph as a whole goes
    std::vector<XmlNode> children;
    for (size_t i = 0; i < paragraph.children.size(); ++i)
        if (!drop[i])
            children.push_back(std::move(paragraph.children[i]));
    paragraph.children = std::move(children);
}

struct Record {
    const FieldIndex& index;
    const QStringList* values; // none: every field becomes empty
};

void mergeContainer(XmlNode& node, const Record& record);

// Replaces the fields of one paragraph; true when it held a known field.
bool mergeParagraph(XmlNode& paragraph, const Record& record) {
    std::vector<XmlNode*> texts;
    collectTexts(paragraph, texts);
    std::vector<qsizetype> starts;
    QString flat;
    for (const XmlNode* t : texts) {
        starts.push_back(flat.size());
        flat += t->text;
    }
    const std::vector<FieldMatch> matches = findFields(flat);
    std::vector<bool> lineHadField;
    for (const auto& range : lineRanges(paragraph))
        lineHadField.push_back(!findFields(rangeText(paragraph, range)).empty());
    bool replaced = false;
    const auto nodeAt = [&](qsizetype position) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), position);
        return static_cast<size_t>(it - starts.begin()) - 1;
    };
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        const auto field = record.index.constFind(AsciiUpper(m->name));
        if (field == record.index.constEnd())
            continue;
        const QString value =
            record.values ? valueText(record.values->value(field.value())) : QString();
        const size_t first = nodeAt(m->start);
        const size_t last = nodeAt(m->end - 1);
        XmlNode& head = *texts[first];
        const qsizetype offset = m->start - starts[first];
        if (first == last) {
            head.text.replace(offset, m->end - m->start, value);
        } else {
            head.text = head.text.left(offset) + value;
            for (size_t i = first + 1; i < last; ++i)
                texts[i]->text.clear();
            XmlNode& tail = *texts[last];
            tail.text = tail.text.mid(m->end - starts[last]);
        }
        replaced = true;
    }
    if (replaced) {
        dropEmptyLines(paragraph, lineHadField);
        expandMarkers(paragraph);
    }
    // Frames and other objects inside the paragraph have paragraphs of their own.
    std::function<void(XmlNode&)> objects = [&](XmlNode& node) {
        for (XmlNode& child : node.children) {
            if (child.isText())
                continue;
            if (isInline(child))
                objects(child);
            else
                mergeContainer(child, record);
        }
    };
    objects(paragraph);
    return replaced;
}

void mergeContainer(XmlNode& node, const Record& record) {
    std::vector<XmlNode> kept;
    kept.reserve(node.children.size());
    const XmlNode* dropped = nullptr;
    XmlNode firstDropped;
    for (XmlNode& child : node.children) {
        if (!child.isText()) {
            child.removeAttribute(QStringLiteral("xml:id"));
            if (child.is(u"text:soft-page-break"))
                continue;
            if (isParagraph(child)) {
                if (mergeParagraph(child, record) && Trim(flatText(child)).isEmpty() &&
                    !holdsObject(child)) {
                    if (!dropped) {
                        firstDropped = XmlNode::element(child.name);
                        firstDropped.attributes = child.attributes;
                        dropped = &firstDropped;
                    }
                    continue;
                }
            } else {
                mergeContainer(child, record);
            }
        }
        kept.push_back(std::move(child));
    }
    // A table cell, a header or a footer keeps one paragraph, or word processors show it
    // broken.
    if (dropped &&
        (node.is(u"table:table-cell") || node.name.startsWith(u"style:header") ||
         node.name.startsWith(u"style:footer")) &&
        std::none_of(kept.begin(), kept.end(), [](const XmlNode& n) { return !n.isText(); }))
        kept.push_back(firstDropped);
    node.children = std::move(kept);
}

// ---- page breaks ----------------------------------------------------------------------

// Shapes anchored to a page (a logo, a fold mark) name the page they stand on; each copy
// of the letter begins on a new page, so its shapes move on by the pages a copy takes.
bool isPageAnchored(const XmlNode& node) {
    return !node.isText() && node.attribute(QStringLiteral("text:anchor-type")) == u"page";
}

int anchorPage(const XmlNode& node) {
    return std::max(1, node.attribute(QStringLiteral("text:anchor-page-number")).toInt());
}

// The first element in the text's flow; shapes anchored to the page stand outside it.
XmlNode* firstElement(std::vector<XmlNode>& nodes) {
    for (XmlNode& n : nodes)
        if (!n.isText() && !isPageAnchored(n))
            return &n;
    return nullptr;
}

// Page breaks inside the text: those the word processor marked where its layout broke
// the page when it saved, and those its styles force.
struct BreakStyleNames {
    QSet<QString> before, after;
};

QString styleOf(const XmlNode& node) {
    return node.attribute(node.name.startsWith(u"table:") ? QStringLiteral("table:style-name")
                                                          : QStringLiteral("text:style-name"));
}

int countPageBreaks(std::span<const XmlNode> nodes, const BreakStyleNames& styles) {
    int count = 0;
    for (const XmlNode& node : nodes) {
        if (node.isText())
            continue;
        if (node.is(u"text:soft-page-break"))
            ++count;
        const QString style = styleOf(node);
        if (!style.isEmpty())
            count += int(styles.before.contains(style)) + int(styles.after.contains(style));
        count += countPageBreaks(node.children, styles);
    }
    return count;
}

// The pages one copy of the letter takes as the document was saved: at least one, more
// for each page break in it or a shape on a later page. Values longer or shorter than the
// document's own text can still change that; the copy's shapes move by this count.
int pagesPerCopy(std::vector<XmlNode>& nodes, const XmlNode& automaticStyles) {
    BreakStyleNames styles;
    for (const XmlNode& style : automaticStyles.children)
        for (const XmlNode& properties : style.children) {
            const QString name = style.attribute(QStringLiteral("style:name"));
            if (properties.attribute(QStringLiteral("fo:break-before")) == u"page")
                styles.before.insert(name);
            if (properties.attribute(QStringLiteral("fo:break-after")) == u"page")
                styles.after.insert(name);
        }
    int pages = 1 + countPageBreaks(nodes, styles);
    // A break before the first element or after the last one starts no page of the copy.
    if (const XmlNode* first = firstElement(nodes);
        first && styles.before.contains(styleOf(*first)))
        --pages;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (!it->isText() && !isPageAnchored(*it)) {
            if (styles.after.contains(styleOf(*it)))
                --pages;
            break;
        }
    for (const XmlNode& node : nodes)
        if (isPageAnchored(node))
            pages = std::max(pages, anchorPage(node));
    return std::max(1, pages);
}

// Styles the copies need beside the document's own: a copy of an element's style with a
// few properties set, made once per style and purpose.
class CopyStyles {
public:
    explicit CopyStyles(XmlNode& automaticStyles) : m_styles(automaticStyles) {}

    // Makes the element start a page through a copy of its style: with a break before it,
    // with the given master page (its header and footer), or both; false for an element
    // that cannot carry either.
    bool startPage(XmlNode& element, bool pageBreak, const QString& master) {
        QString attribute, family, properties;
        if (isParagraph(element)) {
            attribute = QStringLiteral("text:style-name");
            family = QStringLiteral("paragraph");
            properties = QStringLiteral("style:paragraph-properties");
        } else if (element.is(u"table:table")) {
            attribute = QStringLiteral("table:style-name");
            family = QStringLiteral("table");
            properties = QStringLiteral("style:table-properties");
        } else {
            return false;
        }
        const QString purpose = QStringLiteral("page %1 %2").arg(int(pageBreak)).arg(master);
        derive(element, attribute, family, purpose, [&](XmlNode& style) {
            if (pageBreak)
                propertiesOf(style, properties)
                    .setAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
            if (!master.isEmpty())
                style.setAttribute(QStringLiteral("style:master-page-name"), master);
        });
        return true;
    }

    // The same for the nodes: through their first element, or, when that is a list or a
    // section, through an empty paragraph in front of it.
    void startPage(std::vector<XmlNode>& nodes, bool pageBreak, const QString& master) {
        XmlNode* first = firstElement(nodes);
        if (first && startPage(*first, pageBreak, master))
            return;
        XmlNode paragraph = XmlNode::element(QStringLiteral("text:p"));
        startPage(paragraph, pageBreak, master);
        nodes.insert(nodes.begin(), std::move(paragraph));
    }

    // A shape keeps its place on the page also when anchored to a paragraph.
    void placeOnPage(XmlNode& shape) {
        derive(shape, QStringLiteral("draw:style-name"), QStringLiteral("graphic"),
               QStringLiteral("on page"), [](XmlNode& style) {
                   XmlNode& props = propertiesOf(style, QStringLiteral("style:graphic-properties"));
                   props.setAttribute(QStringLiteral("style:vertical-rel"), QStringLiteral("page"));
                   props.setAttribute(QStringLiteral("style:horizontal-rel"),
                                      QStringLiteral("page"));
               });
    }

private:
    static XmlNode& propertiesOf(XmlNode& style, const QString& properties) {
        if (XmlNode* props = style.child(properties))
            return *props;
        style.children.insert(style.children.begin(), XmlNode::element(properties));
        return style.children.front();
    }

    void derive(XmlNode& element, const QString& attribute, const QString& family,
                const QString& purpose, const std::function<void(XmlNode&)>& change) {
        const QString original = element.attribute(attribute);
        const QString key = purpose + u'\n' + family + u'\n' + original;
        auto it = m_made.constFind(key);
        if (it == m_made.constEnd()) {
            QString name;
            do
                name = QStringLiteral("QuillonPage%1").arg(++m_counter);
            while (styleNamed(name));
            XmlNode style = XmlNode::element(QStringLiteral("style:style"));
            bool copied = false;
            for (const XmlNode& existing : m_styles.children)
                if (existing.is(u"style:style") &&
                    existing.attribute(QStringLiteral("style:name")) == original &&
                    existing.attribute(QStringLiteral("style:family")) == family) {
                    style = existing;
                    copied = true;
                    break;
                }
            style.setAttribute(QStringLiteral("style:name"), name);
            style.setAttribute(QStringLiteral("style:family"), family);
            if (!copied && !original.isEmpty())
                style.setAttribute(QStringLiteral("style:parent-style-name"), original);
            change(style);
            m_styles.appendChild(std::move(style));
            it = m_made.insert(key, name);
        }
        element.setAttribute(attribute, *it);
    }

    bool styleNamed(const QString& name) const {
        return std::any_of(
            m_styles.children.begin(), m_styles.children.end(),
            [&](const XmlNode& n) { return n.attribute(QStringLiteral("style:name")) == name; });
    }

    int m_counter = 0;
    XmlNode& m_styles;
    QHash<QString, QString> m_made;
};

// The first paragraph of the nodes in reading order, outside shapes anchored to the page.
XmlNode* firstParagraph(std::vector<XmlNode>& nodes) {
    for (XmlNode& node : nodes) {
        if (node.isText() || isPageAnchored(node))
            continue;
        if (isParagraph(node))
            return &node;
        if (XmlNode* inside = firstParagraph(node.children))
            return inside;
    }
    return nullptr;
}

// The shapes of a later copy's first page are anchored to its first paragraph, placed
// relative to that paragraph's page, so they stand on the letter's own first page however
// many pages the letters before it take. Shapes on a copy's later pages, and any in a copy
// without a paragraph, keep a page number, moved on by the pages one copy takes as saved.
void anchorCopyShapes(std::vector<XmlNode>& nodes, int pagesBefore, CopyStyles& styles) {
    XmlNode* paragraph = firstParagraph(nodes);
    std::vector<XmlNode> anchored;
    std::vector<XmlNode> kept;
    for (XmlNode& node : nodes) {
        if (paragraph && isPageAnchored(node) && anchorPage(node) == 1) {
            node.setAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("paragraph"));
            node.removeAttribute(QStringLiteral("text:anchor-page-number"));
            styles.placeOnPage(node);
            anchored.push_back(std::move(node));
        } else {
            if (isPageAnchored(node))
                node.setAttribute(QStringLiteral("text:anchor-page-number"),
                                  QString::number(anchorPage(node) + pagesBefore));
            kept.push_back(std::move(node));
        }
    }
    nodes = std::move(kept);
    if (anchored.empty())
        return;
    // The paragraph was found before the nodes moved; find it again in their new places.
    paragraph = firstParagraph(nodes);
    paragraph->children.insert(paragraph->children.begin(),
                               std::make_move_iterator(anchored.begin()),
                               std::make_move_iterator(anchored.end()));
}

// Word processors expect every table and shape name once.
void renameObjects(XmlNode& node, int copy) {
    for (XmlNode& child : node.children) {
        if (child.isText())
            continue;
        const QString attribute =
            child.is(u"table:table") ? QStringLiteral("table:name") : QStringLiteral("draw:name");
        if (const QString name = child.attribute(attribute); !name.isEmpty())
            child.setAttribute(attribute, QStringLiteral("%1_%2").arg(name).arg(copy));
        renameObjects(child, copy);
    }
}

// ---- label sheets -----------------------------------------------------------------------

// How often a row or cell stands where it is written once.
int repeatOf(const XmlNode& node) {
    const QString attribute =
        node.is(u"table:table-row")    ? QStringLiteral("table:number-rows-repeated")
        : node.is(u"table:table-cell") ? QStringLiteral("table:number-columns-repeated")
                                       : QString();
    const int repeat = attribute.isEmpty() ? 1 : node.attribute(attribute).toInt();
    return repeat > 1 && repeat <= 1000 ? repeat : 1;
}

// The cells of a table with its repeats written out, counted without writing them.
qint64 expandedCellCount(const XmlNode& node) {
    qint64 count = 0;
    for (const XmlNode& child : node.children) {
        if (child.isText() || child.is(u"table:table"))
            continue;
        count += repeatOf(child) * (child.is(u"table:table-cell") ? 1 : expandedCellCount(child));
    }
    return count;
}

// Writes repeated rows and cells out, so that every label has a cell of its own.
void expandRepeats(XmlNode& node) {
    std::vector<XmlNode> children;
    for (XmlNode& child : node.children) {
        // A nested table keeps its own layout.
        if (!child.isText() && !child.is(u"table:table"))
            expandRepeats(child);
        if (const int repeat = repeatOf(child); repeat > 1) {
            child.removeAttribute(QStringLiteral("table:number-rows-repeated"));
            child.removeAttribute(QStringLiteral("table:number-columns-repeated"));
            for (int i = 1; i < repeat; ++i)
                children.push_back(child);
        }
        children.push_back(std::move(child));
    }
    node.children = std::move(children);
}

QString flatTextOfCell(XmlNode& cell) {
    QString text;
    for (XmlNode& child : cell.children)
        if (isParagraph(child))
            text += flatText(child);
    return text;
}

void collectCells(XmlNode& node, std::vector<XmlNode*>& cells) {
    for (XmlNode& child : node.children) {
        if (child.is(u"table:table-cell"))
            cells.push_back(&child);
        else if (!child.isText() && !child.is(u"table:table"))
            collectCells(child, cells);
    }
}

QStringList cellFieldNames(XmlNode& cell) {
    QStringList names;
    collectFieldNames({&cell, 1}, names);
    for (QString& name : names)
        name = AsciiUpper(name);
    names.sort();
    return names;
}

// A table is a label sheet when several cells hold the same fields, or when one cell holds
// fields, every other cell is empty (the labels still to be copied) and the page holds
// nothing else: a letter's address field is such a table too, with the letter around it.
// Any other table with fields is part of a letter's layout, and so is one with fields
// outside its cells (in a covered cell of a merged pair, or between the rows): labels are
// filled cell by cell and such a field would belong to none.
bool isLabelSheet(const XmlNode& table, bool aloneOnPage) {
    // A page holds some dozens of labels, never thousands; such a table is written as it is.
    if (expandedCellCount(table) > kMaxLabelCells)
        return false;
    XmlNode sheet = table;
    expandRepeats(sheet);
    std::vector<XmlNode*> cells;
    collectCells(sheet, cells);
    if (cells.size() < 2)
        return false;
    std::vector<QStringList> names;
    int withFields = 0;
    int fieldsInCells = 0;
    for (XmlNode* cell : cells) {
        names.push_back(cellFieldNames(*cell));
        fieldsInCells += countFields({cell, 1});
        if (!names.back().isEmpty())
            ++withFields;
    }
    if (withFields == 0 || fieldsInCells != countFields({&sheet, 1}))
        return false;
    if (withFields == 1) {
        if (!aloneOnPage)
            return false;
        for (size_t i = 0; i < cells.size(); ++i)
            if (names[i].isEmpty() &&
                (!Trim(flatTextOfCell(*cells[i])).isEmpty() || holdsObject(*cells[i])))
                return false;
        return true;
    }
    const QStringList* first = nullptr;
    for (const QStringList& n : names) {
        if (n.isEmpty())
            continue;
        if (first && n != *first)
            return false;
        first = &n;
    }
    return true;
}

// Only spacing, breaks and marks: a date, a page number or any other field is something
// the reader sees.
bool holdsOnlySpacing(const XmlNode& node) {
    for (const XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (isInline(child)) {
            if (!holdsOnlySpacing(child))
                return false;
        } else if (!child.is(u"text:s") && !child.is(u"text:tab") &&
                   !child.is(u"text:line-break") && !child.is(u"text:soft-page-break") &&
                   !child.name.startsWith(u"text:bookmark")) {
            return false;
        }
    }
    return true;
}

// An empty paragraph or a page-break mark: nothing a reader sees on the page.
bool isBlank(XmlNode& node) {
    if (node.is(u"text:soft-page-break"))
        return true;
    return isParagraph(node) && Trim(flatText(node)).isEmpty() && holdsOnlySpacing(node);
}

bool isDeclaration(const XmlNode& node) {
    static const QStringList names = {QStringLiteral("text:variable-decls"),
                                      QStringLiteral("text:sequence-decls"),
                                      QStringLiteral("text:user-field-decls"),
                                      QStringLiteral("text:dde-connection-decls"),
                                      QStringLiteral("text:alphabetical-index-auto-mark-file"),
                                      QStringLiteral("office:forms"),
                                      QStringLiteral("text:tracked-changes"),
                                      QStringLiteral("table:calculation-settings"),
                                      QStringLiteral("table:content-validations"),
                                      QStringLiteral("table:label-ranges"),
                                      QStringLiteral("table:named-expressions"),
                                      QStringLiteral("table:database-ranges"),
                                      QStringLiteral("table:data-pilot-tables"),
                                      QStringLiteral("table:consolidation"),
                                      QStringLiteral("table:dde-links")};
    return names.contains(node.name);
}

} // namespace

// Headers and footers live in the master pages of styles.xml. When those the letter uses
// hold fields, every copy gets master pages of its own with its record's values: the one
// the letter starts with and those that follow it.
class HeaderCopies {
public:
    HeaderCopies(XmlNode* styles, const XmlNode& automaticStyles, std::vector<XmlNode>& nodes) {
        m_masters = styles ? styles->child(u"office:master-styles") : nullptr;
        if (!m_masters)
            return;
        QString start;
        if (const XmlNode* first = firstElement(nodes)) {
            const QString style = styleOf(*first);
            for (const XmlNode* list : std::initializer_list<const XmlNode*>{
                     &automaticStyles, styles->child(u"office:automatic-styles"),
                     styles->child(u"office:styles")})
                if (list && start.isEmpty())
                    for (const XmlNode& n : list->children)
                        if (n.is(u"style:style") &&
                            n.attribute(QStringLiteral("style:name")) == style)
                            start = n.attribute(QStringLiteral("style:master-page-name"));
        }
        if (!master(start))
            start = master(QStringLiteral("Standard")) ? QStringLiteral("Standard") : QString();
        if (start.isEmpty())
            for (const XmlNode& n : m_masters->children)
                if (n.is(u"style:master-page")) {
                    start = n.attribute(QStringLiteral("style:name"));
                    break;
                }
        int fields = 0;
        for (QString name = start; master(name) && !m_chain.contains(name);) {
            m_chain.append(name);
            XmlNode& page = *master(name);
            fields += countFields({&page, 1});
            name = page.attribute(QStringLiteral("style:next-style-name"));
        }
        if (fields == 0)
            m_chain.clear();
    }

    bool active() const { return !m_chain.isEmpty(); }

    // The copy's own master pages; the name of the one it starts with.
    QString forCopy(int copy, const Record& record) {
        QHash<QString, QString> names;
        for (const QString& name : m_chain) {
            QString copyName;
            int n = copy;
            do
                copyName = QStringLiteral("%1_%2").arg(name).arg(n++);
            while (master(copyName));
            names.insert(name, copyName);
        }
        std::vector<XmlNode> made;
        for (const QString& name : m_chain) {
            XmlNode page = *master(name);
            page.setAttribute(QStringLiteral("style:name"), names.value(name));
            page.removeAttribute(QStringLiteral("style:display-name"));
            const QString next = page.attribute(QStringLiteral("style:next-style-name"));
            if (names.contains(next))
                page.setAttribute(QStringLiteral("style:next-style-name"), names.value(next));
            mergeContainer(page, record);
            made.push_back(std::move(page));
        }
        for (XmlNode& page : made)
            m_masters->appendChild(std::move(page));
        return names.value(m_chain.first());
    }

private:
    XmlNode* master(const QString& name) const {
        if (name.isEmpty())
            return nullptr;
        for (XmlNode& n : m_masters->children)
            if (n.is(u"style:master-page") && n.attribute(QStringLiteral("style:name")) == name)
                return &n;
        return nullptr;
    }

    XmlNode* m_masters = nullptr;
    QStringList m_chain;
};

Result mergeContent(XmlNode& content, const MergeData& data, XmlNode* stylesDocument) {
    XmlNode* body = content.child(u"office:body");
    XmlNode* text = body ? body->child(u"office:text") : nullptr;
    if (!text)
        throw QuillonError(QStringLiteral("Das Dokument ist kein Textdokument."));
    if (!content.child(u"office:automatic-styles")) {
        auto at = std::find_if(content.children.begin(), content.children.end(),
                               [](const XmlNode& n) { return n.is(u"office:body"); });
        content.children.insert(at, XmlNode::element(QStringLiteral("office:automatic-styles")));
        body = content.child(u"office:body");
        text = body->child(u"office:text");
    }
    XmlNode& automaticStyles = *content.child(u"office:automatic-styles");

    // Declarations stay once at the start, and only the content between them repeats.
    std::vector<XmlNode> prelude, middle, postlude;
    for (XmlNode& child : text->children) {
        if (!child.isText() && isDeclaration(child))
            (middle.empty() ? prelude : postlude).push_back(std::move(child));
        else if (!child.isText())
            middle.push_back(std::move(child));
    }

    const FieldIndex index = indexFields(data.fieldNames);
    CopyStyles styles(automaticStyles);
    Result result;
    result.records = static_cast<int>(data.records.size());

    const int allFields = countFields(middle);
    int labelTable = -1;
    for (size_t i = 0; i < middle.size() && labelTable < 0; ++i) {
        if (!middle[i].is(u"table:table"))
            continue;
        const int tableFields = countFields({&middle[i], 1});
        bool aloneOnPage = true;
        for (size_t j = 0; j < middle.size() && aloneOnPage; ++j)
            if (j != i)
                aloneOnPage = isBlank(middle[j]);
        if (tableFields > 0 && tableFields == allFields && isLabelSheet(middle[i], aloneOnPage))
            labelTable = static_cast<int>(i);
    }

    std::vector<XmlNode> pageShapes, merged;
    if (labelTable < 0) {
        const int copyPages = pagesPerCopy(middle, automaticStyles);
        HeaderCopies headers(stylesDocument, automaticStyles, middle);
        result.headersMerged = headers.active();
        for (const QStringList& values : data.records) {
            XmlNode copy;
            copy.children = middle;
            const Record record{index, &values};
            mergeContainer(copy, record);
            const QString master =
                headers.active() ? headers.forCopy(result.pages + 1, record) : QString();
            if (result.pages > 0) {
                renameObjects(copy, result.pages + 1);
                styles.startPage(copy.children, true, master);
                anchorCopyShapes(copy.children, result.pages * copyPages, styles);
            } else if (!master.isEmpty()) {
                styles.startPage(copy.children, false, master);
            }
            // Word processors read shapes anchored to a page only before the text's first
            // paragraph, so those of every copy go there.
            for (XmlNode& n : copy.children)
                (isPageAnchored(n) ? pageShapes : merged).push_back(std::move(n));
            ++result.pages;
        }
    } else {
        result.layout = Layout::LabelSheet;
        XmlNode sheet = middle[static_cast<size_t>(labelTable)];
        expandRepeats(sheet);
        std::vector<XmlNode*> cells;
        collectCells(sheet, cells);
        std::vector<size_t> labelCells;
        for (size_t i = 0; i < cells.size(); ++i)
            if (countFields({cells[i], 1}) > 0)
                labelCells.push_back(i);
        // A sheet with the fields in its first cell only: every cell is a label like it.
        std::vector<std::vector<XmlNode>> patterns(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            patterns[i] = cells[labelCells.size() == 1 ? labelCells.front() : i]->children;
        if (labelCells.size() == 1) {
            labelCells.clear();
            for (size_t i = 0; i < cells.size(); ++i)
                labelCells.push_back(i);
        }
        const QString tableName = sheet.attribute(QStringLiteral("table:name"));
        // Every sheet fills at least one label, so the records run out.
        Q_ASSERT(!labelCells.empty());
        for (size_t record = 0; record < data.records.size() || result.pages == 0;) {
            XmlNode page = sheet;
            std::vector<XmlNode*> pageCells;
            collectCells(page, pageCells);
            for (size_t cell : labelCells) {
                XmlNode& target = *pageCells[cell];
                target.children = patterns[cell];
                const QStringList* values =
                    record < data.records.size() ? &data.records[record] : nullptr;
                mergeContainer(target, Record{index, values});
                ++record;
            }
            if (!tableName.isEmpty())
                page.setAttribute(QStringLiteral("table:name"),
                                  result.pages == 0 ? tableName
                                                    : QStringLiteral("%1_%2").arg(tableName).arg(
                                                          result.pages + 1));
            if (result.pages > 0)
                styles.startPage(page, true, {});
            merged.push_back(std::move(page));
            ++result.pages;
        }
        // What stands before and after the sheet appears once.
        std::vector<XmlNode> around;
        for (size_t i = 0; i < middle.size(); ++i) {
            if (static_cast<int>(i) == labelTable)
                for (XmlNode& n : merged)
                    around.push_back(std::move(n));
            else
                around.push_back(std::move(middle[i]));
        }
        merged = std::move(around);
    }

    text->children.clear();
    for (XmlNode& n : prelude)
        text->children.push_back(std::move(n));
    for (XmlNode& n : pageShapes)
        text->children.push_back(std::move(n));
    for (XmlNode& n : merged)
        text->children.push_back(std::move(n));
    for (XmlNode& n : postlude)
        text->children.push_back(std::move(n));
    return result;
}

namespace {

XmlNode readPart(const OdtPackage& package, const QString& documentPath, const QString& part) {
    try {
        return XmlTree::parse(package.entry(part),
                              QFileInfo(documentPath).fileName() + u'/' + part);
    } catch (const QuillonError&) {
        throw QuillonError(
            QStringLiteral("Das Dokument „%1“ ist kein gültiges OpenDocument-Textdokument.")
                .arg(QDir::toNativeSeparators(documentPath)));
    }
}

// content.xml, and styles.xml for the headers and footers when the document has one.
struct Parts {
    XmlNode content;
    std::optional<XmlNode> styles;

    Parts(const OdtPackage& package, const QString& documentPath)
        : content(readPart(package, documentPath, QStringLiteral("content.xml"))) {
        if (package.contains(QStringLiteral("styles.xml")))
            styles = readPart(package, documentPath, QStringLiteral("styles.xml"));
    }

    QStringList fieldNames() {
        QStringList names;
        collectFieldNames(content.children, names);
        if (styles)
            if (XmlNode* masters = styles->child(u"office:master-styles"))
                collectFieldNames(masters->children, names);
        return names;
    }
};

} // namespace

QStringList fieldNames(const QString& documentPath) {
    return Parts(OdtPackage::read(documentPath), documentPath).fieldNames();
}

void checkOutput(const QString& documentPath, const QString& outputPath) {
    // The package is written beside the target and renamed over it, which would replace
    // the document itself or a file its owner made read-only.
    const QFileInfo target(outputPath);
    // Replacing a document open in a word processor would lose what the user changes there.
    if (isOpenInWordProcessor(outputPath))
        throw QuillonError(
            QStringLiteral("Das Dokument „%1“ ist noch in der Textverarbeitung geöffnet "
                           "(Sperrdatei „%2“). Bitte schließen Sie es dort und starten den "
                           "Vorgang nochmal!")
                .arg(QDir::toNativeSeparators(outputPath),
                     QFileInfo(lockFile(outputPath)).fileName()));
    if (target.exists()) {
        if (target.canonicalFilePath() == QFileInfo(documentPath).canonicalFilePath())
            throw QuillonError(QStringLiteral("Das zusammengeführte Dokument kann nicht das "
                                              "Dokument „%1“ selbst ersetzen.")
                                   .arg(QDir::toNativeSeparators(documentPath)));
        // Write bits, not access: the superuser may write anything, yet a file without
        // them is one its owner protected.
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!target.isFile() || !target.isWritable() || !(target.permissions() & write))
            throw QuillonError(QStringLiteral("„%1“ ist schreibgeschützt und wird nicht ersetzt.")
                                   .arg(QDir::toNativeSeparators(outputPath)));
    }
}

Result merge(const QString& documentPath, const MergeData& data, const QString& outputPath) {
    checkOutput(documentPath, outputPath);
    OdtPackage package = OdtPackage::read(documentPath);
    Parts parts(package, documentPath);
    if (parts.fieldNames().isEmpty())
        throw QuillonError(noFieldsMessage(documentPath));
    const Result result =
        mergeContent(parts.content, data, parts.styles ? &*parts.styles : nullptr);
    package.setEntry(QStringLiteral("content.xml"), XmlTree::write(parts.content));
    if (result.headersMerged)
        package.setEntry(QStringLiteral("styles.xml"), XmlTree::write(*parts.styles));
    package.write(outputPath);
    return result;
}

// The lock file a word processor keeps beside a document it has open.
QString lockFile(const QString& path) {
    const QFileInfo file(path);
    return file.absolutePath() + QStringLiteral("/.~lock.") + file.fileName() + u'#';
}

bool isOpenInWordProcessor(const QString& path) {
    return QFileInfo::exists(lockFile(path));
}

QString outputPathFor(const QString& documentPath, const QString& lettersDir) {
    const QString base =
        WithTrailingSeparator(lettersDir) + QFileInfo(documentPath).completeBaseName();
    // The last run's letters still open (or a lock left by a word processor that ended
    // abruptly) must not stop the next run: it gets a name of its own.
    QString path = base + QStringLiteral("-Serienbrief.odt");
    for (int n = 2; isOpenInWordProcessor(path); ++n)
        path = base + QStringLiteral("-Serienbrief (%1).odt").arg(n);
    return path;
}

QString noFieldsMessage(const QString& documentPath) {
    return QStringLiteral("Das Dokument „%1“ enthält keine Seriendruckfelder. Ein Feld wird im "
                          "Dokument als «Feldname» geschrieben, zum Beispiel «Name».")
        .arg(QFileInfo(documentPath).fileName());
}

} // namespace OdtMerge
