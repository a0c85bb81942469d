/*
 * Loads an OpenDocument archive into memory as an ordered list of named entries, lets callers
 * read, test and replace them, and writes the list back as a ZIP file. read checks each entry's
 * declared size against a per-entry cap and the room left under a total cap, then reads the entry
 * under that same cap. It accepts the archive only when the mimetype entry matches textMimeType()
 * and content.xml is present. write builds the archive in a temporary file in the target's folder
 * and stores mimetype first and uncompressed. It gives each entry one fixed time stamp and then
 * renames the file over the target.
 */
#include "core/letters/OdtPackage.h"

#include "core/foundations/QuillonError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <zip.h>

namespace {

// Far above any letter (its XML takes a few megabytes, a photo a few more); keeps a
// crafted archive from filling the memory. The sizes an archive declares are not trusted:
// reading stops past the limit whatever the entry says.
constexpr zip_uint64_t kMaxXmlEntrySize = 64ull * 1024 * 1024;
constexpr zip_uint64_t kMaxEntrySize = 128ull * 1024 * 1024;
// Cap on the sum of all entries: each entry's limit is what remains of it, so after 200 MiB have
// been read, the next entry may hold at most 56 MiB.
constexpr zip_uint64_t kMaxTotalSize = 256ull * 1024 * 1024;
// 2001-01-01 12:00 UTC; ZIP time stamps are local DOS times, a fixed one keeps output stable.
constexpr time_t kFixedTime = 978350400;

// The single message for every way an archive can be malformed once it has been opened.
QString invalidDocument(const QString& path) {
    return QStringLiteral("Das Dokument „%1“ ist kein gültiges OpenDocument-Textdokument.")
        .arg(QDir::toNativeSeparators(path));
}

// zip_discard frees the archive without writing anything back, which is what a read-only archive
// needs on every exit path, exceptions included.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

OdtPackage OdtPackage::read(const QString& path) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    // A path that cannot be opened gets the "does not exist" message only when no file is there;
    // anything else counts as an invalid document.
    if (!archive) {
        if (!QFileInfo::exists(path))
            throw QuillonError(QStringLiteral("Das Dokument „%1“ gibt es nicht.")
                                   .arg(QDir::toNativeSeparators(path)));
        throw QuillonError(invalidDocument(path));
    }
    OdtPackage package;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry whose name or size libzip cannot report is refused, since both are needed for
        // the checks below.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_NAME))
            throw QuillonError(invalidDocument(path));
        const QString name = QString::fromUtf8(stat.name);
        // Example: an .xml entry read after 220 MiB in total gets min(64 MiB, 36 MiB) = 36 MiB.
        // Because total never exceeds kMaxTotalSize, the subtraction cannot wrap.
        const zip_uint64_t limit =
            std::min(name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? kMaxXmlEntrySize
                                                                                : kMaxEntrySize,
                     kMaxTotalSize - total);
        if (stat.size > limit)
            throw QuillonError(invalidDocument(path));
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            throw QuillonError(invalidDocument(path));
        // Read to the end, one byte past the limit at most, so the archive's own checks run
        // and an entry longer than it declares is noticed.
        QByteArray data(static_cast<qsizetype>(stat.size + 1), Qt::Uninitialized);
        zip_uint64_t got = 0;
        zip_int64_t read = 0;
        // The buffer starts one byte past the declared size; when it is full it doubles, but never
        // beyond limit + 1. Example: a declared 10 bytes gives an 11-byte buffer, the first read
        // returns 10 and the next returns 0, ending the loop.
        while (got <= limit) {
            if (got == static_cast<zip_uint64_t>(data.size()))
                data.resize(static_cast<qsizetype>(std::min(2 * got, limit + 1)));
            read = zip_fread(file, data.data() + got, static_cast<zip_uint64_t>(data.size()) - got);
            if (read <= 0)
                break;
            got += static_cast<zip_uint64_t>(read);
        }
        zip_fclose(file);
        // Refused on a read error, on more than the limit, or on a length other than the declared
        // one, whether longer or shorter.
        if (read < 0 || got > limit || got != stat.size)
            throw QuillonError(invalidDocument(path));
        data.truncate(static_cast<qsizetype>(got));
        // got is at most limit here, so total stays within kMaxTotalSize.
        total += got;
        package.m_entries.append({name, data});
    }
    // trimmed() lets a trailing newline pass. A missing mimetype yields an empty array from
    // entry(), which fails the comparison.
    if (package.entry(QStringLiteral("mimetype")).trimmed() != textMimeType() ||
        !package.contains(QStringLiteral("content.xml")))
        throw QuillonError(invalidDocument(path));
    return package;
}

void OdtPackage::write(const QString& path) const {
    const auto failed = [&path](const QString& reason) {
        return QuillonError(QStringLiteral("Das Dokument „%1“ kann nicht geschrieben werden: %2")
                                .arg(QDir::toNativeSeparators(path), reason));
    };
    // Built beside the target and moved over it at the end, so a failure leaves the old file.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + QStringLiteral("/.quillon-XXXXXX"));
    if (!temporary.open())
        throw failed(temporary.errorString());
    // Only the name is kept: the file is closed so libzip can reopen it by path. QTemporaryFile
    // still deletes it on every throw below.
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(temporaryPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw failed(QStringLiteral("ZIP-Fehler %1").arg(error));
    // ODF packages need mimetype as the first entry; every other entry keeps its order.
    QList<Entry> ordered;
    for (const Entry& e : m_entries)
        if (e.name == u"mimetype")
            ordered.prepend(e);
        else
            ordered.append(e);
    for (const Entry& e : ordered) {
        zip_source_t* source = zip_source_buffer(archive, e.data.constData(),
                                                 static_cast<zip_uint64_t>(e.data.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, e.name.toUtf8().constData(),
                                                        source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        // A source that zip_file_add did not take is still owned here and freed before the archive
        // is dropped.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            const QString reason = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            throw failed(reason);
        }
        const bool stored = e.name == u"mimetype";
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTime, 0);
    }
    // The buffers above must live until here: libzip reads them while closing.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw failed(reason);
    }
    // The temporary file is created readable only by its owner, so the document gets ordinary
    // permissions before it replaces the target.
    QFile::setPermissions(temporaryPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
    // If the rename fails, the old document stays and the temporary file is removed on return.
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(path).constData()) != 0)
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary path names the new document, so auto-removal must be off or
    // the document would be deleted.
    temporary.setAutoRemove(false);
}

// Exact, case-sensitive match on the first entry of that name; an absent name gives an empty
// array.
QByteArray OdtPackage::entry(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.name == name)
            return e.data;
    return {};
}

bool OdtPackage::contains(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.name == name)
            return true;
    return false;
}

// An existing entry keeps its place, so the written order does not change; a new one is added at
// the end.
void OdtPackage::setEntry(const QString& name, const QByteArray& data) {
    for (Entry& e : m_entries)
        if (e.name == name) {
            e.data = data;
            return;
        }
    m_entries.append({name, data});
}
