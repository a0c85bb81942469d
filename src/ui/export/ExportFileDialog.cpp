#include "ui/export/ExportFileDialog.h"

#include "core/foundations/UserDialogs.h"

#include <QFileInfo>

QString askExportFileName(UserDialogs& dialogs, const QString& filter, const QString& suffix) {
    QString path = dialogs.saveFileName(QStringLiteral("Export"), QString(), filter);
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    path += u'.' + suffix;
    // The dialog asked about the name as typed; the completed one may exist as well.
    if (QFileInfo::exists(path) &&
        !dialogs.confirm(
            QStringLiteral("Die Datei „%1“ ist bereits vorhanden. Wollen Sie sie ersetzen?")
                .arg(QFileInfo(path).fileName())))
        return QString();
    return path;
}
