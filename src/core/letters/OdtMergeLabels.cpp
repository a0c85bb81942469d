#include "core/foundations/TextHelpers.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMergeParts.h"

namespace OdtMerge::Internal {

namespace {

constexpr qint64 kMaxLabelCells = 1000;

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

} // namespace

int findLabelSheet(std::vector<XmlNode>& body) {
    const int allFields = countFields(body);
    for (size_t i = 0; i < body.size(); ++i) {
        if (!body[i].is(u"table:table"))
            continue;
        const int tableFields = countFields({&body[i], 1});
        bool aloneOnPage = true;
        for (size_t j = 0; j < body.size() && aloneOnPage; ++j)
            if (j != i)
                aloneOnPage = isBlank(body[j]);
        if (tableFields > 0 && tableFields == allFields && isLabelSheet(body[i], aloneOnPage))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<XmlNode> mergeLabels(std::vector<XmlNode>& body, size_t sheetAt, const MergeData& data,
                                 XmlNode& automaticStyles, XmlNode* stylesDocument,
                                 Result& result) {
    const FieldIndex index = indexFields(data.fieldNames);
    CopyStyles styles(automaticStyles);
    const FitCheck fit(automaticStyles, stylesDocument);
    std::vector<XmlNode> merged;
    XmlNode sheet = body[sheetAt];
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
        // The sheet stands in a node of its own, so that its cells can be measured.
        XmlNode wrapper;
        wrapper.children.push_back(sheet);
        XmlNode& page = wrapper.children.front();
        std::vector<XmlNode*> pageCells;
        collectCells(page, pageCells);
        const std::vector<FitCheck::Box> boxes = fit.boxes(wrapper);
        for (size_t cell : labelCells) {
            XmlNode& target = *pageCells[cell];
            target.children = patterns[cell];
            const QStringList* values =
                record < data.records.size() ? &data.records[record] : nullptr;
            mergeContainer(target, Record{index, values});
            if (values)
                for (const FitCheck::Box& box : boxes)
                    if (box.node == &target && fit.overflows(box))
                        result.overfull.append(static_cast<int>(record) + 1);
            ++record;
        }
        if (!tableName.isEmpty())
            page.setAttribute(QStringLiteral("table:name"),
                              result.pages == 0
                                  ? tableName
                                  : QStringLiteral("%1_%2").arg(tableName).arg(result.pages + 1));
        if (result.pages > 0)
            styles.startPage(page, true, {});
        merged.push_back(std::move(page));
        ++result.pages;
    }
    // What stands before and after the sheet appears once.
    std::vector<XmlNode> around;
    for (size_t i = 0; i < body.size(); ++i) {
        if (i == sheetAt)
            for (XmlNode& n : merged)
                around.push_back(std::move(n));
        else
            around.push_back(std::move(body[i]));
    }
    return around;
}

} // namespace OdtMerge::Internal
