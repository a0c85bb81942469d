/*
 * Runs the serial-letter merge. merge first checks the target and reads the package. It then
 * collects the field names from content.xml and from the master styles of styles.xml, and refuses
 * a document without any, before handing the parsed parts to mergeContent. mergeContent keeps the
 * declaration elements of office:text in place and passes the rest to the letter or label-sheet
 * merge. It then rebuilds the body and declares any namespace prefixes the new markup uses. The
 * merged parts go back into the package, styles.xml only when its headers or footers changed, and
 * the package is written to the output path; the remaining functions name that file and phrase
 * messages for the user.
 */
#include "core/letters/OdtMerge.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMergeParts.h"
#include "core/letters/OdtPackage.h"
#include "core/letters/XmlTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace OdtMerge {

namespace {

// Top-level children of office:text that declare variables, sequences, forms, tracked changes and
// the like rather than holding body text; mergeContent keeps them out of the part that repeats.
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

// Gathers the prefix of every element and attribute name in the subtree. Namespace declarations
// are skipped, so xmlns:fo does not count as a use of xmlns. A name starting with a colon gives no
// prefix.
void collectPrefixes(const XmlNode& node, QSet<QString>& prefixes) {
    if (node.isText())
        return;
    if (const qsizetype colon = node.name.indexOf(u':'); colon > 0)
        prefixes.insert(node.name.left(colon));
    for (const auto& [name, value] : node.attributes)
        if (const qsizetype colon = name.indexOf(u':'); colon > 0 && !name.startsWith(u"xmlns"))
            prefixes.insert(name.left(colon));
    for (const XmlNode& child : node.children)
        collectPrefixes(child, prefixes);
}

// Page breaks and master pages add style and fo attributes; a document that never used
// them may not declare their prefixes, and the merged part must still be well-formed.
void declareNamespaces(XmlNode& root) {
    // Only the prefixes listed here can be declared; a used prefix missing from this list stays as
    // it is.
    static const QList<QPair<QString, QString>> known = {
        {QStringLiteral("office"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0")},
        {QStringLiteral("style"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0")},
        {QStringLiteral("text"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0")},
        {QStringLiteral("table"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0")},
        {QStringLiteral("draw"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")},
        {QStringLiteral("fo"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")},
        {QStringLiteral("svg"),
         QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")},
        {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")}};
    QSet<QString> used;
    collectPrefixes(root, used);
    for (const auto& [prefix, uri] : known) {
        const QString declaration = QStringLiteral("xmlns:") + prefix;
        // A declaration is added only when the prefix occurs somewhere and the root does not
        // already declare it, so a URI the document already declares is not replaced.
        if (used.contains(prefix) && root.attribute(declaration).isEmpty())
            root.setAttribute(declaration, uri);
    }
}

} // namespace

Result mergeContent(XmlNode& content, const MergeData& data, XmlNode* stylesDocument) {
    // Both office:body and office:text must exist; a document whose office:body holds another kind
    // of content is rejected.
    XmlNode* body = content.child(u"office:body");
    XmlNode* text = body ? body->child(u"office:text") : nullptr;
    if (!text)
        throw QuillonError(QStringLiteral("Das Dokument ist kein Textdokument."));
    // The automatic styles are placed directly before office:body, where ODF orders them.
    // Inserting into content.children may move its elements, so body and text are looked up again
    // rather than reusing the old pointers.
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
    // Whitespace text nodes between the top-level elements are dropped. A declaration before any
    // content goes to prelude, any later one to postlude. With children decls, p, decls, p, the
    // second declaration goes to postlude and both paragraphs to middle. The children are moved
    // from, and text->children is cleared below before it is refilled.
    for (XmlNode& child : text->children) {
        if (!child.isText() && isDeclaration(child))
            (middle.empty() ? prelude : postlude).push_back(std::move(child));
        else if (!child.isText())
            middle.push_back(std::move(child));
    }

    // A table holding every field, laid out as labels, makes a label sheet; anything else a
    // letter.
    Result result;
    // records counts every record given, whatever the layout.
    result.records = static_cast<int>(data.records.size());
    Internal::MergedText merged;
    // findLabelSheet gives the position in middle of the table that forms a label sheet, or a
    // negative value when there is none, which selects the letter merge.
    if (const int sheet = Internal::findLabelSheet(middle); sheet < 0) {
        merged = Internal::mergeLetters(middle, data, automaticStyles, stylesDocument, result);
    } else {
        result.layout = Layout::LabelSheet;
        merged.text = Internal::mergeLabels(middle, static_cast<size_t>(sheet), data,
                                            automaticStyles, stylesDocument, result);
    }

    // The body is rebuilt in this order: the leading declarations, the page shapes from the letter
    // merge, the merged text, and last the declarations that followed the content.
    text->children.clear();
    for (XmlNode& n : prelude)
        text->children.push_back(std::move(n));
    for (XmlNode& n : merged.pageShapes)
        text->children.push_back(std::move(n));
    for (XmlNode& n : merged.text)
        text->children.push_back(std::move(n));
    for (XmlNode& n : postlude)
        text->children.push_back(std::move(n));
    // Run after the merge so that the prefixes of attributes it added are seen.
    declareNamespaces(content);
    // styles.xml is only touched when its headers or footers were merged, matching merge, which
    // writes it back only then.
    if (result.headersMerged && stylesDocument)
        declareNamespaces(*stylesDocument);
    return result;
}

namespace {

// Any parse failure is replaced by one message naming the document, so the user learns the file is
// no valid OpenDocument text rather than an XML detail. The name handed to the parser is the file
// name plus the part, e.g. "Brief.odt/content.xml".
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

    // content.xml is required and its parse errors propagate; styles.xml is read only if the
    // package has it.
    Parts(const OdtPackage& package, const QString& documentPath)
        : content(readPart(package, documentPath, QStringLiteral("content.xml"))) {
        if (package.contains(QStringLiteral("styles.xml")))
            styles = readPart(package, documentPath, QStringLiteral("styles.xml"));
    }

    // Names from the body come first, then those in the headers and footers under
    // office:master-styles; collectFieldNames skips a name already listed in another case.
    QStringList fieldNames() {
        QStringList names;
        Internal::collectFieldNames(content.children, names);
        if (styles)
            if (XmlNode* masters = styles->child(u"office:master-styles"))
                Internal::collectFieldNames(masters->children, names);
        return names;
    }
};

} // namespace

QStringList fieldNames(const QString& documentPath) {
    // Each call reads and parses the package again; nothing is kept between calls.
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
    // The canonical paths are compared only for an existing target, since a missing file has no
    // canonical path. The comparison also catches a link or a different spelling that leads to the
    // source.
    if (target.exists()) {
        if (target.canonicalFilePath() == QFileInfo(documentPath).canonicalFilePath())
            throw QuillonError(QStringLiteral("Das zusammengeführte Dokument kann nicht das "
                                              "Dokument „%1“ selbst ersetzen.")
                                   .arg(QDir::toNativeSeparators(documentPath)));
        // Write bits, not access: the superuser may write anything, yet a file without
        // them is one its owner protected.
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // A directory, a file this process cannot write, or one with every write bit cleared is
        // refused.
        if (!target.isFile() || !target.isWritable() || !(target.permissions() & write))
            throw QuillonError(QStringLiteral("„%1“ ist schreibgeschützt und wird nicht ersetzt.")
                                   .arg(QDir::toNativeSeparators(outputPath)));
    }
}

Result merge(const QString& documentPath, const MergeData& data, const QString& outputPath) {
    // The target is checked before the package is read, so a refused target costs no parsing.
    checkOutput(documentPath, outputPath);
    OdtPackage package = OdtPackage::read(documentPath);
    Parts parts(package, documentPath);
    // A document without fields is refused rather than copied unchanged to the output.
    if (parts.fieldNames().isEmpty())
        throw QuillonError(noFieldsMessage(documentPath));
    const Result result =
        mergeContent(parts.content, data, parts.styles ? &*parts.styles : nullptr);
    package.setEntry(QStringLiteral("content.xml"), XmlTree::write(parts.content));
    // When no header or footer changed, styles.xml stays as it was read from the package.
    if (result.headersMerged)
        package.setEntry(QStringLiteral("styles.xml"), XmlTree::write(*parts.styles));
    package.write(outputPath);
    return result;
}

// The lock file a word processor keeps beside a document it has open.
QString lockFile(const QString& path) {
    const QFileInfo file(path);
    // Example: for dir/Brief.odt this gives the absolute form of dir/.~lock.Brief.odt#.
    return file.absolutePath() + QStringLiteral("/.~lock.") + file.fileName() + u'#';
}

bool isOpenInWordProcessor(const QString& path) {
    return QFileInfo::exists(lockFile(path));
}

QString outputPathFor(const QString& documentPath, const QString& lettersDir) {
    // completeBaseName drops only the last suffix, so "Brief.v2.odt" gives "Brief.v2".
    const QString base =
        WithTrailingSeparator(lettersDir) + QFileInfo(documentPath).completeBaseName();
    // The last run's letters still open (or a lock left by a word processor that ended
    // abruptly) must not stop the next run: it gets a name of its own.
    QString path = base + QStringLiteral("-Serienbrief.odt");
    // Numbering starts at 2 and continues until a name without a lock file is found. A name whose
    // file exists but has no lock is reused and replaced.
    for (int n = 2; isOpenInWordProcessor(path); ++n)
        path = base + QStringLiteral("-Serienbrief (%1).odt").arg(n);
    return path;
}

QString noFieldsMessage(const QString& documentPath) {
    return QStringLiteral("Das Dokument „%1“ enthält keine Seriendruckfelder. Ein Feld wird im "
                          "Dokument als «Feldname» geschrieben, zum Beispiel «Name».")
        .arg(QFileInfo(documentPath).fileName());
}

QString overfullMessage(const Result& result, const MergeData& data) {
    if (result.overfull.isEmpty())
        return {};
    // The name shown comes from a field called exactly "name" in any case; the whole field name
    // must match, so "Vorname" is not used, and indexOf gives -1 when nothing matches.
    const qsizetype nameAt = data.fieldNames.indexOf(
        QRegularExpression(QStringLiteral("^name$"), QRegularExpression::CaseInsensitiveOption));
    QStringList records;
    for (int number : result.overfull) {
        // The numbers in overfull count from 1, hence number - 1. A blank name falls back to the
        // bare number.
        const QString name =
            nameAt < 0 ? QString() : Trim(data.records[size_t(number - 1)].value(nameAt));
        records.append(name.isEmpty() ? QStringLiteral("Nr. %1").arg(number)
                                      : QStringLiteral("Nr. %1 (%2)").arg(number).arg(name));
    }
    const QString place = result.layout == Layout::LabelSheet ? QStringLiteral("ihr Etikett")
                                                              : QStringLiteral("ihr Anschriftfeld");
    // One record gets a singular sentence; several are counted and listed, e.g. "Nr. 3, Nr. 7".
    const QString text =
        records.size() == 1
            ? QStringLiteral("Die Anschrift von Datensatz %1 passt nicht in %2.")
                  .arg(records.first(), place)
            : QStringLiteral("Die Anschriften von %1 Datensätzen passen nicht in %2: %3.")
                  .arg(records.size())
                  .arg(place, records.join(QStringLiteral(", ")));
    return text + QStringLiteral(" Das Dokument enthält alle Zeilen; bitte prüfen Sie diese "
                                 "Seiten vor dem Druck.");
}

} // namespace OdtMerge
