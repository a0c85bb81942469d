#pragma once

#include <QSize>
#include <QStyle>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;

// Names and titles a tool window with a title bar and no system menu; extra adds title bar
// buttons. A size given is the window's first and its smallest.
void initToolWindow(QDialog& dialog, const QString& name, const QString& title,
                    Qt::WindowFlags extra = {}, QSize smallest = {});

// A button with one of the style's pictures. As on every desktop, the button takes Enter itself
// while it has the focus; Enter pressed in another control is for the default button only.
QPushButton* iconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text,
                        const QString& name);

// A button with one of the style's pictures that Enter anywhere in the window presses.
QPushButton* defaultIconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text,
                               const QString& name);

// Adds a row with a caption and a narrow edit for a text file's delimiter, ";" at first; the
// caption's accelerator leads to the edit.
enum class EditPlace { AfterCaption, RightEdge };
QLineEdit* addDelimiterRow(QWidget* parent, QBoxLayout* layout, const QString& captionName,
                           const QString& captionText, const QString& editName, EditPlace place);

// The top of a small window that asks for one text: a bold caption over the edit "Edit1",
// both three grid columns wide, and a gap below them. The window keeps its natural size.
struct TextPrompt {
    QGridLayout* layout;
    QLineEdit* edit;
};
TextPrompt addTextPrompt(QDialog& dialog, const QString& caption, int verticalSpacing, int gap);

// The prompt's button row: the action at the left, the closing button at the right and free
// room between them.
void addPromptButtons(QGridLayout* layout, int row, QPushButton* action, QPushButton* close,
                      Qt::Alignment closeAlignment = {});
