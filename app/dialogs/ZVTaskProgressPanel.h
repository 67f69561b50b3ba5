#pragma once
// The transfer progress sheet: a title, the file being copied, the speed and
// size text, a progress bar of 0 to 100 that can also run without a known end,
// and a Cancel button. Cancel tells the delegate (the window's status object)
// cancelProgressPanelAction() with the button as sender; what stopping means
// is the delegate's business. The panel's window is kept when it is closed,
// so the delegate can show and end it as it likes. Main thread.

#include "content/ZVUIStatusRightViewProtocol.h"

#include "platform/ZVWeakDelegate.h"
#include <QDialog>

#include <QObject>
#include <QPointer>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class ZVTaskProgressPanel : public QObject
{
    Q_OBJECT
public:
    // Style mask of the panel's window: titled, closable, miniaturizable.
    static constexpr int StyleMask = 7;

    // A new panel with its window built; the delegate is held weakly.
    static ZVTaskProgressPanel *panelWithDelegate(ZVUIStatusRightViewProtocol *delegate, QObject *parent = nullptr);
    ~ZVTaskProgressPanel() override;

    ZVUIStatusRightViewProtocol *delegate() const;
    void setDelegate(ZVUIStatusRightViewProtocol *delegate);

    QDialog *window() const { return m_window; }
    QLabel *titleField() const { return m_titleField; }
    QLabel *fileField() const { return m_fileField; }
    QLabel *speedField() const { return m_speedField; }
    QPushButton *button() const { return m_button; }
    QProgressBar *bar() const { return m_bar; }

    // The bar in the units of the sheet (0 to maxValue, fractions kept).
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue);
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    void startAnimation();
    bool isAnimating() const { return m_animating; }

    // Passes the Cancel on to the delegate.
    void cancelProgressPanelAction(QObject *sender);

private:
    explicit ZVTaskProgressPanel(QObject *parent);
    void windowDidLoad();
    void applyBar();

    QPointer<QDialog> m_window;
    QPointer<QLabel> m_titleField;
    QPointer<QLabel> m_fileField;
    QPointer<QLabel> m_speedField;
    QPointer<QPushButton> m_button;
    QPointer<QProgressBar> m_bar;
    ZVWeakDelegate<ZVUIStatusRightViewProtocol> m_delegate;
    bool m_indeterminate = false;
    bool m_animating = false;
    double m_maxValue = 100;
    double m_value = 0;
};
