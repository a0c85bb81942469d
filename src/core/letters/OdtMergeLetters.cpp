#include "core/letters/MergeData.h"
#include "core/letters/OdtMergeParts.h"

#include <QSet>
#include <algorithm>

namespace OdtMerge::Internal {

namespace {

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

} // namespace

bool CopyStyles::startPage(XmlNode& element, bool pageBreak, const QString& master,
                           bool restartNumbers) {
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
    const QString purpose =
        QStringLiteral("page %1 %2 %3").arg(int(pageBreak)).arg(int(restartNumbers)).arg(master);
    derive(element, attribute, family, purpose, [&](XmlNode& style) {
        if (pageBreak)
            propertiesOf(style, properties)
                .setAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
        if (restartNumbers)
            propertiesOf(style, properties)
                .setAttribute(QStringLiteral("style:page-number"), QStringLiteral("1"));
        if (!master.isEmpty())
            style.setAttribute(QStringLiteral("style:master-page-name"), master);
    });
    return true;
}

void CopyStyles::startPage(std::vector<XmlNode>& nodes, bool pageBreak, const QString& master,
                           bool restartNumbers) {
    XmlNode* first = firstElement(nodes);
    if (first && startPage(*first, pageBreak, master, restartNumbers))
        return;
    XmlNode paragraph = XmlNode::element(QStringLiteral("text:p"));
    startPage(paragraph, pageBreak, master, restartNumbers);
    nodes.insert(nodes.begin(), std::move(paragraph));
}

void CopyStyles::placeOnPage(XmlNode& shape) {
    derive(shape, QStringLiteral("draw:style-name"), QStringLiteral("graphic"),
           QStringLiteral("on page"), [](XmlNode& style) {
               XmlNode& props = propertiesOf(style, QStringLiteral("style:graphic-properties"));
               props.setAttribute(QStringLiteral("style:vertical-rel"), QStringLiteral("page"));
               props.setAttribute(QStringLiteral("style:horizontal-rel"), QStringLiteral("page"));
           });
}

void CopyStyles::setTopMargin(XmlNode& paragraph, const QString& margin) {
    derive(paragraph, QStringLiteral("text:style-name"), QStringLiteral("paragraph"),
           QStringLiteral("top ") + margin, [&](XmlNode& style) {
               propertiesOf(style, QStringLiteral("style:paragraph-properties"))
                   .setAttribute(QStringLiteral("fo:margin-top"), margin);
           });
}

XmlNode& CopyStyles::propertiesOf(XmlNode& style, const QString& properties) {
    if (XmlNode* props = style.child(properties))
        return *props;
    style.children.insert(style.children.begin(), XmlNode::element(properties));
    return style.children.front();
}

void CopyStyles::derive(XmlNode& element, const QString& attribute, const QString& family,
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

bool CopyStyles::styleNamed(const QString& name) const {
    return std::any_of(m_styles.children.begin(), m_styles.children.end(), [&](const XmlNode& n) {
        return n.attribute(QStringLiteral("style:name")) == name;
    });
}

namespace {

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

// A page count counts the whole merged document; each letter shows its own, the pages it
// took as the document was saved.
int replacePageCounts(XmlNode& node, int pages) {
    int replaced = 0;
    for (XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (child.is(u"text:page-count")) {
            child = XmlNode::textNode(QString::number(pages));
            ++replaced;
        } else {
            replaced += replacePageCounts(child, pages);
        }
    }
    return replaced;
}

int countPageCounts(const XmlNode& node) {
    int count = 0;
    for (const XmlNode& child : node.children)
        if (!child.isText())
            count += int(child.is(u"text:page-count")) + countPageCounts(child);
    return count;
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

// Headers and footers live in the master pages of styles.xml. When those the letter uses
// hold fields, every copy gets master pages of its own with its record's values: the one
// the letter starts with and those that follow it.
class HeaderCopies {
public:
    HeaderCopies(XmlNode* styles, const XmlNode& automaticStyles, std::vector<XmlNode>& nodes,
                 int pages) {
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
        m_start = start;
        int fields = 0;
        for (QString name = start; master(name) && !m_chain.contains(name);) {
            m_chain.append(name);
            XmlNode& page = *master(name);
            fields += countFields({&page, 1});
            name = page.attribute(QStringLiteral("style:next-style-name"));
        }
        // Without fields every letter shows the same: its page count goes into the document's
        // own master pages, which all letters share.
        if (fields == 0) {
            for (const QString& name : m_chain)
                m_countsSet = replacePageCounts(*master(name), pages) > 0 || m_countsSet;
            m_chain.clear();
        }
    }

    // The master pages changed, with a copy per letter or with the page counts set.
    bool changed() const { return active() || m_countsSet; }

    bool active() const { return !m_chain.isEmpty(); }

    // The master page a letter starts with.
    const QString& start() const { return m_start; }

    // The copy's own master pages; the name of the one it starts with.
    QString forCopy(int copy, const Record& record, int pages) {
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
            replacePageCounts(page, pages);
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
    bool m_countsSet = false;
    QString m_start;
    QStringList m_chain;
};

} // namespace

MergedText mergeLetters(std::vector<XmlNode>& body, const MergeData& data, XmlNode& automaticStyles,
                        XmlNode* stylesDocument, Result& result) {
    const FieldIndex index = indexFields(data.fieldNames);
    CopyStyles styles(automaticStyles);
    MergedText merged;
    const int copyPages = pagesPerCopy(body, automaticStyles);
    HeaderCopies headers(stylesDocument, automaticStyles, body, copyPages);
    result.headersMerged = headers.changed();
    // The boxes of fixed size the fields fill: the address field, a frame; the merge keeps
    // the boxes, so a copy's boxes stand in the same order.
    const FitCheck fit(automaticStyles, stylesDocument);
    TopSpacing spacing(fit, styles);
    XmlNode pattern;
    pattern.children = body;
    std::vector<bool> filled;
    for (const FitCheck::Box& box : fit.boxes(pattern))
        filled.push_back(countFields({box.node, 1}) > 0);
    for (const QStringList& values : data.records) {
        XmlNode copy;
        copy.children = body;
        const Record record{index, &values, &spacing};
        mergeContainer(copy, record);
        if (const auto boxes = fit.boxes(copy); boxes.size() == filled.size())
            for (size_t i = 0; i < boxes.size(); ++i)
                if (filled[i] && fit.overflows(boxes[i])) {
                    result.overfull.append(result.pages + 1);
                    break;
                }
        replacePageCounts(copy, copyPages);
        const QString master =
            headers.active()
                // Their paragraphs' styles live beside the master pages, out of the copies' reach.
                ? headers.forCopy(result.pages + 1, Record{index, &values}, copyPages)
                : QString();
        if (result.pages > 0) {
            renameObjects(copy, result.pages + 1);
            // Page numbers start again with each letter, which needs the page style named.
            styles.startPage(copy.children, true, master.isEmpty() ? headers.start() : master,
                             true);
            anchorCopyShapes(copy.children, result.pages * copyPages, styles);
        } else if (!master.isEmpty()) {
            styles.startPage(copy.children, false, master);
        }
        // Word processors read shapes anchored to a page only before the text's first
        // paragraph, so those of every copy go there.
        for (XmlNode& n : copy.children)
            (isPageAnchored(n) ? merged.pageShapes : merged.text).push_back(std::move(n));
        ++result.pages;
    }
    return merged;
}

} // namespace OdtMerge::Internal
