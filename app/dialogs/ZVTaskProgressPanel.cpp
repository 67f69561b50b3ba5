/*
 * Builds the transfer sheet's widgets in code and turns a progress value on the caller's scale
 * into a bar position. The setters for the mode, the maximum and the value store what they get and
 * call applyBar(), so they may come in any order. A click on Cancel goes through
 * cancelProgressPanelAction() to the delegate, which is looked up at that moment.
 */
#include "dialogs/ZVTaskProgressPanel.h"

#include "platform/Localization.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The bar counts in thousandths of the maximum so fractional values show.
constexpr int BarSteps = 1000;
} // namespace

// The constructor is private, so panels are made here. Without a parent the caller has to delete
// the panel.
ZVTaskProgressPanel *ZVTaskProgressPanel::panelWithDelegate(ZVUIStatusRightViewProtocol *delegate, QObject *parent)
{
    auto *panel = new ZVTaskProgressPanel(parent);
    panel->setDelegate(delegate);
    return panel;
}

ZVTaskProgressPanel::ZVTaskProgressPanel(QObject *parent) : QObject(parent)
{
    // The dialog gets no parent widget, so nothing else owns it and the destructor has to delete
    // it.
    m_window = new QDialog();
    m_window->setObjectName(QStringLiteral("ZVTaskProgressPanel"));
    // Titled, closable, miniaturizable; the window stays when it is closed.
    m_window->setWindowFlags(Qt::Sheet | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::WindowMinimizeButtonHint);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setFixedSize(440, 130);

    auto *layout = new QGridLayout(m_window);
    m_titleField = new QLabel(m_window);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_fileField = new QLabel(m_window);
    m_fileField->setObjectName(QStringLiteral("fileField"));
    m_fileField->setTextFormat(Qt::PlainText);
    m_speedField = new QLabel(m_window);
    m_speedField->setObjectName(QStringLiteral("speedField"));
    m_bar = new QProgressBar(m_window);
    m_bar->setTextVisible(false);
    m_button = new QPushButton(m_window);
    m_button->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_titleField, 0, 0, 1, 2);
    layout->addWidget(m_fileField, 1, 0, 1, 2);
    layout->addWidget(m_bar, 2, 0, 1, 2);
    layout->addWidget(m_speedField, 3, 0);
    layout->addWidget(m_button, 3, 1, Qt::AlignRight);
    windowDidLoad();
    applyBar();
}

ZVTaskProgressPanel::~ZVTaskProgressPanel()
{
    // The QPointer reads null if the dialog has already gone, and deleting null does nothing. The
    // child widgets go with the dialog.
    delete m_window;
}

void ZVTaskProgressPanel::windowDidLoad()
{
    if (!m_button)
        return;
    m_button->setText(platform::L(QStringLiteral("Cancel")));
    connect(m_button, &QPushButton::clicked, this, [this] { cancelProgressPanelAction(m_button); });
}

ZVUIStatusRightViewProtocol *ZVTaskProgressPanel::delegate() const
{
    return m_delegate.get();
}

void ZVTaskProgressPanel::setDelegate(ZVUIStatusRightViewProtocol *delegate)
{
    m_delegate.set(delegate);
}

void ZVTaskProgressPanel::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    applyBar();
}

void ZVTaskProgressPanel::setMaxValue(double maxValue)
{
    // Zero, a negative number and NaN all become 100, so applyBar() does not divide by zero.
    m_maxValue = maxValue > 0 ? maxValue : 100;
    applyBar();
}

void ZVTaskProgressPanel::setDoubleValue(double value)
{
    m_value = value;
    applyBar();
}

void ZVTaskProgressPanel::startAnimation()
{
    m_animating = true;
}

void ZVTaskProgressPanel::applyBar()
{
    if (!m_bar)
        return;
    if (m_indeterminate) {
        // QProgressBar shows its busy look when minimum and maximum are both 0.
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, BarSteps);
    const double ratio = std::clamp(m_value / m_maxValue, 0.0, 1.0);
    // Adding 0.5 rounds to the nearest step: 45.67 of 100 gives 456.7, then 457.2, and so step
    // 457.
    m_bar->setValue(int(ratio * BarSteps + 0.5));
}

void ZVTaskProgressPanel::cancelProgressPanelAction(QObject *sender)
{
    if (ZVUIStatusRightViewProtocol *target = delegate())
        target->cancelProgressPanelAction(sender);
}
