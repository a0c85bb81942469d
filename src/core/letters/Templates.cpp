#include "core/letters/Templates.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Templates {

namespace {

const QString kHiddenSuffix = QStringLiteral(".bak");

// The names hidden, written before the first rename: a run that ends while the dialog is
// open gets its templates back even when the catalogue changed or went missing meanwhile.
QString hiddenRecord(const QString& lettersDir) {
    return lettersDir + QStringLiteral(".Vorlagen-ausgeblendet.txt");
}

// Permissions change through a link's target: a template linked to a file outside the
// letters folder is left as it is, so the program never protects someone else's file.
void makeReadOnly(const QString& lettersDir, const QString& path) {
    const QFileInfo file(path);
    if (file.isSymLink() &&
        QFileInfo(file.canonicalFilePath()).absolutePath() != QDir(lettersDir).canonicalPath())
        return;
    QFile::setPermissions(path,
                          QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                       QFile::WriteGroup | QFile::WriteOther));
}

} // namespace

QString catalogueName() {
    return QStringLiteral("Vorlagen.ini");
}

QStringList catalogue(const QString& lettersDir) {
    QStringList names;
    for (const QString& line : TextFile::readLines(lettersDir + catalogueName())) {
        const QString name = Trim(line);
        if (FileNames::isPlainFileName(name))
            names.append(name);
    }
    return names;
}

bool ensureLettersFolder(const QString& lettersDir, const QString& programDir) {
    if (QFileInfo(lettersDir).isDir())
        return true;
    if (!QDir().mkpath(lettersDir))
        return false;
    const QString shipped = FileNames::resolve(programDir + QStringLiteral("MyLetters"));
    QDirIterator it(shipped, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = WithTrailingSeparator(lettersDir) + QFileInfo(source).fileName();
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
    // Whoever created the folder, the templates in it start out protected.
    try {
        protect(lettersDir);
    } catch (const QuillonError&) {
        // a shipped folder without catalogue has no templates to protect
    }
    return true;
}

void protect(const QString& lettersDir) {
    for (const QString& name : catalogue(lettersDir)) {
        const QString path = FileNames::resolve(lettersDir + name);
        if (QFileInfo(path).isFile())
            makeReadOnly(lettersDir, path);
    }
}

QStringList hide(const QString& lettersDir) {
    const QStringList names = catalogue(lettersDir);
    // Without the record the templates are not hidden: they must be found again.
    TextFile::writeLines(hiddenRecord(lettersDir), names);
    QStringList hidden;
    for (const QString& name : names) {
        const QString path = FileNames::resolve(lettersDir + name);
        if (QFileInfo(path).isFile() && QFile::rename(path, path + kHiddenSuffix))
            hidden.append(name);
    }
    return hidden;
}

void restore(const QString& lettersDir) {
    QStringList names;
    try {
        names = catalogue(lettersDir);
    } catch (const QuillonError&) {
        // a missing catalogue leaves the record of what was hidden
    }
    const QString record = hiddenRecord(lettersDir);
    if (QFileInfo::exists(record)) {
        try {
            for (const QString& line : TextFile::readLines(record))
                if (const QString name = Trim(line);
                    FileNames::isPlainFileName(name) && !names.contains(name))
                    names.append(name);
        } catch (const QuillonError&) {
            // an unreadable record: the catalogue's names are all there is
        }
    }
    bool allBack = true;
    for (const QString& name : names) {
        const QString hidden = FileNames::resolve(lettersDir + name + kHiddenSuffix);
        if (!QFileInfo(hidden).isFile())
            continue;
        const QString original = hidden.chopped(kHiddenSuffix.size());
        // A template of that name that is already back is never overwritten.
        if (!QFileInfo::exists(original))
            QFile::rename(hidden, original);
        if (QFileInfo(original).isFile())
            makeReadOnly(lettersDir, original);
        allBack = allBack && !QFileInfo::exists(hidden);
    }
    if (allBack)
        QFile::remove(record);
}

Hidden::Hidden(const QString& lettersDir) : m_lettersDir(lettersDir) {
    try {
        hide(lettersDir);
    } catch (...) {
        restore(lettersDir);
        throw;
    }
}

Hidden::~Hidden() {
    restore(m_lettersDir);
}

QString letterFilter() {
    return QStringLiteral("Brief-Vorlagen (Brief-Vorlage*)");
}
QString labelFilter() {
    return QStringLiteral("Etiketten-Vorlagen (Adress-Etikett*)");
}
QString envelopeFilter() {
    return QStringLiteral("Briefumschlag-Vorlagen (Briefumschlag*)");
}
QString ownDocumentFilter() {
    return QStringLiteral("Eigene Word Dokumente (*.odt *.doc *.docx)");
}

bool isOpenDocumentText(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("odt"), Qt::CaseInsensitive) == 0;
}

} // namespace Templates
