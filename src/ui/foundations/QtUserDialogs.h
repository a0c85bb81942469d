/*
 * Declares the desktop dialogs: the product title is fixed at construction, while the parent
 * window can be given later through setParent. Until a parent is set it is null, and message boxes
 * then use the active window.
 */
#pragma once

#include "core/foundations/UserDialogs.h"

#include <QString>

class QWidget;

// Message boxes and file dialogs of the desktop; message boxes carry the product title.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(const QString& title, QWidget* parent = nullptr)
        : m_title(title), m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(Kind kind, const QString& text, Buttons buttons) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;

private:
    QString m_title;
    QWidget* m_parent;
};
