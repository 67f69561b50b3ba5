#pragma once
// The application's modal alert with one addition: a check box with a title
// of the caller's choice, placed in the row of the alert's buttons ("Apply to
// All", "Do not remind again"). The caller reads the check box's state after
// the alert has run.
//
// The alert lays itself out in its own window (message, informative text,
// buttons right to left, the button added first rightmost) so its geometry
// can be read before it runs; running it asks the current prompter, which
// shows the real dialog in the application and answers from a script in
// tests. Frames are bottom-left in the window's content.

#include <QCheckBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

class ZVAlert : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 NSAlertFirstButtonReturn = 1000;
    // The button row's geometry, shared with the dialog that shows the alert:
    // buttons right to left from the right margin, the check box at x 20 in
    // the same row, at least 50 points before the leftmost button (the
    // window widens for a longer title).
    static constexpr int WindowWidth = 420;
    static constexpr qreal ButtonRightMargin = 14;
    static constexpr qreal ButtonGap = 12;
    static constexpr qreal CheckboxX = 20;
    static constexpr qreal CheckboxToButtonsGap = 50;
    enum Style { WarningAlertStyle = 0, InformationalAlertStyle = 1, CriticalAlertStyle = 2 };

    explicit ZVAlert(QObject *parent = nullptr);
    ~ZVAlert() override;

    QString messageText() const { return m_messageText; }
    void setMessageText(const QString &text) { m_messageText = text; }
    QString informativeText() const { return m_informativeText; }
    void setInformativeText(const QString &text) { m_informativeText = text; }
    Style alertStyle() const { return m_style; }
    void setAlertStyle(Style style) { m_style = style; }
    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name) { m_iconName = name; }

    QPushButton *addButtonWithTitle(const QString &title);
    QList<QPushButton *> buttons() const;
    QWidget *window() const { return m_window.get(); }

    void addCheckboxButton(const QString &title);
    QCheckBox *checkboxButton() const { return m_checkboxButton; }
    void setCheckboxButton(QCheckBox *button) { m_checkboxButton = button; }

    // Asks the current prompter; answers NSAlertFirstButtonReturn + the index
    // of the button chosen, and leaves the check box in the state answered.
    qint64 runModal();

    // A view's frame in the window's content, bottom-left, and back.
    QRectF frameOfView(const QWidget *view) const;
    void setFrameOfView(QWidget *view, const QRectF &frame) const;

private:
    std::unique_ptr<QWidget> m_window;
    QList<QPointer<QPushButton>> m_buttons;
    QPointer<QCheckBox> m_checkboxButton;
    QString m_messageText;
    QString m_informativeText;
    QString m_iconName;
    Style m_style = WarningAlertStyle;
};
