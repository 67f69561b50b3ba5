/*
 * Runs the page of the open phone, where an entrance view fills the space above a summary of
 * storage and battery. getDeviceInfo() sends two independent requests, one for the disk figures
 * and one for the measured categories. Each successful answer is stored in a member and leads to
 * applyFigures(), which works with whichever of the two has arrived and pushes the result into the
 * summary. The page's own show and resize events drive refresh and layout through the event
 * filter.
 */
#include "home/TDDeviceViewController.h"

#include "common/ZVGenericDevice+TDMasterDevice.h"

#include "Utils/ZVLogger.h"
#include "home/TDDeviceView.h"
#include "home/TDEntranceView.h"
#include "home/TDHomeToolbarView.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QEvent>
#include <QWidget>

namespace {

const QString kBatteryKey = QStringLiteral("batteryPercentage");
const QString kTotalKey = QStringLiteral("totalDiskSpace");
const QString kFreeKey = QStringLiteral("freeDiskSpace");

QString rectText(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The toolbar view is created without a parent and deleted in the destructor, while the meter is a
// child of this object.
TDDeviceViewController::TDDeviceViewController(QObject *parent)
    : ZVRightViewController(parent), m_navbarView(new TDHomeToolbarView()), m_meter(new TDDeviceStorageMeter(this))
{
    QWidget *page = view();
    // The function reads m_model when it is called, so the entrance view gets the model of that
    // moment, not the one from construction.
    m_entitiesView = TDEntranceView::entranceViewForPage(this, [this] { return m_model; });
    m_deviceView = new TDDeviceView(page);
    m_navbarView->setToolbarTitleString(QLatin1String(""));
    page->installEventFilter(this);
    layoutSubView();
}

TDDeviceViewController::~TDDeviceViewController()
{
    view()->removeEventFilter(this);
    delete m_navbarView;
}

void TDDeviceViewController::setModel(const ZVMasterSidebarViewModel::Pointer &model)
{
    m_model = model;
    m_entitiesView->setContentViewIsMac(model ? model->getChildren() : QList<ZVMasterSidebarViewModel::Pointer>(),
                                        false);
}

QWidget *TDDeviceViewController::toolbarView() const
{
    return m_navbarView;
}

void TDDeviceViewController::setDeviceDone()
{
    ZVDeviceClient *deviceClient = client();
    // Without a client the title and the two flags are still updated, but getDeviceInfo() returns
    // early and the figures shown stay.
    const ZVGenericDevicePtr device = deviceClient ? deviceClient->device() : ZVGenericDevicePtr();
    ZVLogger::debug(
        QStringLiteral("reload self.client %1").arg(device ? device->description() : QStringLiteral("(null)")));
    if (m_navbarView)
        m_navbarView->setToolbarTitleString(ZVGenericDeviceTDMasterDevice::getDeviceName(device.data()));
    m_deviceView->setIsOrvelloDevice(device && device->isOrvelloDevice());
    m_deviceView->setDrawWifiIcon(device && device->transferType() == ZVGenericDevice::TransferTypeWifi);
    getDeviceInfo();
}

void TDDeviceViewController::getDeviceInfo()
{
    ZVDeviceClient *deviceClient = client();
    if (!deviceClient)
        return;
    deviceClient->updateDiskspaceInfo(
        {this, [this](const QVariantMap &info, const platform::Error &error) {
             if (error) {
                 // A failed answer carries no figures: keep what is shown rather than zeros.
                 ZVLogger::warning(QStringLiteral("Reading the disk space failed: %1").arg(error.description()));
                 return;
             }
             m_diskInfo = info;
             applyFigures();
         }});
    // The completion is passed without a context object, unlike the callback above, so it checks
    // for itself whether the controller still exists.
    QPointer<TDDeviceViewController> self(this);
    m_meter->measureWithClient(deviceClient, [self](const TDDeviceStorageMeter::Measurement &measurement) {
        if (!self)
            return;
        // A category that could not be measured this time keeps its last figure.
        TDDeviceStorageMeter::Measurement merged = measurement;
        if (self->m_measurement) {
            const TDDeviceStorageMeter::Measurement &last = *self->m_measurement;
            // A stored 500 survives a new -2, while a measured 0 replaces it. On the first
            // measurement there is nothing to keep and -2 stays.
            auto keep = [](qint64 now, qint64 before) { return now == TDDeviceView::SizeNotKnown ? before : now; };
            merged.picVideoSize = keep(merged.picVideoSize, last.picVideoSize);
            merged.audioSize = keep(merged.audioSize, last.audioSize);
            merged.downloadSize = keep(merged.downloadSize, last.downloadSize);
        }
        self->m_measurement = merged;
        self->applyFigures();
    });
}

void TDDeviceViewController::applyFigures()
{
    TDDeviceView *summary = m_deviceView;
    if (m_diskInfo) {
        // A key missing from the answer converts to 0; a total of 0 leaves the bar empty.
        summary->setBatteryLevel(m_diskInfo->value(kBatteryKey).toLongLong());
        summary->setTotalSpace(m_diskInfo->value(kTotalKey).toLongLong());
        summary->setFreeSpace(m_diskInfo->value(kFreeKey).toLongLong());
    }
    // The phone tells neither what its apps nor what its caches take.
    summary->setAppSize(TDDeviceView::SizeNotKnown);
    summary->setCacheSize(TDDeviceView::SizeNotKnown);
    // Until the first measurement arrives, these categories and the other content keep their
    // initial -1 and read as being calculated.
    if (m_measurement) {
        summary->setPicVideoSize(m_measurement->picVideoSize);
        summary->setAudioSize(m_measurement->audioSize);
        summary->setDownloadSize(m_measurement->downloadSize);
        const qint64 measured[] = {m_measurement->picVideoSize, m_measurement->audioSize, m_measurement->downloadSize};
        const bool allMeasured = std::all_of(std::begin(measured), std::end(measured), [](qint64 v) { return v >= 0; });
        qint64 other = TDDeviceView::SizeNotKnown;
        // Apps and caches are not measured, so they end up in this remainder. A total of 1000 with
        // 400 free and 200, 50 and 100 measured leaves 600 - 350 = 250; measured sizes above the
        // used space give 0. An unmeasured category would be hidden in the remainder, so the
        // remainder is then not known either.
        if (m_diskInfo && allMeasured && summary->totalSpace() > 0 && summary->freeSpace() >= 0) {
            const qint64 used = std::max<qint64>(0, summary->totalSpace() - summary->freeSpace());
            other = std::max<qint64>(0, used - (measured[0] + measured[1] + measured[2]));
        } else if (!m_diskInfo && allMeasured) {
            other = -1; // waits for the totals
        }
        summary->setOtherSize(other);
    }
    summary->updateSpace();
}

void TDDeviceViewController::viewWillAppear()
{
    getDeviceInfo();
    m_entitiesView->resizeSubviewsWithOldSize(QSizeF());
}

// Only writes the current frames to the debug log; no state changes here.
void TDDeviceViewController::viewDidAppear()
{
    ZVLogger::debug(
        QStringLiteral("entitiesView Frame : %1===%2")
            .arg(QString::fromLatin1(m_entitiesView->metaObject()->className()), rectText(m_entitiesView->geometry())));
    for (QWidget *tile : m_entitiesView->findChildren<QWidget *>()) {
        ZVLogger::debug(QStringLiteral("subview Frame : %1===%2")
                            .arg(QString::fromLatin1(tile->metaObject()->className()), rectText(tile->geometry())));
    }
}

void TDDeviceViewController::layoutSubView()
{
    ZVRightViewController::layoutSubView();
    const qreal w = view()->width();
    const qreal h = view()->height();
    using platform::Geometry::flipped;
    // The summary keeps its height at the bottom and the entrances get the rest; on a page lower
    // than DeviceViewHeight they get a height of 0.
    m_entitiesView->setGeometry(
        flipped(QRectF(0, DeviceViewHeight, w, std::max<qreal>(0, h - DeviceViewHeight)), h).toRect());
    m_deviceView->setGeometry(flipped(QRectF(0, 0, w, DeviceViewHeight), h).toRect());
}

bool TDDeviceViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()) {
        if (event->type() == QEvent::Resize) {
            layoutSubView();
        } else if (event->type() == QEvent::Show) {
            viewWillAppear();
            // Queued because a filter runs before the watched object gets the event: the frames
            // are logged once the page has handled its show event.
            platform::Dispatch::main([this] { viewDidAppear(); }, this);
        }
    }
    return ZVRightViewController::eventFilter(watched, event);
}
