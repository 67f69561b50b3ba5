/*
 * Builds the popover once in the constructor and then switches it between two looks: a live code,
 * and an expired one with an empty grey square, a hint and a button. invalidQRCode sets the
 * expired look. A click on the button runs refreshQRCode, which needs a Wi-Fi address and then a
 * new text from the block before it restores the live look. The widgets exist from the start and
 * are only shown or hidden later.
 */
#include "connect/ZVQRPopViewController.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+QRCode.h"
#include "Utils/ZVNetServiceUtil.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int Width = 275;
constexpr int Height = 383;

// The rectangle counts y from the bottom of the view, while Qt counts from the top, so it is
// flipped against Height. The parent owns the label. Plain text format keeps a translation from
// being read as markup.
QLabel *makeField(QWidget *parent, const QRectF &bottomLeft, const QFont &font, qreal alpha, Qt::Alignment alignment,
                  const QString &key)
{
    auto *field = new QLabel(platform::L(key), parent);
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    field->setFont(font);
    field->setAlignment(alignment | Qt::AlignTop);
    QPalette palette = field->palette();
    QColor colour(Qt::black);
    colour.setAlphaF(float(alpha));
    palette.setColor(QPalette::WindowText, colour);
    field->setPalette(palette);
    field->setGeometry(platform::Geometry::flipped(bottomLeft, Height).toRect());
    return field;
}

} // namespace

ZVQRPopViewController::ZVQRPopViewController(const QString &content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("ZVQRPopViewController"));
    setFixedSize(Width, Height);
    const QRectF manualHint(45, 47, 212, 38);
    makeField(this, manualHint, NSFontTypography::zorviaNormalPlusFont(), 0.4, Qt::AlignLeft,
              QStringLiteral("Connect.QRCode.ConnectManually"))
        ->setObjectName(QStringLiteral("manualHint"));
    // The title stands 12 above the manual hint: 47 + 38 + 12 puts its bottom edge at 97.
    makeField(this, QRectF(-7, manualHint.y() + manualHint.height() + 12, 292, 21),
              NSFontTypography::zorviaHugeSmallFont(), 0.8, Qt::AlignHCenter,
              QStringLiteral("Connect.QRCode.ScanToConnect"))
        ->setObjectName(QStringLiteral("scanTitle"));
    const QRectF code(56, 160, 160, 160);
    m_qrImageView = new QLabel(this);
    m_qrImageView->setObjectName(QStringLiteral("qrImageView"));
    m_qrImageView->setGeometry(platform::Geometry::flipped(code, Height).toRect());
    // The selector names this one label, so the border does not spread to the button inside it;
    // the object name set above must match.
    m_qrImageView->setStyleSheet(QStringLiteral("QLabel#qrImageView { border: 1px solid #CCCCCC; }"));
    m_qrImageView->setAlignment(Qt::AlignCenter);
    m_qrClickBtn = new QPushButton(m_qrImageView);
    m_qrClickBtn->setObjectName(QStringLiteral("qrClickBtn"));
    m_qrClickBtn->setFlat(true);
    m_qrClickBtn->setIcon(QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("qr_click")))));
    m_qrClickBtn->setIconSize(QSize(56, 56));
    // Centred in the 160 square: (160 - 56) / 2 = 52. The button is a child of the image label, so
    // the flip uses the label's height and not the view's.
    m_qrClickBtn->setGeometry(platform::Geometry::flipped(QRectF(52, 52, 56, 56), code.height()).toRect());
    m_qrClickBtn->setToolTip(platform::L(QStringLiteral("Connect.QRCode.Refresh")));
    m_qrClickBtn->hide();
    connect(m_qrClickBtn, &QPushButton::clicked, this, &ZVQRPopViewController::refreshQRCode);
    m_hintTF = makeField(this, QRectF(10, code.y() + code.height() + 25, 252, 20), NSFontTypography::zorviaNormalFont(),
                         0.4, Qt::AlignHCenter, QStringLiteral("Connect.QRCode.Overdued"));
    m_hintTF->setObjectName(QStringLiteral("hintTF"));
    m_hintTF->hide();
    showCode();
}

void ZVQRPopViewController::showCode()
{
    m_qrImageView->setPixmap(QPixmap::fromImage(NSImageQRCode::codeImageWithStringSize(m_content, 160)));
}

// The old text stays in m_content, so content() still answers it while isInvalid() is true. A
// second call leaves the same state.
void ZVQRPopViewController::invalidQRCode()
{
    m_invalid = true;
    m_qrImageView->setPixmap(QPixmap());
    m_qrImageView->setStyleSheet(
        QStringLiteral("QLabel#qrImageView { border: 1px solid #CCCCCC; background-color: #E5E5E5; }"));
    m_hintTF->show();
    m_qrClickBtn->show();
    m_qrClickBtn->raise();
}

void ZVQRPopViewController::showPleaseOpenWifiAlert()
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Connect.QRCode.PleaseOpenWIFI"));
    alert.buttons = {platform::L(QStringLiteral("OK")), platform::L(QStringLiteral("Cancel"))};
    platform::Prompter::current().runAlert(alert);
}

void ZVQRPopViewController::showCannotListenAlert(const QString &address, const QString &reason)
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Connect.QRCode.CannotListen"));
    // Both values go in through one arg call, so a "%1" inside the system's reason is not taken
    // for a placeholder.
    alert.informative = platform::L(QStringLiteral("Connect.QRCode.CannotListenReason")).arg(address, reason);
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

void ZVQRPopViewController::refreshQRCode()
{
    const std::optional<QString> address = ZVNetServiceUtil::getWIFIIPAddress();
    if (!address) {
        showPleaseOpenWifiAlert();
        return;
    }
    // Without a block, or when the block answers nothing, the view keeps its present look, so an
    // expired code keeps its button for another try.
    const std::optional<QString> next = m_qrCodeRefreshBlk ? m_qrCodeRefreshBlk(*address) : std::nullopt;
    if (!next)
        return;
    m_content = *next;
    m_invalid = false;
    m_qrImageView->setStyleSheet(QStringLiteral("QLabel#qrImageView { border: 1px solid #CCCCCC; }"));
    showCode();
    m_hintTF->hide();
    m_qrClickBtn->hide();
}
