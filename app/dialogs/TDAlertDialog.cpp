/*
 * Lays out an alert from a request and reports what the user did with it. The constructor builds
 * the texts, then the row of check box and buttons, and fixes the size last, when the row's needs
 * are known. A click stores the button's index in m_chosen and ends the dialog; answer() reads
 * that index and the check box once exec() has returned.
 */
#include "dialogs/TDAlertDialog.h"

#include "Views/ZVAlert.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QStyle::StandardPixmap iconFor(const QString &style)
{
    if (style == QStringLiteral("critical"))
        return QStyle::SP_MessageBoxCritical;
    if (style == QStringLiteral("warning"))
        return QStyle::SP_MessageBoxWarning;
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

TDAlertDialog::TDAlertDialog(const platform::AlertRequest &request, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QApplication::applicationName());
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(16);

    auto *texts = new QGridLayout;
    texts->setContentsMargins(20, 16, int(ZVAlert::ButtonRightMargin), 0);
    texts->setHorizontalSpacing(16);
    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(iconFor(request.style), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    texts->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto *message = new QLabel(request.title, this);
    // Plain text, so that a file name with angle brackets is shown as it is and not read as
    // markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setVisible(!request.title.isEmpty());
    texts->addWidget(message, 0, 1);
    m_informative = new QLabel(request.informative, this);
    m_informative->setTextFormat(Qt::PlainText);
    m_informative->setWordWrap(true);
    m_informative->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_informative->setVisible(!request.informative.isEmpty());
    texts->addWidget(m_informative, 1, 1);
    texts->setColumnStretch(1, 1);
    outer->addLayout(texts);

    // One row: the check box at the left, the buttons right to left.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(int(ZVAlert::CheckboxX), 0, int(ZVAlert::ButtonRightMargin), 0);
    row->setSpacing(0);
    if (!request.checkboxTitle.isEmpty()) {
        m_checkbox = new QCheckBox(request.checkboxTitle, this);
        m_checkbox->setChecked(request.checkboxState);
        row->addWidget(m_checkbox, 0, Qt::AlignVCenter);
        row->addSpacing(int(ZVAlert::CheckboxToButtonsGap));
    }
    row->addStretch(1);
    QStringList titles = request.buttons;
    if (titles.isEmpty())
        titles << QStringLiteral("OK");
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i), this);
        // An auto-default button would become the default on getting the focus; switched off, the
        // first button keeps that role.
        button->setAutoDefault(false);
        button->setDefault(i == 0);
        // Each button accepts, so the result of exec() does not tell them apart; only m_chosen
        // does.
        connect(button, &QPushButton::clicked, this, [this, i] {
            m_chosen = int(i);
            accept();
        });
        m_buttons.append(button);
    }
    // Added from last to first: three buttons enter the row as 2, 1, 0, with a gap after 2 and
    // after 1, and 0 ends up rightmost.
    for (qsizetype i = m_buttons.size() - 1; i >= 0; --i) {
        row->addWidget(m_buttons.at(i), 0, Qt::AlignVCenter);
        if (i > 0)
            row->addSpacing(int(ZVAlert::ButtonGap));
    }
    outer->addLayout(row);

    // As wide as an alert is, wider only as far as the row needs.
    const int width = std::max(ZVAlert::WindowWidth, outer->minimumSize().width());
    // The width is fixed before the height is asked for, because the wrapped labels need more
    // lines the narrower they are.
    setFixedWidth(width);
    outer->activate();
    resize(width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
}

// With two buttons and none clicked, m_chosen is still -1 and the result is index 1. The
// constructor adds at least an OK button, so the index is not negative. Without a check box the
// state is false.
platform::AlertAnswer TDAlertDialog::answer() const
{
    platform::AlertAnswer result;
    // Closing the dialog without a button is the last (cancelling) button.
    result.buttonIndex = m_chosen >= 0 ? m_chosen : int(m_buttons.size() - 1);
    result.checkboxState = m_checkbox && m_checkbox->isChecked();
    return result;
}
