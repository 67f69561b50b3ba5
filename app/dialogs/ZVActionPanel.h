#pragma once
// The modal question panel of the file-conflict questions: a file icon at the
// top left, a wrapped, selectable informative text, up to three push buttons
// along the bottom right (the first one added rightmost) and an optional
// check box ("Apply to All") at the bottom left. The caller builds it, runs it
// with runModal() and reads the answer as a return code (1000, 1001, 1002 for
// the first, second and third button added) plus the check box state. Every
// other alert of the application is a ZVAlert.
//
// Geometry is worked out with the origin at the bottom left of the panel, as
// the layout rules are stated that way, and converted at the widget boundary.
// When the panel's size changes its subviews follow their resizing rules:
// buttons stay at the bottom right, the text follows width and height, the
// icon and the check box keep their distance to the bottom left.
//
// Running: the panel is always a real window in a real modal loop, and only
// a button press (or close()) ends the loop. Who presses the button depends
// on the installed prompter. The application installs a prompter that shows
// dialogs to a person, so the panel just shows itself and waits for the
// user. A ScriptedPrompter (tests, unattended runs) is asked from inside the
// running loop with the panel's question, and its answer is carried out on
// the real widgets: the check box is toggled to the answered state and the
// answered button is clicked. A prompter handler may also press the panel's
// widgets itself; when it has already ended the loop its answer is not
// applied a second time.
//
// No button has a key equivalent (neither Return nor Escape answers), and the
// window offers no close button: the buttons are the only way out.

#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QEventLoop;

class ZVActionPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 NSAlertFirstButtonReturn = 1000;
    static constexpr qint64 NSAlertSecondButtonReturn = 1001;
    static constexpr qint64 NSAlertThirdButtonReturn = 1002;
    static constexpr int kMaximumButtons = 3;

    explicit ZVActionPanel(QWidget *parent = nullptr);
    ~ZVActionPanel() override;

    void setIcon(const QImage &image);
    QLabel *iconView() const { return m_iconView; }

    // Shows the text and fits the panel's height to it (the width stays).
    void setInformativeText(const QString &text);
    // Null until a text was set.
    QString informativeText() const;
    QLabel *informativeTextField() const { return m_informativeTextField; }

    // Adds a push button, right to left; a fourth and later ones are ignored
    // (nullptr is answered then).
    QPushButton *addButtonWithTitle(const QString &title);
    QList<QPushButton *> buttons() const;

    // Adds the check box, replacing an earlier one. Call it after the
    // buttons: the panel widens so that it ends 10 points left of the
    // leftmost button.
    void addCheckboxButton(const QString &title);
    QCheckBox *checkboxButton() const { return m_checkboxButton; }

    // Kept for the caller; the panel looks the same whatever it holds.
    quint64 alertStyle() const { return m_alertStyle; }
    void setAlertStyle(quint64 style) { m_alertStyle = style; }

    // Centres the panel, brings it to the front and runs the modal loop until
    // a button (or close()) stops it; answers the code it was stopped with.
    // The panel stays on screen afterwards: callers hide it themselves.
    qint64 runModal();
    bool isRunning() const { return m_loop != nullptr; }

    // The action of every push button.
    void buttonAction(QObject *sender);
    // Ends a running modal loop with 0; does not hide the panel.
    void close();

    // A subview's frame with the origin at the panel's bottom left.
    QRectF frameOfView(const QWidget *view) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Resizing { FixedBottomLeft, FollowsSize, StaysBottomRight };

    void setFrameOfView(QWidget *view, const QRectF &frame);
    void setPanelSize(const QSizeF &size);
    void stopModalWithCode(qint64 code);
    void answerFromPrompter();

    QPointer<QLabel> m_informativeTextField;
    QPointer<QLabel> m_iconView;
    QPointer<QCheckBox> m_checkboxButton;
    QList<QPointer<QPushButton>> m_buttons;
    // Each subview's frame in bottom-left space and how it follows resizes.
    QHash<QWidget *, QRectF> m_frames;
    QHash<QWidget *, Resizing> m_resizing;
    QSizeF m_size;
    QString m_informativeText;
    bool m_hasInformativeText = false;
    quint64 m_alertStyle = 0;
    QEventLoop *m_loop = nullptr;
};
