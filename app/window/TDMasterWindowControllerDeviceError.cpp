// The pages shown when a phone cannot be used: the error code picks a page
// (picture, title, explanation, help link or QR code, one main button), the
// failure is counted in the usage log, and the page goes on the panel laid
// on a grey cover over the right pane. The main button retries, goes back
// or looks for an update. Cover and panel are made once and reused by every
// later page; every page comes up ready to be used again (button enabled,
// gear stopped), whatever the page before left.

#include "window/TDMasterWindowController.h"

#include "Utils/ZVLogger.h"
#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "connect/ZVQRCodeRenderer.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessList.h"
#include "shell/TDUsage.h"
#include "window/TDMasterAuthInfoView.h"
#include "window/ZVGrayCoverView.h"

#include <QDesktopServices>
#include <QUrl>
#include <csignal>

namespace {

QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

const QString ErrorWrongImage = QStringLiteral("error_wrong");
const QString ConnectEvent = QStringLiteral("CONNECT_EVENT");

// Spaces and tabs at both ends go; line breaks stay.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The panel is kept for the next page: it leaves with its cover but is not
// destroyed with it.
void takePanelOffCover(TDMasterAuthInfoView *panel, ZVGrayCoverView *cover)
{
    if (panel && cover && panel->parentWidget() == cover) {
        panel->hide();
        panel->setParent(nullptr);
    }
}

class ProcessListAdbStopper : public TDMasterWindowController::AdbStopper
{
public:
    void stopAdbProcesses() override
    {
        // Only this user's processes, matched by executable name in any case.
        const int stopped = platform::ProcessList::signalUserProcessesNamed(QStringLiteral("adb"), SIGKILL);
        if (stopped > 0)
            ZVLogger::information(QStringLiteral("Stopped %1 adb process(es)").arg(stopped));
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

QString TDMasterWindowController::usbHelpURL()
{
    return QStringLiteral("https://bbs.orvello.com/forum.php?mod=viewthread&tid=408645&extra=page%3D1");
}

QString TDMasterWindowController::wifiHelpURL()
{
    return QStringLiteral("https://bbs.orvello.com/thread-516359-1-1.html");
}

QString TDMasterWindowController::downloadPageURL()
{
    return QStringLiteral("https://www.orvello.com/apps/tandemo");
}

QString TDMasterWindowController::apkDownloadQRText()
{
    return QStringLiteral("https://orv.lo/apps/tandemo?qr=1");
}

std::optional<TDMasterWindowController::DeviceErrorPage>
TDMasterWindowController::transportPageForTransferType(qint64 transferType, bool variant)
{
    if (transferType == ZVGenericDevice::TransferTypeWifi)
        return DeviceErrorPage{L("无线网络断开"),
                               L("Wifi session is closed reason"),
                               L("Wifi session is closed"),
                               variant ? L("Re-Search") : L("Back To Home"),
                               ErrorWrongImage,
                               L("Get help"),
                               wifiHelpURL(),
                               {}};
    if (transferType == ZVGenericDevice::TransferTypeUSB)
        return DeviceErrorPage{L("connect device error"),
                               L("connect device error reason (AOA)"),
                               L("Re-plugin your device"),
                               L("Back To Home"),
                               ErrorWrongImage,
                               L("Check for Solutions"),
                               usbHelpURL(),
                               {}};
    return std::nullopt;
}

bool TDMasterWindowController::isTransportPageCode(qint64 code, bool variant)
{
    switch (code) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
        return false;
    case 18:
    case 19:
    case 40:
    case 41:
        return variant;
    default:
        return true;
    }
}

std::optional<TDMasterWindowController::DeviceErrorPage>
TDMasterWindowController::deviceErrorPageForCode(qint64 code, qint64 transferType, bool variant)
{
    if (isTransportPageCode(code, variant))
        return transportPageForTransferType(transferType, variant);

    const QString heading = L("connect device error");
    const QString back = variant ? QString() : L("Back To Home");
    const QString solutions = L("Check for Solutions");
    DeviceErrorPage page;
    switch (code) {
    case 3:
        page = {L("Auth your device"),
                L("error unauthorized usb debug"),
                L("Auth your device"),
                L("Confirm Auth"),
                ZVPreferredLanguage::firstIsSimplifiedChinese() ? QStringLiteral("error_permission")
                                                                : QStringLiteral("error_permission_en"),
                {},
                {},
                {}};
        break;
    case 5:
        page = {heading,
                L("Zorvia only works with phones with Android version 4.0 or higher"),
                L("Sorry, Your Phone Is Not Supported"),
                back,
                ErrorWrongImage,
                {},
                {},
                {}};
        break;
    case 6:
        page = {heading,
                L("Unable to install the Forward Service App"),
                L("App Installation Failed"),
                back,
                ErrorWrongImage,
                solutions,
                usbHelpURL(),
                {}};
        break;
    case 7:
        page = {heading,
                L("Allow unknow source apk installation"),
                L("Unknow source apk can not be installed"),
                {},
                ErrorWrongImage,
                L("See How to Do This"),
                usbHelpURL(),
                {}};
        break;
    case 8:
        page = {heading,
                L("Unable to install the Forward Service App, download new version from Offical website."),
                L("Apk certificate is inconsistent"),
                L("Check For Update"),
                ErrorWrongImage,
                {},
                {},
                {}};
        break;
    case 9:
    case 11:
    case 12:
        page = {heading,
                L("Please update your Zorvia"),
                L("Zorvia is outdated"),
                L("Check For Update"),
                ErrorWrongImage,
                {},
                {},
                {}};
        break;
    case 10:
    case 16:
    case 17:
        page = {heading,
                L("Unable to launch the Forward Service"),
                L("Can’t Launch Transfer Service"),
                back,
                ErrorWrongImage,
                solutions,
                usbHelpURL(),
                {}};
        break;
    case 18:
        page = {heading,
                L("Transfer service is running, but handshake failed"),
                L("Handshake failed"),
                back,
                ErrorWrongImage,
                solutions,
                usbHelpURL(),
                {}};
        break;
    case 19:
        page = {heading,
                L("Transfer service is running, but handshake cause connection droping"),
                L("Handshake connection dropped"),
                back,
                ErrorWrongImage,
                solutions,
                usbHelpURL(),
                {}};
        break;
    case 40:
        page = {L("Update required"),
                L("Apk version is not compatible with this Mac"),
                L("Apk version is low"),
                L("Back To Home"),
                ErrorWrongImage,
                {},
                {},
                apkDownloadQRText()};
        break;
    case 41:
        page = {L("Update required"),
                L("App version is not compatible with this Phone"),
                L("App version is low"),
                L("Update"),
                ErrorWrongImage,
                {},
                {},
                {}};
        break;
    default:
        return std::nullopt;
    }
    return page;
}

QByteArray TDMasterWindowController::mainButtonActionForTitle(const QString &title)
{
    // Both update titles look for a new version of the application: a
    // retry cannot make an out-of-date program or phone app current.
    if (title == L("Update") || title == L("Check For Update"))
        return QByteArrayLiteral("checkForUpdate");
    if (title.isEmpty() || title == L("Back To Home") || title == L("Re-Search"))
        return QByteArrayLiteral("backToHome");
    return QByteArrayLiteral("authButtonAction");
}

QVariantMap TDMasterWindowController::failedCountRecord(qint64 code)
{
    return {{QStringLiteral("ERRORCODE"), code}};
}

QVariantMap TDMasterWindowController::failedDeviceRecord(qint64 code, const ZVGenericDevice *device)
{
    QVariantMap record = failedCountRecord(code);
    if (!device)
        return record;
    if (const QString name = device->productName(); !name.isNull())
        record.insert(QStringLiteral("ProductName"), trimmedOfSpacesAndTabs(name));
    const QVariantMap properties = device->properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// ---------------------------------------------------------------------------
// Showing a page
// ---------------------------------------------------------------------------

void TDMasterWindowController::setAdbStopper(std::shared_ptr<AdbStopper> stopper)
{
    m_adbStopper = std::move(stopper);
}

void TDMasterWindowController::stopAdbProcesses()
{
    if (!m_adbStopper)
        m_adbStopper = std::make_shared<ProcessListAdbStopper>();
    m_adbStopper->stopAdbProcesses();
}

void TDMasterWindowController::displayDeviceError(const platform::Error &error)
{
    const qint64 code = error.code();
    ZVLogger::warning(QStringLiteral("Device error %1: %2").arg(code).arg(error.description()));
    const ZVGenericDevicePtr device = currentDevice();
    TDUsage::logTag(ConnectEvent, QStringLiteral("FAILED_COUNT"), failedCountRecord(code), 1, 1);
    TDUsage::logTagData(ConnectEvent, QStringLiteral("FAILED_DEVICE"), failedDeviceRecord(code, device.data()));
    // A phone that went away while it was opened is closed: the user is back
    // at the start page, ready to plug it in again, not on an error page.
    if (device && device->hasLeft()) {
        ejectAction(m_client);
        return;
    }
    const qint64 transferType = device ? device->transferType() : qint64(ZVGenericDevice::TransferTypeUSB);
    if (const auto page = deviceErrorPageForCode(code, transferType))
        showPage(*page);
    if (isTransportPageCode(code))
        stopAdbProcesses();
}

void TDMasterWindowController::showAuthByDeviceError(const platform::Error &error)
{
    const qint64 code = error.code();
    const ZVGenericDevicePtr device = currentDevice();
    const qint64 transferType = device ? device->transferType() : qint64(ZVGenericDevice::TransferTypeUSB);
    if (const auto page = deviceErrorPageForCode(code, transferType, true))
        showPage(*page);
    if (isTransportPageCode(code, true))
        stopAdbProcesses();
}

void TDMasterWindowController::lazySetupAuthInfoView()
{
    if (!m_authInfoView)
        m_authInfoView = new TDMasterAuthInfoView();
}

void TDMasterWindowController::showPage(const DeviceErrorPage &page)
{
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
        page.heading, page.infoText, page.title, page.yesButtonTitle, page.imageName, page.linkString, page.urlString,
        page.qrcodeString);
}

void TDMasterWindowController::
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
        const QString &heading, const QString &infoText, const QString &title, const QString &yesButtonTitle,
        const QString &imageName, const QString &linkString, const QString &urlString, const QString &qrcodeString)
{
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeStringWithButtonCallback(
        heading, infoText, title, yesButtonTitle, imageName, linkString, urlString, qrcodeString, nullptr);
}

void TDMasterWindowController::
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeStringWithButtonCallback(
        const QString &heading, const QString &infoText, const QString &title, const QString &yesButtonTitle,
        const QString &imageName, const QString &linkString, const QString &urlString, const QString &qrcodeString,
        const std::function<void()> &callback)
{
    Q_UNUSED(heading);
    Q_UNUSED(callback);
    lazySetupAuthInfoView();
    TDMasterAuthInfoView *panel = m_authInfoView;
    panel->setImageName(imageName);
    panel->setTitleValue(title);
    panel->setInfoValue(infoText);
    panel->setLinkValueWithUrl(linkString, urlString);

    ZVButton *button = panel->authYesButton();
    TDMasterAuthInfoView::Gear *gear = panel->authGear();
    gear->setDisplayedWhenStopped(false);
    // Every page is ready to be used: a retry that failed left the button
    // disabled and the gear spinning.
    gear->stopAnimation();
    button->setEnabled(true);
    button->setCornerRadius(5.4);
    button->setBlue(false);
    button->setTarget(this);
    // With no title the button goes back, and says so.
    button->setTitle(yesButtonTitle.isEmpty() ? L("Back To Home") : yesButtonTitle);
    button->setAction(mainButtonActionForTitle(yesButtonTitle));
    button->show();
    gear->setVisible(!yesButtonTitle.isEmpty());

    if (!m_grayView || !m_grayView->parentWidget())
        grayoutWindow(false);

    panel->apkQrcodeBodorView()->setHidden(qrcodeString.isEmpty());
    if (!qrcodeString.isEmpty()) {
        const std::optional<ZVQRCodeMatrix> matrix = ZVQRCodeMatrix::encode(qrcodeString, ZVQRCodeMatrix::Level::H);
        panel->setQrcodeImage(matrix ? ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(
                                           *matrix, QRCodeImageDimension, 0xFFFFFFFF, 0xFF000000)
                                     : QImage());
    }
    panel->relayout();

    if (m_grayView) {
        panel->setParent(m_grayView);
        panel->setGeometry(m_grayView->rect());
        panel->show();
        panel->raise();
        m_grayView->stopLoading();
    }
    platform::NotificationCenter::defaultCenter().post(ZVShowAuthInfoView);
}

// ---------------------------------------------------------------------------
// The cover
// ---------------------------------------------------------------------------

void TDMasterWindowController::grayoutWindow(bool flag)
{
    Q_UNUSED(flag);
    if (m_grayView) {
        if (m_grayView->parentWidget())
            return;
        // A cover taken out of the window is of no use: a new one is laid.
        takePanelOffCover(m_authInfoView, m_grayView);
        delete m_grayView.data();
    }
    auto *cover = new ZVGrayCoverView(m_rightBaseView);
    m_grayView = cover;
    // Without a right pane the cover stays out of sight (and out of the
    // desktop: a widget without a parent would be a window of its own).
    if (m_rightBaseView) {
        cover->setGeometry(m_rightBaseView->rect());
        cover->show();
        cover->raise();
    }
    cover->startLoading();
}

void TDMasterWindowController::cleangrayoutWindow()
{
    if (!m_grayView)
        return;
    m_grayView->stopLoading();
    takePanelOffCover(m_authInfoView, m_grayView);
    delete m_grayView.data();
    m_grayView = nullptr;
}

// A page switch takes every view out of the pane, the cover with it (the
// user left the error page); any other relayout keeps a laid cover on top.
void TDMasterWindowController::keepGrayCoverOnTop()
{
    if (m_grayView && m_grayView->parentWidget())
        m_grayView->raise();
}

void TDMasterWindowController::dropAuthInfoView()
{
    // A cover that a page switch took out of the pane and a panel kept
    // aside have no parent to take them along.
    if (m_grayView && !m_grayView->parentWidget()) {
        takePanelOffCover(m_authInfoView, m_grayView);
        delete m_grayView.data();
    }
    if (m_authInfoView && !m_authInfoView->parentWidget())
        delete m_authInfoView.data();
}

TDMasterAuthInfoView *TDMasterWindowController::authInfoView() const
{
    return m_authInfoView.data();
}

void TDMasterWindowController::setAuthInfoView(TDMasterAuthInfoView *view)
{
    if (view == m_authInfoView)
        return;
    dropAuthInfoView();
    m_authInfoView = view;
}

ZVGrayCoverView *TDMasterWindowController::grayView() const
{
    return m_grayView.data();
}

void TDMasterWindowController::setGrayView(ZVGrayCoverView *view)
{
    m_grayView = view;
}

bool TDMasterWindowController::isShowingDeviceError() const
{
    return m_grayView && m_grayView->parentWidget() && !m_grayView->isHidden() && m_authInfoView &&
           m_authInfoView->parentWidget() == m_grayView && !m_authInfoView->isHidden();
}

// ---------------------------------------------------------------------------
// The main button
// ---------------------------------------------------------------------------

void TDMasterWindowController::authButtonAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_authInfoView) {
        m_authInfoView->authYesButton()->setEnabled(false);
        m_authInfoView->authGear()->startAnimation();
    }
    // The phone is asked again a second later; a controller gone by then
    // asks nothing. With no phone left to ask (it was closed meanwhile)
    // there is nothing to retry, and the page goes.
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::after(
        AuthRetryDelayMs,
        [self] {
            platform::Dispatch::main(
                [self] {
                    if (self && self->m_client)
                        self->_reloadDevice();
                    else if (self)
                        self->backToHome(nullptr);
                },
                self);
        },
        this);
}

void TDMasterWindowController::backToHome(QObject *sender)
{
    Q_UNUSED(sender);
    cleangrayoutWindow();
}

void TDMasterWindowController::downLoadOnline(QObject *sender)
{
    Q_UNUSED(sender);
    QDesktopServices::openUrl(QUrl(downloadPageURL()));
}
