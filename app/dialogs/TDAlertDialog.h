#pragma once
// The dialog the user sees for an alert with a check box ("Apply to All",
// "Do not remind again"): icon, message and informative text above one row
// that holds the check box at the left, at x 20, and the buttons at the right,
// the first one rightmost. At least 50 points separate the check box from
// the leftmost button: a long title widens the window rather than taking a
// row of its own. Return answers the first button; Escape or closing the
// window answers the last (cancelling) one.

#include "platform/Prompter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

class TDAlertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TDAlertDialog(const platform::AlertRequest &request, QWidget *parent = nullptr);

    QCheckBox *checkbox() const { return m_checkbox; }
    // In the order asked: the first is the default and stands rightmost.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QLabel *informativeLabel() const { return m_informative; }

    // The answer once the dialog has run: the button chosen and the check box's state.
    platform::AlertAnswer answer() const;

private:
    QCheckBox *m_checkbox = nullptr;
    QLabel *m_informative = nullptr;
    QList<QPushButton *> m_buttons;
    int m_chosen = -1;
};
