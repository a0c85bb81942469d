#pragma once

#include "ui/records/TDoUpdatesForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class WindowContext;

// The record editor: one label and one input control per profile entry of the open table,
// built for each showing, to enter, change or delete the current record.
class TEdForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Edit, Delete };

    explicit TEdForm(const WindowContext& context, QWidget* parent = nullptr);
    // Hiding the window while it is destroyed moves the focus; the editor must no longer
    // follow it by then.
    ~TEdForm() override;

    // Builds the controls from the open table's profile and choice lists for this showing and
    // runs the window modally in the mode.
    void ShowMode(Mode mode);

    Mode mode() const { return m_mode; }
    bool CloseAllowed() const { return m_closeAllowed; }
    // The hooks stay owned by the caller and must outlive the editor.
    void setUpdateHooks(TDoUpdatesForm& hooks) { m_hooks = &hooks; }

signals:
    // The table's current record is the one the window shows now: after it was built for a
    // showing, and after a save or a delete moved the table. The views of the table go there.
    void recordShown();

public slots:
    void OKSpeedButtonClick();
    void AbortSpeedButtonClick();
    void HilfeBitBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // One generated row: the input control and the table field it stands for (-1 when the
    // table lacks the field).
    struct Binding {
        QString fieldName;
        int field = -1;
        QWidget* control = nullptr;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* check = nullptr;
    };

    void BuildControls();
    void FreeControls();
    void FormActivate();
    bool FormKeyDown(QKeyEvent* key);
    void loadValues();
    void writeChangedValues();
    void ensureVisible(QWidget* now);

    const WindowContext& m_context;
    TDoUpdatesForm m_defaultHooks;
    TDoUpdatesForm* m_hooks = &m_defaultHooks;
    Mode m_mode = Mode::Edit;
    bool m_closeAllowed = false;
    QList<Binding> m_bindings;

    QWidget* m_topPanel = nullptr;
    QWidget* m_bottomPanel = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QPointer<QWidget> m_rows;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_abortButton = nullptr;
};
