/*
 * Runs a floating panel with icon, text, buttons and an optional check box as a modal question.
 * Child frames are kept in m_frames with y counted from the bottom, and m_resizing says how each
 * reacts when setPanelSize() changes the panel; Qt geometry is derived from them. The text sets
 * the height, the buttons line up from the right, and the check box is placed against the last
 * button, so it is added after the buttons. runModal() waits in a local event loop until
 * stopModalWithCode() hands it a code.
 */
#include "dialogs/ZVActionPanel.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/NSString+Geometrics.h"
#include "platform/Geometry.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {
constexpr qreal kPanelWidth = 399;
constexpr qreal kPanelHeight = 90;
constexpr qreal kIconSide = 40;
constexpr qreal kIconX = 10;
constexpr qreal kIconTopGap = 16;
constexpr qreal kTextX = 57;
constexpr qreal kTextY = 39;
constexpr qreal kTextRightGap = 15;
constexpr qreal kTextTopGap = 27;
constexpr qreal kButtonWidth = 100;
constexpr qreal kButtonHeight = 22;
constexpr qreal kButtonY = 6;
constexpr qreal kButtonRightGap = 10;
constexpr qreal kCheckboxGap = 10;
} // namespace

ZVActionPanel::ZVActionPanel(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // Floats above the application's other windows, has an empty title and
    // no close, minimise or zoom button.
    setWindowTitle(QString());
    m_size = QSizeF(kPanelWidth, kPanelHeight);
    resize(int(kPanelWidth), int(kPanelHeight));
}

ZVActionPanel::~ZVActionPanel()
{
    if (m_loop)
        m_loop->exit(0);
}

QRectF ZVActionPanel::frameOfView(const QWidget *view) const
{
    return m_frames.value(const_cast<QWidget *>(view),
                          platform::Geometry::flipped(QRectF(view->geometry()), m_size.height()));
}

// The exact frame is recorded and only the widget's geometry is rounded, so rounding does not add
// up over several resizes.
void ZVActionPanel::setFrameOfView(QWidget *view, const QRectF &frame)
{
    m_frames.insert(view, frame);
    view->setGeometry(platform::Geometry::flipped(frame, m_size.height()).toRect());
}

// Growing from 90 to 110 high gives the text 20 more and leaves a button at y 6 from the bottom,
// which in Qt's terms moves down from 62 to 82.
void ZVActionPanel::setPanelSize(const QSizeF &size)
{
    const QSizeF old = m_size;
    if (old == size)
        return;
    const qreal dw = size.width() - old.width();
    const qreal dh = size.height() - old.height();
    // Set before the resize() below, whose resizeEvent() compares with it: the rounded sizes
    // match, so this method is not entered again.
    m_size = size;
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
        QRectF frame = it.value();
        switch (m_resizing.value(it.key(), FixedBottomLeft)) {
        case FixedBottomLeft:
            break;
        case FollowsSize:
            frame.setWidth(frame.width() + dw);
            frame.setHeight(frame.height() + dh);
            break;
        case StaysBottomRight:
            frame.moveLeft(frame.x() + dw);
            break;
        }
        it.value() = frame;
    }
    resize(int(std::lround(size.width())), int(std::lround(size.height())));
    // Unchanged frames are applied too, because their distance from the top depends on the new
    // height.
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
        it.key()->setGeometry(platform::Geometry::flipped(it.value(), m_size.height()).toRect());
}

void ZVActionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize from outside (the window system) follows the same rules.
    if (QSizeF(event->size()) != QSizeF(std::lround(m_size.width()), std::lround(m_size.height())))
        setPanelSize(QSizeF(event->size()));
}

void ZVActionPanel::closeEvent(QCloseEvent *event)
{
    // The panel has no close button; only its buttons answer it.
    event->ignore();
}

void ZVActionPanel::setIcon(const QImage &image)
{
    if (!m_iconView) {
        m_iconView = new QLabel(this);
        m_iconView->setAlignment(Qt::AlignCenter);
        m_iconView->setFrameShape(QFrame::NoFrame);
        m_resizing.insert(m_iconView, FixedBottomLeft);
        setFrameOfView(m_iconView, QRectF(kIconX, 36, kIconSide, kIconSide));
    }
    // A null image leaves the pixmap empty, which clears the icon.
    QPixmap pixmap;
    if (!image.isNull())
        pixmap = QPixmap::fromImage(
            image.scaled(int(kIconSide), int(kIconSide), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_iconView->setPixmap(pixmap);
    m_iconView->show();
    // In a panel 90 high this puts the icon at y 90 - 40 - 16 = 34. The icon then keeps its
    // distance from the bottom, so a later change of height alters the gap above it; setting the
    // icon after the text gives a gap of 16.
    const QRectF frame = frameOfView(m_iconView);
    setFrameOfView(m_iconView,
                   QRectF(kIconX, m_size.height() - frame.height() - kIconTopGap, frame.width(), frame.height()));
}

void ZVActionPanel::setInformativeText(const QString &text)
{
    if (!m_informativeTextField) {
        m_informativeTextField = new QLabel(this);
        m_informativeTextField->setWordWrap(true);
        m_informativeTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_informativeTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_informativeTextField->setTextFormat(Qt::PlainText);
        m_informativeTextField->setFrameShape(QFrame::NoFrame);
        m_informativeTextField->setAutoFillBackground(false);
        m_informativeTextField->setContentsMargins(0, 0, 0, 0);
        m_informativeTextField->setMargin(0);
        m_resizing.insert(m_informativeTextField, FollowsSize);
        setFrameOfView(m_informativeTextField, QRectF(kTextX, kTextY, m_size.width() - 72, m_size.height() - 66));
    }
    m_informativeText = text;
    m_hasInformativeText = true;
    m_informativeTextField->setText(text);
    m_informativeTextField->show();

    // The panel grows or shrinks by what the text lacks or leaves. At the starting size the width
    // is 399 - 57 - 15 = 327 and the room 90 - 39 - 27 = 24; a text needing 38 makes the panel 104
    // high.
    const float width = float(m_size.width() - kTextX - kTextRightGap);
    const float height = NSStringGeometrics::heightForWidthFont(text, width, m_informativeTextField->font()) + 4.0F;
    const float available = float(m_size.height() - kTextY - kTextTopGap);
    if (height != available)
        setPanelSize(QSizeF(m_size.width(), m_size.height() + (height - available)));
    setFrameOfView(m_informativeTextField, QRectF(kTextX, kTextY, width, height + 2.0F));
}

QString ZVActionPanel::informativeText() const
{
    return m_hasInformativeText ? m_informativeText : QString();
}

// Each button ends where the one before it starts: the first spans x 289 to 389, the second 189 to
// 289. Returns null once kMaximumButtons are there, so callers have to check the result.
QPushButton *ZVActionPanel::addButtonWithTitle(const QString &title)
{
    if (m_buttons.size() >= kMaximumButtons)
        return nullptr;
    const qreal right = m_buttons.isEmpty() ? m_size.width() - kButtonRightGap : frameOfView(m_buttons.last()).x();
    auto *button = new QPushButton(title, this);
    // No key equivalent: Return and Escape answer nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(NSFontTypography::zorviaButtonFont());
    connect(button, &QPushButton::clicked, this, [this, button] { buttonAction(button); });
    m_resizing.insert(button, StaysBottomRight);
    setFrameOfView(button, QRectF(right - kButtonWidth, kButtonY, kButtonWidth, kButtonHeight));
    button->show();
    m_buttons.append(button);
    return button;
}

// Leaves out buttons that have been deleted; the rest move up, and their positions here are what
// the answer codes are counted from.
QList<QPushButton *> ZVActionPanel::buttons() const
{
    QList<QPushButton *> result;
    for (const QPointer<QPushButton> &button : m_buttons)
        if (button)
            result.append(button);
    return result;
}

void ZVActionPanel::addCheckboxButton(const QString &title)
{
    if (m_checkboxButton) {
        // Taken out of both maps before the delete, because setPanelSize() calls setGeometry() on
        // each key.
        m_frames.remove(m_checkboxButton);
        m_resizing.remove(m_checkboxButton);
        delete m_checkboxButton.data();
        m_checkboxButton = nullptr;
    }
    auto *checkbox = new QCheckBox(title, this);
    checkbox->setFont(NSFontTypography::zorviaSmallControlFont());
    m_checkboxButton = checkbox;
    m_resizing.insert(checkbox, FixedBottomLeft);
    // Sized to its title, keeping its place.
    setFrameOfView(checkbox, QRectF(15, 13, checkbox->sizeHint().width(), checkbox->sizeHint().height()));
    checkbox->show();

    const QList<QPushButton *> all = buttons();
    if (all.isEmpty())
        return;
    const QRectF last = frameOfView(all.last());
    QRectF frame = frameOfView(checkbox);
    frame.moveTop(last.y() + 3);
    setFrameOfView(checkbox, frame);
    const qreal right = frame.x() + frame.width();
    // With the button at x 289, a box ending at 305 is past 279, so the panel widens by 305 - 289
    // + 10 = 26. The button moves to 315, which is 10 beyond the box.
    if (right > last.x() - kCheckboxGap)
        setPanelSize(QSizeF(m_size.width() + (right - last.x() + kCheckboxGap), m_size.height()));
}

qint64 ZVActionPanel::runModal()
{
    // A panel that is already running is not started twice; the second call returns 0, the same
    // value close() gives.
    if (m_loop)
        return 0;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    m_loop = &loop;
    // A scripted prompter answers from inside the loop: the zero timer fires only once exec()
    // runs, when there is something to stop.
    if (dynamic_cast<platform::ScriptedPrompter *>(&platform::Prompter::current()))
        QTimer::singleShot(0, this, [this] { answerFromPrompter(); });
    const int code = loop.exec();
    m_loop = nullptr;
    return code;
}

void ZVActionPanel::answerFromPrompter()
{
    if (!m_loop)
        return;
    platform::AlertRequest request;
    request.style = QStringLiteral("warning");
    request.informative = informativeText();
    for (QPushButton *button : buttons())
        request.buttons.append(button->text());
    if (m_checkboxButton) {
        request.checkboxTitle = m_checkboxButton->text();
        request.checkboxState = m_checkboxButton->isChecked();
    }
    request.extra.insert(QStringLiteral("panel"), QStringLiteral("ZVActionPanel"));
    const platform::AlertAnswer answer = platform::Prompter::current().runAlert(request);
    // The prompter may have pressed the panel's widgets itself.
    if (!m_loop)
        return;
    // Clicked instead of set, so that handlers connected to clicked() run as they do for a user.
    if (m_checkboxButton && m_checkboxButton->isChecked() != answer.checkboxState)
        m_checkboxButton->click();
    const QList<QPushButton *> all = buttons();
    if (answer.buttonIndex >= 0 && answer.buttonIndex < all.size())
        all.at(answer.buttonIndex)->click();
    else
        stopModalWithCode(0);
}

void ZVActionPanel::buttonAction(QObject *sender)
{
    const QList<QPushButton *> all = buttons();
    const int index = all.indexOf(qobject_cast<QPushButton *>(sender));
    // The first button gives NSAlertFirstButtonReturn, the second one more; 0 means no button.
    stopModalWithCode(index >= 0 ? NSAlertFirstButtonReturn + index : 0);
}

void ZVActionPanel::close()
{
    stopModalWithCode(0);
}

void ZVActionPanel::stopModalWithCode(qint64 code)
{
    if (!m_loop)
        return;
    QEventLoop *loop = m_loop;
    // Cleared before the loop has returned, so a second stop in the meantime does nothing and the
    // first code stands.
    m_loop = nullptr;
    loop->exit(int(code));
}
