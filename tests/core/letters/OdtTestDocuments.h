/*
 * Builds ODF text packages for the merge tests and reads their parts back as short lists of
 * strings that a test can compare. writeOdt places a body fragment between a fixed content.xml
 * opening and closing, and adds a styles.xml holding the given master pages. part reads one entry
 * back through OdtPackage and parses it with XmlTree. outline, shapes, frames, masterPages and
 * startedMasters each parse the file again and walk the tree with recursive std::function lambdas,
 * and outline and shapes first use stylesWhere to collect the style names their walk then matches.
 * The readers expect office:body and office:text to be present, as writeOdt always writes them.
 */
#pragma once

// Documents for the merge tests: written packages and their merged parts read back as
// outlines.
#include "core/letters/MergeData.h"
#include "core/letters/OdtPackage.h"
#include "core/letters/XmlTree.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

namespace OdtTestDocuments {

// Declares the namespaces the readers look for and two automatic paragraph styles, P1 (bold) and
// QuillonPage1, then stops just inside office:text after text:sequence-decls, so a body passed to
// writeOdt becomes the direct children of office:text.
inline const QByteArray kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" office:version="1.3"><office:automatic-styles><style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-weight="bold"/></style:style><style:style style:name="QuillonPage1" style:family="paragraph"/></office:automatic-styles><office:body><office:text><text:sequence-decls/>)";
// Closes exactly the three elements kContentStart left open, so the two are only valid when joined
// around a body fragment.
inline const QByteArray kContentEnd = "</office:text></office:body></office:document-content>";

// A document; masters are the master pages of its styles.xml, with headers and footers.
inline void writeOdt(const QString& path, const QByteArray& body,
                     const QByteArray& mimetype = OdtPackage::textMimeType(),
                     const QByteArray& masters = {}) {
    // The mimetype argument lets a test write a package of another type, and masters is pasted raw
    // into office:master-styles, so it must be well-formed XML using only the office, style and
    // text prefixes that styles.xml declares.
    OdtPackage package;
    package.setEntry(QStringLiteral("mimetype"), mimetype);
    package.setEntry(QStringLiteral("content.xml"), kContentStart + body + kContentEnd);
    package.setEntry(
        QStringLiteral("styles.xml"),
        R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:master-styles>)" +
            masters + "</office:master-styles></office:document-styles>");
    package.write(path);
}

// A part of a written document, parsed.
inline XmlNode part(const QString& path, const QString& name) {
    // Reads the whole package from disk on each call, so every reader below sees the file as it is
    // now; the entry name also labels the parse.
    return XmlTree::parse(OdtPackage::read(path).entry(name), name);
}

// The names of the automatic styles with a properties element the test accepts.
inline QSet<QString> stylesWhere(XmlNode& content,
                                 const std::function<bool(const XmlNode&)>& test) {
    // Only property elements directly under each automatic style are tested; a style whose several
    // property elements all pass is still named once because the result is a set.
    QSet<QString> names;
    for (const XmlNode& style : content.child(u"office:automatic-styles")->children)
        for (const XmlNode& props : style.children)
            if (test(props))
                names.insert(style.attribute(QStringLiteral("style:name")));
    return names;
}

// The master pages of a document: "name>next: paragraph|paragraph" in order.
inline QStringList masterPages(const QString& path) {
    // Walks each direct child of office:master-styles, normally one per master page, and reads its
    // header and footer paragraphs.
    XmlNode styles = part(path, QStringLiteral("styles.xml"));
    QStringList pages;
    for (const XmlNode& page : styles.child(u"office:master-styles")->children) {
        QStringList texts;
        // Collects every text:p at any depth under the page, such as inside a header or footer,
        // but does not descend into a paragraph, whose text is the joined text of its direct
        // children.
        std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
            for (const XmlNode& c : n.children)
                if (c.is(u"text:p")) {
                    QString t;
                    for (const XmlNode& x : c.children)
                        t += x.text;
                    texts << t;
                } else {
                    walk(c);
                }
        };
        walk(page);
        // Example: page "Standard" with next style "Zweite", a header paragraph "Kopf" and a
        // footer paragraph "Fuss" gives "Standard>Zweite: Kopf|Fuss".
        pages << page.attribute(QStringLiteral("style:name")) + u'>' +
                     page.attribute(QStringLiteral("style:next-style-name")) +
                     QStringLiteral(": ") + texts.join(u'|');
    }
    return pages;
}

// The master page each paragraph of the body starts, in order.
inline QStringList startedMasters(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    // A paragraph whose style is not an automatic style of content.xml gets an empty string, the
    // default QHash::value returns for a missing key.
    QHash<QString, QString> masterOf;
    for (const XmlNode& style : content.child(u"office:automatic-styles")->children)
        masterOf.insert(style.attribute(QStringLiteral("style:name")),
                        style.attribute(QStringLiteral("style:master-page-name")));
    QStringList masters;
    // Only paragraphs directly under office:text count; paragraphs inside tables, sections or
    // frames are not listed.
    for (const XmlNode& n : content.child(u"office:body")->child(u"office:text")->children)
        if (n.is(u"text:p"))
            masters << masterOf.value(n.attribute(QStringLiteral("text:style-name")));
    return masters;
}

// Fills only fieldNames and records; each record lists its values by position, matching names.
inline MergeData data(const QStringList& names, const std::vector<QStringList>& records) {
    MergeData d;
    d.fieldNames = names;
    d.records = records;
    return d;
}

// The body of a merged document as lines: "P text" per paragraph (line breaks as "/", tabs
// as "\t", each space element as "_"),
// "T name style" per table, "C" per cell, "break" where a new page starts.
inline QStringList outline(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    // A paragraph or table whose style sets fo:break-before to page gets a "break" line written
    // before its own line.
    const QSet<QString> breakStyles = stylesWhere(content, [](const XmlNode& props) {
        return props.attribute(QStringLiteral("fo:break-before")) == u"page";
    });
    QStringList lines;
    // Flattens an element recursively. text:s yields as many underscores as its text:c, at least
    // one, so c="3" gives "___" and a missing or zero count gives "_". A draw:frame yields
    // nothing, so text anchored in a frame stays out of its paragraph's line.
    std::function<QString(const XmlNode&)> text = [&](const XmlNode& n) {
        if (n.isText())
            return n.text;
        if (n.is(u"text:line-break"))
            return QStringLiteral("/");
        if (n.is(u"text:tab"))
            return QStringLiteral("\\t");
        if (n.is(u"text:s"))
            return QString(std::max(1, n.attribute(QStringLiteral("text:c")).toInt()), u'_');
        if (n.is(u"draw:frame"))
            return QString();
        QString t;
        for (const XmlNode& c : n.children)
            t += text(c);
        return t;
    };
    // Tables are matched on table:style-name and all other elements on text:style-name, and the
    // break line goes before the element's own line. Paragraphs are not walked further, since text
    // already covers them. Rows and other containers add no line but are walked through. Example:
    // table "T1" with one row of cells "a" and "b" gives "T T1", "C", "P a", "C", "P b".
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            if (c.isText())
                continue;
            const QString style =
                c.attribute(c.is(u"table:table") ? QStringLiteral("table:style-name")
                                                 : QStringLiteral("text:style-name"));
            if (breakStyles.contains(style))
                lines.append(QStringLiteral("break"));
            if (c.is(u"text:p")) {
                lines.append(QStringLiteral("P ") + text(c));
            } else if (c.is(u"table:table")) {
                lines.append(QStringLiteral("T ") + c.attribute(QStringLiteral("table:name")));
                walk(c);
            } else if (c.is(u"table:table-cell")) {
                lines.append(QStringLiteral("C"));
                walk(c);
            } else {
                walk(c);
            }
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return lines;
}

// The shapes in reading order: "page N" for one anchored to a page, "paragraph TEXT" for
// one anchored to the paragraph of that text, placed relative to the page by its style;
// ":name" for a named one.
inline QStringList shapes(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    // Only styles placed relative to the page both vertically and horizontally count as on the
    // page.
    const QSet<QString> onPage = stylesWhere(content, [](const XmlNode& props) {
        return props.attribute(QStringLiteral("style:vertical-rel")) == u"page" &&
               props.attribute(QStringLiteral("style:horizontal-rel")) == u"page";
    });
    QStringList found;
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            // Every element but a frame is searched further. A frame is not searched further, so a
            // frame nested in another frame's text box is not listed.
            if (!c.is(u"draw:frame")) {
                walk(c);
                continue;
            }
            QString line;
            if (c.attribute(QStringLiteral("text:anchor-type")) == u"page") {
                line = QStringLiteral("page ") +
                       c.attribute(QStringLiteral("text:anchor-page-number"));
            } else {
                QString text;
                // The text is read from the frame's parent, and only its direct text nodes, so
                // <text:p>Hallo<draw:frame/></text:p> gives "paragraph Hallo", while text inside
                // spans of that paragraph is left out.
                for (const XmlNode& t : n.children)
                    if (t.isText())
                        text += t.text;
                line = QStringLiteral("paragraph ") + text;
                if (!onPage.contains(c.attribute(QStringLiteral("draw:style-name"))))
                    line += QStringLiteral(" (not on the page)");
            }
            // Example: a named frame "Logo" anchored to page 2 gives "page 2:Logo".
            if (const QString name = c.attribute(QStringLiteral("draw:name")); !name.isEmpty())
                line += u':' + name;
            found << line;
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return found;
}

// The frames with text in reading order: "name: paragraph|paragraph", line breaks as "/".
inline QStringList frames(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    QStringList found;
    std::function<QString(const XmlNode&)> text = [&](const XmlNode& n) {
        if (n.isText())
            return n.text;
        if (n.is(u"text:line-break"))
            return QStringLiteral("/");
        if (n.is(u"draw:frame"))
            return QString();
        QString t;
        for (const XmlNode& c : n.children)
            t += text(c);
        return t;
    };
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            // Only a frame with a draw:text-box child is listed. Each direct child of the box,
            // normally a paragraph, becomes one part of the line.
            if (const XmlNode* box = c.is(u"draw:frame") ? c.child(u"draw:text-box") : nullptr) {
                QStringList paragraphs;
                for (const XmlNode& p : box->children)
                    paragraphs << text(p);
                found << c.attribute(QStringLiteral("draw:name")) + QStringLiteral(": ") +
                             paragraphs.join(u'|');
            }
            // Walking continues into a listed frame as well, so a frame nested in its text box is
            // listed after the outer one.
            if (!c.isText())
                walk(c);
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return found;
}

// Eight merge field names for the tests' data; a record built against them gives its values in
// this order.
inline const QStringList kFields = {"Anrede", "Name", "Vorname", "Ansprechpartner",
                                    "Str",    "PLZ",  "Ort",     "Land"};

} // namespace OdtTestDocuments
