/*
 * Holds XML as a plain tree of elements and text nodes, with attributes as ordered name and value
 * pairs. parse builds the tree with QXmlStreamReader, keeping namespace declarations as xmlns
 * attributes so that write reproduces them. While parsing it limits depth, node count and
 * characters and refuses any DTD. write serializes the tree again without added whitespace.
 */
#include "core/letters/XmlTree.h"

#include "core/foundations/QuillonError.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The first attribute with that exact qualified name; an absent one gives an empty string, just
// like an empty value.
QString XmlNode::attribute(const QString& qualifiedName) const {
    for (const auto& [key, value] : attributes)
        if (key == qualifiedName)
            return value;
    return {};
}

// An existing attribute keeps its position, so the written attribute order stays the same.
void XmlNode::setAttribute(const QString& qualifiedName, const QString& value) {
    for (auto& [key, old] : attributes)
        if (key == qualifiedName) {
            old = value;
            return;
        }
    attributes.append({qualifiedName, value});
}

void XmlNode::removeAttribute(const QString& qualifiedName) {
    attributes.removeIf([&](const auto& a) { return a.first == qualifiedName; });
}

XmlNode* XmlNode::child(QStringView qualifiedName) {
    for (XmlNode& c : children)
        if (c.name == qualifiedName)
            return &c;
    return nullptr;
}

const XmlNode* XmlNode::child(QStringView qualifiedName) const {
    for (const XmlNode& c : children)
        if (c.name == qualifiedName)
            return &c;
    return nullptr;
}

// The returned reference points into children and lasts only until that vector grows again.
XmlNode& XmlNode::appendChild(XmlNode node) {
    children.push_back(std::move(node));
    return children.back();
}

namespace XmlTree {

namespace {
// Word processors nest a few dozen levels; the tree walks are recursive, so a crafted
// document nested thousands deep must be refused here rather than overflow the stack.
constexpr std::size_t MaximumDepth = 256;
// A letter of thousands of paragraphs holds some 100 000 elements, attributes and text
// pieces and a few megabytes of text; a crafted file of millions of empty paragraphs would
// take gigabytes as a tree, so the tree stops far above any letter.
constexpr qsizetype MaximumNodes = 1'000'000;
constexpr qsizetype MaximumCharacters = 32 * 1024 * 1024;

// Counts nodes and characters over a whole parse and throws, with the current line, once either
// limit is passed.
class Budget {
public:
    Budget(const QXmlStreamReader& reader, const QString& source)
        : m_reader(reader), m_source(source) {}

    // Example: an element with two attributes and one namespace declaration takes 4 nodes.
    void take(qsizetype nodes, qsizetype characters) {
        m_nodes += nodes;
        m_characters += characters;
        if (m_nodes > MaximumNodes)
            tooLarge(QStringLiteral("mehr als %L1 Knoten").arg(MaximumNodes));
        if (m_characters > MaximumCharacters)
            tooLarge(QStringLiteral("mehr als %L1 Zeichen").arg(MaximumCharacters));
    }

private:
    [[noreturn]] void tooLarge(const QString& what) const {
        throw QuillonError(QStringLiteral("„%1“ ist zu groß (Zeile %2: %3).")
                               .arg(m_source)
                               .arg(m_reader.lineNumber())
                               .arg(what));
    }

    // Both are references, so a Budget must not outlive the reader and source name it was built
    // from; parse keeps all three as locals.
    const QXmlStreamReader& m_reader;
    const QString& m_source;
    qsizetype m_nodes = 0;
    qsizetype m_characters = 0;
};

} // namespace

XmlNode parse(const QByteArray& xml, const QString& source) {
    QXmlStreamReader reader(xml);
    XmlNode root;
    std::vector<XmlNode*> open;
    bool haveRoot = false;
    Budget budget(reader, source);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The element's name and its attribute names and values count as characters; namespace
            // URIs do not.
            qsizetype characters = reader.qualifiedName().size();
            for (const QXmlStreamAttribute& a : reader.attributes())
                characters += a.qualifiedName().size() + a.value().size();
            budget.take(1 + reader.attributes().size() + reader.namespaceDeclarations().size(),
                        characters);
            XmlNode node = XmlNode::element(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations())
                node.attributes.append({ns.prefix().isEmpty()
                                            ? QStringLiteral("xmlns")
                                            : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                        ns.namespaceUri().toString()});
            for (const QXmlStreamAttribute& a : reader.attributes())
                node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // open holds the ancestors, so the 257th nested level is refused before it is
            // attached.
            if (open.size() >= MaximumDepth)
                throw QuillonError(
                    QStringLiteral("„%1“ ist kein gültiges XML (Zeile %2: mehr als %3 Ebenen).")
                        .arg(source)
                        .arg(reader.lineNumber())
                        .arg(MaximumDepth));
            // The first element becomes the root. A second top-level element is not well-formed
            // XML, so the reader reports it as an error.
            if (open.empty()) {
                root = std::move(node);
                haveRoot = true;
                open.push_back(&root);
            } else {
                // Only the deepest open element gains children, and its earlier children are all
                // closed. When its vector reallocates, no pointer in open points into it.
                open.push_back(&open.back()->appendChild(std::move(node)));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text before the root element is dropped.
            if (!open.empty()) {
                std::vector<XmlNode>& siblings = open.back()->children;
                // Consecutive character events merge into one text node. Only a new node counts
                // toward the node limit, but every character counts.
                const bool appended = !siblings.empty() && siblings.back().isText();
                budget.take(appended ? 0 : 1, reader.text().size());
                if (appended)
                    siblings.back().text += reader.text();
                else
                    siblings.push_back(XmlNode::textNode(reader.text().toString()));
            }
            break;
        case QXmlStreamReader::DTD:
            // Documents of a word processor never carry one; refusing it rules out entities.
            throw QuillonError(
                QStringLiteral("„%1“ enthält eine Dokumenttyp-Definition.").arg(source));
        default:
            break;
        }
    }
    // A reader error or a document without any element ends with the same invalid-XML message.
    if (reader.hasError() || !haveRoot)
        throw QuillonError(QStringLiteral("„%1“ ist kein gültiges XML (Zeile %2: %3).")
                               .arg(source)
                               .arg(reader.lineNumber())
                               .arg(reader.errorString()));
    return root;
}

namespace {

// A childless element is written self-closing; attributes go right after the start tag, before any
// content.
void writeNode(QXmlStreamWriter& writer, const XmlNode& node) {
    if (node.isText()) {
        writer.writeCharacters(node.text);
        return;
    }
    if (node.children.empty())
        writer.writeEmptyElement(node.name);
    else
        writer.writeStartElement(node.name);
    for (const auto& [key, value] : node.attributes)
        writer.writeAttribute(key, value);
    if (node.children.empty())
        return;
    for (const XmlNode& child : node.children)
        writeNode(writer, child);
    writer.writeEndElement();
}

} // namespace

QByteArray write(const XmlNode& root) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // Off, so no indentation is added; inside paragraphs it would become part of the text.
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    writeNode(writer, root);
    writer.writeEndDocument();
    return bytes;
}

} // namespace XmlTree
