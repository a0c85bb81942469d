/*
 * Estimates whether merged text fits the box it went into. FitCheck resolves styles along their
 * parent chains through content.xml's automatic styles and styles.xml. It finds frame text boxes
 * and table cells whose height and width in points are known, and estimates the height of their
 * text from font size, margins and character counts. TopSpacing uses the same style lookup to read
 * a paragraph's top margin and pass a larger one on to another paragraph.
 */
#include "core/letters/OdtMergeParts.h"

#include <QRegularExpression>
#include <cmath>

namespace OdtMerge::Internal {

namespace {

// Word processors give a line about 1.13 times its font size, and an average character of
// a proportional font is about half as wide as the font is high; near enough to tell an
// address of seven lines from one of five.
constexpr double kLineFactor = 1.13;
constexpr double kCharWidth = 0.5;
constexpr double kDefaultFont = 12.0;
// A bit of room for rounding, so that an address that just fits is not reported.
constexpr double kTolerance = 1.0;

} // namespace

// Converts one length to points. A value that is not a plain non-negative number with one of these
// units, such as a percentage, a negative length or several values, gives 0. Example: "2cm" is 2 *
// 72 / 2.54, about 56.7 points.
double FitCheck::points(const QString& length) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(cm|mm|in|pt|pc|px)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(length);
    if (!m.hasMatch())
        return 0;
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == u"cm")
        return value * 72 / 2.54;
    if (unit == u"mm")
        return value * 72 / 25.4;
    if (unit == u"in")
        return value * 72;
    if (unit == u"pc")
        return value * 12;
    if (unit == u"px")
        return value * 0.75;
    return value;
}

// The lists are searched in this order, and the first style found under a family and name wins:
// the document's automatic styles, then the automatic and common styles of styles.xml. Default
// styles are read from the common styles only.
FitCheck::FitCheck(const XmlNode& automaticStyles, const XmlNode* stylesDocument) {
    m_lists.push_back(&automaticStyles);
    if (stylesDocument) {
        if (const XmlNode* list = stylesDocument->child(u"office:automatic-styles"))
            m_lists.push_back(list);
        if (const XmlNode* list = stylesDocument->child(u"office:styles")) {
            m_lists.push_back(list);
            m_common = list;
        }
    }
}

// Styles are indexed lazily under family and name joined by a newline. m_indexed records how many
// children of each list are already indexed, so a miss scans only the children added since the
// last scan.
const XmlNode* FitCheck::style(const QString& family, const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    const QString key = family + u'\n' + name;
    auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        m_indexed.resize(m_lists.size(), 0);
        bool grown = false;
        for (size_t l = 0; l < m_lists.size(); ++l) {
            const auto& children = m_lists[l]->children;
            for (size_t i = m_indexed[l]; i < children.size(); ++i)
                if (children[i].is(u"style:style")) {
                    const QString k = children[i].attribute(QStringLiteral("style:family")) +
                                      u'\n' + children[i].attribute(QStringLiteral("style:name"));
                    if (!m_index.contains(k))
                        m_index.insert(k, {l, i});
                }
            grown = grown || m_indexed[l] != children.size();
            m_indexed[l] = children.size();
        }
        // When no list has grown since the last scan, a miss stays a miss without searching again.
        if (!grown)
            return nullptr;
        found = m_index.constFind(key);
        if (found == m_index.constEnd())
            return nullptr;
    }
    return &m_lists[found->first]->children[found->second];
}

QString FitCheck::property(const QString& family, const QString& name, const QString& properties,
                           const QString& attribute) const {
    QStringList seen;
    QString current = name;
    // Follows style:parent-style-name until a style sets the attribute. seen stops a chain that
    // loops back on itself, and an empty or unknown parent ends it.
    for (const XmlNode* s = style(family, current); s && !seen.contains(current);
         s = style(family, current)) {
        seen.append(current);
        if (const XmlNode* props = s->child(properties))
            if (const QString v = props->attribute(attribute); !v.isEmpty())
                return v;
        current = s->attribute(QStringLiteral("style:parent-style-name"));
    }
    // Failing that, the family's default style in the common styles answers, even when its value
    // is empty.
    if (m_common)
        for (const XmlNode& n : m_common->children)
            if (n.is(u"style:default-style") &&
                n.attribute(QStringLiteral("style:family")) == family)
                if (const XmlNode* props = n.child(properties))
                    return props->attribute(attribute);
    return {};
}

double FitCheck::padding(const QString& family, const QString& name, const QString& properties,
                         const QString& side) const {
    // A padding for one side wins over the fo:padding shorthand; a shorthand with several values
    // parses as 0.
    const QString v = property(family, name, properties, QStringLiteral("fo:padding-") + side);
    return points(v.isEmpty() ? property(family, name, properties, QStringLiteral("fo:padding"))
                              : v);
}

void FitCheck::collectBoxes(XmlNode& node, std::vector<Box>& boxes) const {
    for (XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (child.is(u"table:table")) {
            collectTableBoxes(child, boxes);
            continue;
        }
        if (child.is(u"draw:frame")) {
            const QString graphic = child.attribute(QStringLiteral("draw:style-name"));
            const QString props = QStringLiteral("style:graphic-properties");
            if (XmlNode* textBox = child.child(u"draw:text-box")) {
                // A frame's text area is its svg:height, or the text box's minimum height when
                // none is set, less the vertical padding of its graphic style. Its width is
                // svg:width less the horizontal padding. A box without positive space in both
                // directions is not checked, though boxes inside it still are.
                double height = points(child.attribute(QStringLiteral("svg:height")));
                if (height <= 0)
                    height = points(textBox->attribute(QStringLiteral("fo:min-height")));
                const double width =
                    points(child.attribute(QStringLiteral("svg:width"))) -
                    padding(QStringLiteral("graphic"), graphic, props, QStringLiteral("left")) -
                    padding(QStringLiteral("graphic"), graphic, props, QStringLiteral("right"));
                height -=
                    padding(QStringLiteral("graphic"), graphic, props, QStringLiteral("top")) +
                    padding(QStringLiteral("graphic"), graphic, props, QStringLiteral("bottom"));
                if (height > 0 && width > 0)
                    boxes.push_back({textBox, height, width});
                collectBoxes(*textBox, boxes);
                continue;
            }
        }
        // Frames without a text box and all other elements are searched for tables and frames
        // nested in them.
        collectBoxes(child, boxes);
    }
}

void FitCheck::collectTableBoxes(XmlNode& table, std::vector<Box>& boxes) const {
    std::vector<double> columns;
    std::function<void(XmlNode&)> readColumns = [&](XmlNode& node) {
        for (XmlNode& c : node.children) {
            if (c.is(u"table:table-column")) {
                const double width = points(property(
                    QStringLiteral("table-column"), c.attribute(QStringLiteral("table:style-name")),
                    QStringLiteral("style:table-column-properties"),
                    QStringLiteral("style:column-width")));
                // A missing repeat count reads as 0 and becomes 1; the upper clamp keeps a huge
                // count from growing the list without bound.
                const int repeat = std::clamp(
                    c.attribute(QStringLiteral("table:number-columns-repeated")).toInt(), 1, 1000);
                columns.insert(columns.end(), repeat, width);
            } else if (c.is(u"table:table-columns") || c.is(u"table:table-header-columns") ||
                       c.is(u"table:table-column-group")) {
                readColumns(c);
            }
        }
    };
    readColumns(table);
    std::function<void(XmlNode&)> rows = [&](XmlNode& node) {
        for (XmlNode& row : node.children) {
            if (row.isText())
                continue;
            if (!row.is(u"table:table-row")) {
                if (!row.is(u"table:table-column"))
                    rows(row);
                continue;
            }
            const QString rowStyle = row.attribute(QStringLiteral("table:style-name"));
            const QString rowProps = QStringLiteral("style:table-row-properties");
            // The fixed row height is used, otherwise the minimum height; a row with neither gives
            // its cells no positive height and so no box.
            double height = points(property(QStringLiteral("table-row"), rowStyle, rowProps,
                                            QStringLiteral("style:row-height")));
            if (height <= 0)
                height = points(property(QStringLiteral("table-row"), rowStyle, rowProps,
                                         QStringLiteral("style:min-row-height")));
            size_t column = 0;
            for (XmlNode& cell : row.children) {
                if (cell.isText())
                    continue;
                const int span = std::clamp(
                    cell.attribute(QStringLiteral("table:number-columns-spanned")).toInt(), 1,
                    1000);
                const int repeat = std::clamp(
                    cell.attribute(QStringLiteral("table:number-columns-repeated")).toInt(), 1,
                    1000);
                double width = 0;
                // Example: with three columns of 100 points, a cell spanning two from column 0 is
                // 200 wide and the next cell starts at column 2; columns beyond the list add 0.
                for (int i = 0; i < span; ++i)
                    width += column + i < columns.size() ? columns[column + i] : 0;
                column += static_cast<size_t>(span * repeat);
                // Covered cells still take up their columns but get no box.
                if (!cell.is(u"table:table-cell"))
                    continue;
                const QString cellStyle = cell.attribute(QStringLiteral("table:style-name"));
                const QString props = QStringLiteral("style:table-cell-properties");
                const QString family = QStringLiteral("table-cell");
                const double inner = width -
                                     padding(family, cellStyle, props, QStringLiteral("left")) -
                                     padding(family, cellStyle, props, QStringLiteral("right"));
                const double high = height -
                                    padding(family, cellStyle, props, QStringLiteral("top")) -
                                    padding(family, cellStyle, props, QStringLiteral("bottom"));
                if (high > 0 && inner > 0)
                    boxes.push_back({&cell, high, inner});
                collectBoxes(cell, boxes);
            }
        }
    };
    rows(table);
}

std::vector<FitCheck::Box> FitCheck::boxes(XmlNode& node) const {
    std::vector<Box> found;
    collectBoxes(node, found);
    return found;
}

// For each paragraph, adds its top and bottom margins plus its estimated lines. Lists, list items,
// list headers and sections are entered; other elements such as tables add nothing.
double FitCheck::textHeight(XmlNode& node, double width) const {
    double height = 0;
    for (XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (!isParagraph(child)) {
            if (child.is(u"text:list") || child.is(u"text:list-item") ||
                child.is(u"text:section") || child.is(u"text:list-header"))
                height += textHeight(child, width);
            continue;
        }
        const QString name = child.attribute(QStringLiteral("text:style-name"));
        const QString family = QStringLiteral("paragraph");
        double font = points(property(family, name, QStringLiteral("style:text-properties"),
                                      QStringLiteral("fo:font-size")));
        if (font <= 0)
            font = kDefaultFont;
        const QString props = QStringLiteral("style:paragraph-properties");
        height += points(property(family, name, props, QStringLiteral("fo:margin-top"))) +
                  points(property(family, name, props, QStringLiteral("fo:margin-bottom")));
        // Characters per line: the width over half the font size, e.g. 200 points at 10 points
        // gives 40.
        const double perLine = std::max(1.0, width / (font * kCharWidth));
        std::vector<int> segments(1, 0);
        // Counts characters per segment between line breaks. A text:s counts as its text:c value
        // or 1 and a tab as 4, and inline elements are entered.
        std::function<void(const XmlNode&)> count = [&](const XmlNode& n) {
            for (const XmlNode& c : n.children) {
                if (c.isText())
                    segments.back() += static_cast<int>(c.text.size());
                else if (c.is(u"text:line-break"))
                    segments.push_back(0);
                else if (c.is(u"text:s"))
                    segments.back() += std::max(1, c.attribute(QStringLiteral("text:c")).toInt());
                else if (c.is(u"text:tab"))
                    segments.back() += 4;
                else if (isInline(c))
                    count(c);
            }
        };
        count(child);
        // Each segment takes at least one line: a 90-character segment at 40 per line needs 3
        // lines, 3 * 10 * 1.13 = 33.9 points.
        for (int chars : segments)
            height += std::max(1.0, std::ceil(chars / perLine)) * font * kLineFactor;
    }
    return height;
}

bool FitCheck::overflows(const Box& box) const {
    return textHeight(*box.node, box.width) > box.height + kTolerance;
}

} // namespace OdtMerge::Internal

namespace OdtMerge::Internal {

// Returns the margin as written only when it converts to more than 0 points. No margin, a zero or
// an unparseable value gives an empty string, which mergeContainer treats as nothing to carry.
QString TopSpacing::of(const XmlNode& paragraph) const {
    const QString margin = m_styles.property(
        QStringLiteral("paragraph"), paragraph.attribute(QStringLiteral("text:style-name")),
        QStringLiteral("style:paragraph-properties"), QStringLiteral("fo:margin-top"));
    return FitCheck::points(margin) > 0 ? margin : QString();
}

void TopSpacing::give(XmlNode& paragraph, const QString& margin) {
    // A paragraph whose own top margin is at least as large keeps it; otherwise m_copies makes the
    // change.
    if (FitCheck::points(margin) > FitCheck::points(of(paragraph)))
        m_copies.setTopMargin(paragraph, margin);
}

} // namespace OdtMerge::Internal
