#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A write fault on a folder while the object lives, for the tests of every writer. As root
// a small tmpfs is mounted over the folder (its files copied in) and filled up, or
// remounted read-only; the original folder is back after the object is gone. Where mounting
// is not possible, or when asked for, the fault is injected instead: a full disk by a file
// size limit of 0 (SIGXFSZ ignored, every write fails with EFBIG), a read-only folder by
// taking its write permission (which holds for every user but root).
class DiskFault {
public:
    enum class Kind { Full, ReadOnly };
    enum class Means { Mount, Inject };

    // With room, a full disk still takes that many bytes (the size limit lets a file grow
    // that far), so a long write fails midway.
    DiskFault(const QString& folder, Kind kind, Means means = Means::Mount, qint64 room = 0);
    ~DiskFault();
    DiskFault(const DiskFault&) = delete;
    DiskFault& operator=(const DiskFault&) = delete;

    bool mounted() const { return m_mounted; }
    // False when neither way works here (read-only as root without mount).
    bool holds() const { return m_holds; }
    // The German reason a writer is expected to report.
    QString reason() const;

private:
    struct Entry {
        QString relativePath;
        QByteArray bytes;
    };
    bool mountOver(Kind kind);
    void fill(qint64 room);

    QString m_folder;
    Kind m_kind;
    qint64 m_room = 0;
    bool m_mounted = false;
    bool m_holds = false;
    bool m_limited = false;
    bool m_chmodded = false;
    unsigned long long m_oldLimitSoft = 0;
    unsigned long long m_oldLimitHard = 0;
    void (*m_oldHandler)(int) = nullptr;
};
