/*
 * Lays out an alert in a widget of its own and has the prompter ask the question. Each button is
 * measured and placed left of the one before it, and the check box is aligned with the last
 * button, so buttons are to be added before the check box. runModal() copies the texts, the style
 * and the check box state into a request and writes the answered state back.
 */
#include "Views/ZVAlert.h"

#include "platform/Geometry.h"
#include "platform/Prompter.h"

#include <QFontMetricsF>
#include <cmath>

namespace {
constexpr int kWindowHeight = 150;
constexpr qreal kButtonHeight = 32;
constexpr qreal kButtonRowY = 12;
} // namespace

ZVAlert::ZVAlert(QObject *parent) : QObject(parent), m_window(std::make_unique<QWidget>())
{
    m_window->resize(WindowWidth, kWindowHeight);
}

ZVAlert::~ZVAlert() = default;

QRectF ZVAlert::frameOfView(const QWidget *view) const
{
    return platform::Geometry::flipped(QRectF(view->geometry()), m_window->height());
}

void ZVAlert::setFrameOfView(QWidget *view, const QRectF &frame) const
{
    view->setGeometry(platform::Geometry::flipped(frame, m_window->height()).toRect());
}

QPushButton *ZVAlert::addButtonWithTitle(const QString &title)
{
    auto *button = new QPushButton(title, m_window.get());
    // A title measuring 40.3 gives 41 + 26 = 67 and so the minimum of 82; one measuring 70.2 gives
    // 97.
    const qreal width = std::max<qreal>(82, std::ceil(QFontMetricsF(button->font()).horizontalAdvance(title)) + 26);
    qreal right = m_window->width() - ButtonRightMargin;
    // In a window 420 wide the first button ends at 406; if it is 82 wide it starts at 324, and
    // the next one ends at 312.
    if (!m_buttons.isEmpty() && m_buttons.last())
        right = frameOfView(m_buttons.last()).x() - ButtonGap;
    setFrameOfView(button, QRectF(right - width, kButtonRowY, width, kButtonHeight));
    m_buttons.append(button);
    return button;
}

QList<QPushButton *> ZVAlert::buttons() const
{
    // Deleted buttons drop out. runModal() sends this same list, so the answered index counts
    // living buttons only.
    QList<QPushButton *> result;
    for (const QPointer<QPushButton> &button : m_buttons)
        if (button)
            result.append(button);
    return result;
}

void ZVAlert::addCheckboxButton(const QString &title)
{
    if (m_checkboxButton) {
        delete m_checkboxButton.data();
        m_checkboxButton = nullptr;
    }
    auto *checkbox = new QCheckBox(m_window.get());
    m_checkboxButton = checkbox;
    setFrameOfView(checkbox, QRectF(CheckboxX, 19, 100, 16));
    checkbox->setText(title);
    // Sized to its title, keeping its place.
    const QRectF start = frameOfView(checkbox);
    // In bottom-left space topLeft() is the lower left corner, so the box grows upwards and to the
    // right.
    setFrameOfView(checkbox, QRectF(start.topLeft(), QSizeF(checkbox->sizeHint())));

    const QList<QPushButton *> all = buttons();
    if (all.isEmpty())
        return;
    const QRectF last = frameOfView(all.last());
    QRectF frame = frameOfView(checkbox);
    // moveTop() sets the lower edge here: with the buttons at y 12 the check box sits at 20.
    frame.moveTop(last.y() + 8);
    setFrameOfView(checkbox, frame);
    const qreal right = frame.x() + frame.width();
    // With the leftmost button at x 230 and the check box ending at 220, the window grows by 220 -
    // 230 + 50 = 40. Its height stays, because every frame is flipped by it.
    if (right > last.x() - CheckboxToButtonsGap) {
        const qreal grow = right - last.x() + CheckboxToButtonsGap;
        m_window->resize(int(std::ceil(m_window->width() + grow)), m_window->height());
    }
}

qint64 ZVAlert::runModal()
{
    platform::AlertRequest request;
    request.style = m_style == CriticalAlertStyle        ? QStringLiteral("critical")
                    : m_style == InformationalAlertStyle ? QStringLiteral("informational")
                                                         : QStringLiteral("warning");
    request.title = m_messageText;
    request.informative = m_informativeText;
    request.iconName = m_iconName;
    for (QPushButton *button : buttons())
        request.buttons.append(button->text());
    if (m_checkboxButton) {
        request.checkboxTitle = m_checkboxButton->text();
        request.checkboxState = m_checkboxButton->isChecked();
    }
    const platform::AlertAnswer answer = platform::Prompter::current().runAlert(request);
    if (m_checkboxButton)
        m_checkboxButton->setChecked(answer.checkboxState);
    // The index counts from 0 in the order the buttons were added, so the second button answers
    // 1001.
    return NSAlertFirstButtonReturn + answer.buttonIndex;
}
