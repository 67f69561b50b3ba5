/*
 * Fills the preferences window with its pages and lets the user change settings and withdraw trust
 * from phones. Each showing runs setupToolbar(), which builds the General and Devices pages if
 * they are not there yet, adds the cloud, photo sync and plug-in pages from factories registered
 * beforehand, and sets the texts anew. The check boxes are bound both ways to the standard
 * defaults. The phone table keeps no rows of its own: its model asks the controller, which reads
 * the trust store at each call, so the model must be reloaded when the store changes outside it.
 * initToolbar() has to run before the first setupToolbar(), because it resets the flag that guards
 * the one-time sandbox layout.
 */
#include "preferences/ZVPreferenceController.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Utils/ZVSettingsKeys.h"
#include "Views/ZVAlert.h"
#include "common/TDSettingsKeys.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/ZVDeviceTrustStore.h"

#include <QDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <exception>

namespace {

// The notification's object is the page widget whose size changed; initToolbar() listens for it
// and re-fits the window.
const QString kRefreshViewNotification = QStringLiteral("ZVPreferenceRefreshView");
// The agent that opens the window when a phone is plugged in runs exactly
// while "launchAtLogin" is on, so the check box shows and changes that
// setting, as the first-launch question and the Tandemo menu do.
const QString kAutoPopKey = TDSettingsKeys::launchAtLogin;
const QString kAutoKillAFTKey = TDSettingsKeys::autokillAFT;
const QString kSendUsageDataKey = ZVSettingsKeys::FRAutomaticallySendUsageDataToOrvello;
// Pixels by which the privacy part moves up in a sandbox; the page loses the same height, so 250
// becomes 220.
constexpr int kSandboxShift = 30;

std::function<QWidget *()> &cloudPageFactory()
{
    // Kept inside a function so that it exists at the first call, whatever the order in which
    // static objects are made. It stays empty until a factory is set, and calling an empty one
    // would throw, so callers test it first.
    static std::function<QWidget *()> factory;
    return factory;
}

// The argument handed to this factory is a callback with which the page can close the preferences
// window.
std::function<QWidget *(std::function<void()>)> &photoSyncPageFactory()
{
    static std::function<QWidget *(std::function<void()>)> factory;
    return factory;
}

// Gives a list of factories rather than pages; setupToolbar() asks it again at each showing.
std::function<QList<ZVPluginPreferencePageFactory>()> &pluginPagesSource()
{
    static std::function<QList<ZVPluginPreferencePageFactory>()> source;
    return source;
}

QString withName(const QString &format, const QString &name)
{
    // replace() edits the string in place, hence the copy. Every "%@" is replaced: "Forget %@ ?"
    // with the name "Tablet" gives "Forget Tablet ?".
    QString text = format;
    return text.replace(QStringLiteral("%@"), name);
}

// A check box that shows a setting of the standard defaults and writes it
// when the user changes it.
void bindToDefault(QCheckBox *box, const QString &key)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Set before the signals are connected, so showing the stored value does not count as a change
    // by the user.
    box->setChecked(defaults.boolForKey(key));
    // The comparison stops an echo: when the box follows a change made in the defaults, the value
    // already matches and is not written again. The box is the context object, so the connection
    // ends with it.
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) {
        if (platform::UserDefaults::standard().boolForKey(key) != on)
            platform::UserDefaults::standard().setBoolForKey(on, key);
    });
    // Follows changes made elsewhere while the page exists. setChecked() emits toggled only when
    // the state really changes, so the two connections cannot call each other without end.
    QObject::connect(&defaults, &platform::UserDefaults::valueChanged, box, [box, key](const QString &changed) {
        if (changed == key)
            box->setChecked(platform::UserDefaults::standard().boolForKey(key));
    });
}

// The trusted-phone table draws vertical grid lines only: a line at the right
// edge of every cell but the last column's.
class VerticalGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The last column gets no line, as the edge of the table is already there.
        if (index.column() + 1 >= index.model()->columnCount())
            return;
        // The view paints its cells with one painter, so the pen must be put back or it would leak
        // into the next cell.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        // QRect's right edge is the last pixel column inside the rectangle, so the line stays
        // within the cell and the neighbour does not paint over it.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

QLabel *makeLabel(QWidget *parent, const QRect &frame, bool wrap)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(frame);
    return label;
}

} // namespace

// ---- trusted-phone table model ----

ZVPreferenceDevicesModel::ZVPreferenceDevicesModel(ZVPreferenceController *controller, QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller)
{}

int ZVPreferenceDevicesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children. The controller's table
    // argument is unused, so null is passed.
    return parent.isValid() ? 0 : m_controller->numberOfRowsInTableView(nullptr);
}

int ZVPreferenceDevicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

static QString columnIdentifier(int column)
{
    // Turns the view's column number into the identifier the controller works with; any column but
    // 0 counts as the trust column.
    return column == 0 ? ZVPreferenceController::kColumnDeviceName : ZVPreferenceController::kColumnTrust;
}

QVariant ZVPreferenceDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString column = columnIdentifier(index.column());
    // A row past the end of the store yields an invalid value, which shows as an empty name or an
    // unchecked box.
    const QVariant value = m_controller->tableViewObjectValueForTableColumnRow(nullptr, column, index.row());
    if (column == ZVPreferenceController::kColumnDeviceName)
        return role == Qt::DisplayRole ? value : QVariant();
    // The trust column answers for the check state alone, so the cell shows a box without text.
    if (role == Qt::CheckStateRole)
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool ZVPreferenceDevicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString column = columnIdentifier(index.column());
    // The controller allows an edit just for a phone that is trusted now, so a box can be cleared
    // here but not ticked again.
    if (role != Qt::CheckStateRole || !m_controller->tableViewShouldEditTableColumnRow(nullptr, column, index.row()))
        return false;
    // The view sends a Qt::CheckState as a number; comparing with Qt::Checked turns it into the
    // bool the controller expects.
    m_controller->tableViewSetObjectValueForTableColumnRow(nullptr, value.toInt() == Qt::Checked, column, index.row());
    // Announces both cells of the row, since clearing the box also changes the flags of the trust
    // cell.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(1));
    return true;
}

Qt::ItemFlags ZVPreferenceDevicesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A phone that is not trusted keeps its box, but disabled: the state can be seen and not
    // changed.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (m_controller->trustCellEnabledForRow(index.row()))
        flags |= Qt::ItemIsEnabled;
    return flags;
}

QVariant ZVPreferenceDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return platform::L(section == 0 ? QStringLiteral("Device Name") : QStringLiteral("Device Trust"));
}

void ZVPreferenceDevicesModel::reload()
{
    // Nothing happens between the two calls because the rows live in the trust store. The reset
    // makes the view ask for everything again, and it drops the selection.
    beginResetModel();
    endResetModel();
}

// ---- controller ----

ZVPreferenceController::ZVPreferenceController() = default;

ZVPreferenceController::~ZVPreferenceController()
{
    ZVLogger::debug(QStringLiteral("ZVPreferenceController dealloc"));
    // The observer's callback captures this, so it must be gone before the controller is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_pluginPreferenceControllers.clear();
    // The General and Devices pages are this controller's own.
    delete m_generalPreferenceView.data();
    // The table, its model and the Forget menu are descendants of this page and go with it. The
    // cloud, sync and plug-in views are not deleted here; they stay with their suppliers.
    delete m_devicesListView.data();
}

ZVPreferenceController *ZVPreferenceController::sharedPrefsWindowController()
{
    // The first controller made in the process is the shared one, so the result is null if that
    // one is of another class.
    return dynamic_cast<ZVPreferenceController *>(sharedInstance([] { return new ZVPreferenceController(); }));
}

void ZVPreferenceController::setCloudPageFactory(std::function<QWidget *()> factory)
{
    // Takes effect at the next showing that finds no cloud page; a page already made is kept.
    cloudPageFactory() = std::move(factory);
}

void ZVPreferenceController::setPhotoSyncPageFactory(std::function<QWidget *(std::function<void()>)> factory)
{
    photoSyncPageFactory() = std::move(factory);
}

void ZVPreferenceController::setPluginPagesSource(std::function<QList<ZVPluginPreferencePageFactory>()> source)
{
    // Read at each showing, so a new source counts from the next one.
    pluginPagesSource() = std::move(source);
}

bool ZVPreferenceController::runsInSandbox()
{
    // macOS sets this variable for sandboxed processes; its presence is what counts, not its
    // value.
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

ZVDeviceTrustStore &ZVPreferenceController::trustStore() const
{
    // Without a store of its own the controller works on the shared one, so every caller gets a
    // valid reference.
    return m_trustStore ? *m_trustStore : ZVDeviceTrustStore::sharedInstance();
}

void ZVPreferenceController::setTrustStore(ZVDeviceTrustStore *store)
{
    // The store is not owned and must stay alive while it is set; null goes back to the shared
    // store.
    m_trustStore = store;
    // Before the first showing there is no table yet, and it will read the new store once it is
    // built.
    if (m_devicesModel)
        m_devicesModel->reload();
}

void ZVPreferenceController::initToolbar()
{
    m_init = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kRefreshViewNotification, nullptr, [this](const platform::Notification &notification) {
            // An object that is not a widget casts to null, which refreshCurTabView() ignores.
            refreshCurTabView(qobject_cast<QWidget *>(notification.object.data()));
        });
}

void ZVPreferenceController::refreshCurTabView(QWidget *view)
{
    // A page that changes its size while another page is shown (the cloud
    // page after a login from elsewhere, or while it is first made) must not
    // be put over that page: it gets its place when it is shown.
    if (!view || view != currentView())
        return;
    refreshFrameForView(view);
}

void ZVPreferenceController::buildGeneralPage()
{
    // Made without a parent; the base class places it once it is added as a page. The labels and
    // boxes have no text until setupToolbar() sets it.
    auto *page = new QWidget();
    // The positions below are fixed and must fit this size: the last tip starts at 190 and is 48
    // high, so it ends at 238 of 250.
    page->resize(480, 250);
    m_generalPreferenceView = page;
    m_connectingLabel = makeLabel(page, QRect(20, 20, 440, 18), false);
    m_autopopButton = new QCheckBox(page);
    m_autopopButton->setGeometry(40, 46, 420, 20);
    m_autokillaftButton = new QCheckBox(page);
    m_autokillaftButton->setGeometry(40, 76, 420, 20);
    m_killAFTTip = makeLabel(page, QRect(60, 98, 400, 34), true);
    m_killAFTTip->setFont(NSFontTypography::zorviaSmallControlFont());
    m_privacyLabel = makeLabel(page, QRect(20, 142, 440, 18), false);
    m_sendUsageDataButton = new QCheckBox(page);
    m_sendUsageDataButton->setGeometry(40, 168, 420, 20);
    m_sendUsageDataTip = makeLabel(page, QRect(60, 190, 400, 48), true);
    m_sendUsageDataTip->setFont(NSFontTypography::zorviaSmallControlFont());
    bindToDefault(m_autopopButton, kAutoPopKey);
    bindToDefault(m_autokillaftButton, kAutoKillAFTKey);
    bindToDefault(m_sendUsageDataButton, kSendUsageDataKey);
}

void ZVPreferenceController::buildDevicesPage()
{
    auto *page = new QWidget();
    page->resize(480, 300);
    m_devicesListView = page;
    m_devicesTrushLabel = makeLabel(page, QRect(20, 16, 440, 36), true);
    m_devicesTableView = new QTableView(page);
    m_devicesTableView->setObjectName(QStringLiteral("devicesTableView"));
    m_devicesTableView->setGeometry(20, 60, 440, 220);
    // A child of the table, so it cannot outlive the view that uses it.
    m_devicesModel = new ZVPreferenceDevicesModel(this, m_devicesTableView);
    m_devicesTableView->setModel(m_devicesModel);
    m_devicesTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table the point is given in viewport coordinates, so it is
    // mapped from the viewport; mapping from the table would be off by the header's height.
    connect(m_devicesTableView, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        if (QMenu *menu = tableViewMenuForEvent(m_devicesTableView))
            menu->popup(m_devicesTableView->viewport()->mapToGlobal(point));
    });
}

void ZVPreferenceController::setUpDevicesTable()
{
    // Runs at each showing on the same table, so each step must bear being repeated.
    QTableView *table = m_devicesTableView;
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFocusPolicy(Qt::ClickFocus);
    table->setAttribute(Qt::WA_MacShowFocusRect, false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops text editors from opening; clicks on the check boxes still work, because the
    // delegate handles them without an edit trigger.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(tableViewHeightOfRow(table, 0));
    // The built-in grid would draw horizontal lines too; the delegate draws the vertical ones
    // instead.
    table->setShowGrid(false);
    // setItemDelegate() does not delete the delegate it replaces, so without this test each
    // showing would leave another one under the table.
    if (!dynamic_cast<VerticalGridDelegate *>(table->itemDelegate()))
        table->setItemDelegate(new VerticalGridDelegate(table));
    QHeaderView *header = table->horizontalHeader();
    header->setFont(NSFontTypography::zorviaHeaderCellBoldFont());
    header->setFixedHeight(20);
    // Addresses a single section, which must already exist; the model therefore has to be set on
    // the table before this runs. The name column takes the width that the trust column leaves.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Picks up records that changed in the store since the last showing.
    m_devicesModel->reload();
}

void ZVPreferenceController::setupToolbar()
{
    ZVLogger::debug(QStringLiteral("ZVPreferenceController setupToolbar"));
    setCrossFade(false);
    setShiftSlowsAnimation(false);

    // Pages that exist are kept, so the bindings of their check boxes are made once and not
    // doubled.
    if (!m_generalPreferenceView)
        buildGeneralPage();
    if (!m_devicesListView)
        buildDevicesPage();
    // The desktop theme's icon is preferred; the picture named in the code is the fallback when
    // the theme has none.
    addViewLabelImage(m_generalPreferenceView, platform::L(QStringLiteral("General")),
                      QIcon::fromTheme(QStringLiteral("preferences-system"),
                                       QIcon(QPixmap::fromImage(
                                           NSImageFinderImage::imageNamed(QStringLiteral("PreferencesGeneral"))))));
    addViewLabelImage(m_devicesListView, platform::L(QStringLiteral("Devices")),
                      QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("PreferencesDevice")))));

    // Sheets left open on the window end with a new showing.
    for (QDialog *dialog : window()->findChildren<QDialog *>())
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            dialog->reject();

    // The first pair of brackets fetches the stored factory and the second runs it. If it returns
    // null there is no cloud page this time, and it is asked again at the next showing.
    if (!m_cloudView && cloudPageFactory())
        m_cloudView = cloudPageFactory()();
    if (m_cloudView)
        addViewLabelImage(m_cloudView, platform::L(QStringLiteral("Orvello Cloud")),
                          QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("PreferenceCloud")))));

    if (!m_photoConfigView && photoSyncPageFactory()) {
        // The page may hold the callback longer than the controller lives; the weak pointer then
        // makes the call do nothing.
        QPointer<ZVPreferenceController> weakSelf(this);
        m_photoConfigView = photoSyncPageFactory()([weakSelf] {
            if (weakSelf)
                weakSelf->window()->close();
        });
    }
    if (m_photoConfigView)
        addViewLabelImage(
            m_photoConfigView, platform::L(QStringLiteral("PreferenceSyncOption")),
            QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_同步设置弹窗同步icon_")))));

    // Plug-in pages are made anew at every showing; one that fails or lacks
    // a title, an icon or a view is left out.
    m_pluginPreferenceControllers.clear();
    // No source set means an empty list, so the loop is skipped.
    const QList<ZVPluginPreferencePageFactory> factories =
        pluginPagesSource() ? pluginPagesSource()() : QList<ZVPluginPreferencePageFactory>();
    for (const ZVPluginPreferencePageFactory &factory : factories) {
        // The try block sits inside the loop so that one failing plug-in costs its own page and
        // the others are still added.
        try {
            // An empty factory counts as one that gives no page, since calling it would throw.
            const std::optional<ZVPluginPreferencePage> page = factory ? factory() : std::nullopt;
            if (!page || page->title.isEmpty() || page->icon.isNull() || !page->view)
                continue;
            // Keeps the page's record until the next showing, when the list is cleared and filled
            // again.
            m_pluginPreferenceControllers.append(*page);
            addViewLabelImage(page->view, page->title, page->icon);
        } catch (const std::exception &error) {
            ZVLogger::warning(
                QStringLiteral("plug-in preferences page failed: %1").arg(QString::fromUtf8(error.what())));
        } catch (...) {
            ZVLogger::warning(QStringLiteral("plug-in preferences page failed"));
        }
    }

    // Looked up at each showing, not when the widgets are built, because the General and Devices
    // pages outlive a showing.
    m_autopopButton->setText(platform::L(QStringLiteral("PreferenceAutoPopWindowAfterPluginPhone")));
    m_autokillaftButton->setText(platform::L(QStringLiteral("PreferenceAutoKillAFTAfterPluginPhone")));
    m_connectingLabel->setText(platform::L(QStringLiteral("PreferenceConnecting")));
    m_privacyLabel->setText(platform::L(QStringLiteral("PreferencePrivacy")));
    m_sendUsageDataButton->setText(platform::L(QStringLiteral("PreferenceSendUsageData")));
    m_sendUsageDataTip->setText(platform::L(QStringLiteral("PreferenceSendUsageDataTip")));
    m_killAFTTip->setText(platform::L(QStringLiteral("PreferenceKillAFTTip")));

    setUpDevicesTable();
    m_devicesTrushLabel->setText(platform::L(QStringLiteral("Device Trust Label")));

    // Made once and kept; another menu at each showing would pile up under the table.
    if (!m_rightClickMenu) {
        m_rightClickMenu = new QMenu(m_devicesTableView);
        QAction *forget = m_rightClickMenu->addAction(platform::L(QStringLiteral("Forget")));
        forget->setObjectName(QStringLiteral("Forget"));
        connect(forget, &QAction::triggered, this, [this] { deleteDeviceRecordAction(nullptr); });
        m_rightClickMenu->addSeparator();
    }

    // The moves below are relative, so they may run just once: the privacy label goes from 142 to
    // 112, and a second pass would take it to 82, over the tips and boxes above.
    if (!m_init) {
        m_init = true;
        if (runsInSandbox()) {
            // No Android File Transfer to quit from a sandbox: its row goes
            // and the privacy part moves up into its place.
            m_autokillaftButton->hide();
            m_killAFTTip->hide();
            for (QWidget *widget :
                 {static_cast<QWidget *>(m_sendUsageDataButton.data()),
                  static_cast<QWidget *>(m_sendUsageDataTip.data()), static_cast<QWidget *>(m_privacyLabel.data())})
                widget->move(widget->x(), widget->y() - kSandboxShift);
            m_generalPreferenceView->resize(m_generalPreferenceView->width(),
                                            m_generalPreferenceView->height() - kSandboxShift);
        }
    }
}

int ZVPreferenceController::numberOfRowsInTableView(QTableView *)
{
    // A table row is an index into this list, which is fetched anew at each call. That is why the
    // methods below check the row against the list they have just read.
    return int(trustStore().visibleRecords().size());
}

QVariant ZVPreferenceController::tableViewObjectValueForTableColumnRow(QTableView *, const QString &column, int row)
{
    const QList<ZVDeviceTrustRecord> records = trustStore().visibleRecords();
    if (row < 0 || row >= records.size())
        return {};
    const ZVDeviceTrustRecord &record = records.at(row);
    if (column == kColumnDeviceName)
        return record.device_name;
    // Any state other than trusted shows as an unchecked box.
    if (column == kColumnTrust)
        return record.trust_type == ZVDeviceTrustStore::TrustTypeTrusted;
    return {};
}

void ZVPreferenceController::tableViewSetObjectValueForTableColumnRow(QTableView *, const QVariant &value,
                                                                      const QString &column, int row)
{
    if (column != kColumnTrust)
        return;
    const QList<ZVDeviceTrustRecord> records = trustStore().visibleRecords();
    if (row < 0 || row >= records.size())
        return;
    // A copy: nothing changes in the store until updateRecord() hands it back.
    ZVDeviceTrustRecord record = records.at(row);
    if (value.toBool()) {
        record.trust_type = ZVDeviceTrustStore::TrustTypeTrusted;
    } else {
        record.trust_type = ZVDeviceTrustStore::TrustTypeNotTrusted;
        // The derived key goes together with the trust, so the record written back no longer
        // carries it.
        record.derived_key.clear();
    }
    trustStore().updateRecord(record);
    // A failed save is logged and the update is not undone, so the table goes on showing what the
    // store holds in memory.
    if (!trustStore().save())
        ZVLogger::error(QStringLiteral("cannot save the trust store %1").arg(trustStore().filePath()));
}

bool ZVPreferenceController::tableViewShouldEditTableColumnRow(QTableView *, const QString &column, int row)
{
    return column == kColumnTrust && trustCellEnabledForRow(row);
}

bool ZVPreferenceController::trustCellEnabledForRow(int row)
{
    const QList<ZVDeviceTrustRecord> records = trustStore().visibleRecords();
    // Both the cell's flags and setData() rely on this test, so what looks editable and what can
    // be edited agree.
    return row >= 0 && row < records.size() && records.at(row).trust_type == ZVDeviceTrustStore::TrustTypeTrusted;
}

QMenu *ZVPreferenceController::tableViewMenuForEvent(QTableView *tableView)
{
    // The Forget action works on the selected row, so without a selection there is no menu.
    if (!tableView || !tableView->selectionModel() || !tableView->selectionModel()->hasSelection())
        return nullptr;
    return m_rightClickMenu;
}

void ZVPreferenceController::deleteDeviceRecordAction(QObject *)
{
    if (!m_devicesTableView || !m_devicesTableView->selectionModel())
        return;
    const QModelIndexList selected = m_devicesTableView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const QList<ZVDeviceTrustRecord> records = trustStore().visibleRecords();
    // The table allows a single selected row, so the first index is the one meant.
    const int row = selected.first().row();
    if (row < 0 || row >= records.size())
        return;
    // Copied before the alert opens: the alert runs an event loop in which the store may change,
    // and the row number might then mean another phone.
    ZVDeviceTrustRecord record = records.at(row);

    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    // The order matters: the button added first is the one that answers NSAlertFirstButtonReturn
    // below.
    alert.addButtonWithTitle(platform::L(QStringLiteral("Forget Device")));
    alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
    alert.setInformativeText(
        withName(platform::L(QStringLiteral("Do you want to forget  this trust record?")), record.device_name));
    alert.setMessageText(withName(platform::L(QStringLiteral("Forget %@ ?")), record.device_name));
    // Any answer but the first button leaves the record as it was.
    if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
        return;
    // The record is marked as forgotten and written back, not removed from the store here.
    record.trust_type = ZVDeviceTrustStore::TrustTypeForgotten;
    trustStore().updateRecord(record);
    if (!trustStore().save())
        ZVLogger::error(QStringLiteral("cannot save the trust store %1").arg(trustStore().filePath()));
    // The update bypassed the model, so the view has to be told to read the rows again.
    m_devicesModel->reload();
}
