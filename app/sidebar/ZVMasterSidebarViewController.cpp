/*
 * Holds the sidebar's rows as a tree of groups and their children and serves that tree to the
 * table as its delegate. A row index is a position in the flat list that shownEntities builds from
 * the tree, so it holds only until a group is added, removed, hidden or expanded; after such a
 * change reloadData must run. Selections pass through the table, which asks which row it may take
 * and then reports the change, and the controller posts the chosen model as a notification.
 * loadDevice adds a group for the open phone and fills the device view, and ejectDevice undoes
 * both. Badges and phone pictures are left to helper objects that setUp creates first.
 */
#include "sidebar/ZVMasterSidebarViewController.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSObject+Description.h"
#include "Utils/ZVLogger.h"
#include "common/NSError+VTExtension.h"
#include "common/ZVGenericDevice+TDMasterDevice.h"
#include "content/ZVRightViewController.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "shell/TDUsage.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarBadges.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarPhonePicture.h"
#include "sidebar/ZVMasterSidebarRowView.h"
#include "sidebar/ZVMasterSidebarSyncProgress.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarView.h"
#include "sidebar/ZVPhonePictureTable.h"
#include "window/TDMasterWindowController.h"

#include <QFile>
#include <exception>
#include <memory>

using platform::L;
using Pointer = ZVMasterSidebarViewModel::Pointer;

namespace {

// Positions of the "tab_type" of the selection usage event.
const QStringList &tabTypes()
{
    // addLogEvent sends the index itself, so the order is part of the reported data:
    // SidebarPhonePicture is 0, SidebarAudio 1 and SidebarLocalPicture 8. A new entry belongs at
    // the end, or the numbers after it shift.
    static const QStringList urls = {
        ZVMasterSidebarViewController::SidebarPhonePicture, ZVMasterSidebarViewController::SidebarAudio,
        ZVMasterSidebarViewController::SidebarVideo,        ZVMasterSidebarViewController::SidebarDownload,
        ZVMasterSidebarViewController::SidebarFile,         ZVMasterSidebarViewController::SidebarClipboard,
        ZVMasterSidebarViewController::SidebarQuipnotes,    ZVMasterSidebarViewController::SidebarVaultpass,
        ZVMasterSidebarViewController::SidebarLocalPicture,
    };
    return urls;
}

// The user-visible computer name: the pretty host name when one is set, else the host name.
QString computerName()
{
    QFile machineInfo(QStringLiteral("/etc/machine-info"));
    if (machineInfo.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = machineInfo.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PRETTY_HOSTNAME=")) {
                // 16 is the length of "PRETTY_HOSTNAME=". The line PRETTY_HOSTNAME="Studio Desk"
                // leaves "Studio Desk" in quotes, and the next step takes off one pair. The size
                // check keeps a value that is a single quote character from counting as a pair.
                QString value = QString::fromUtf8(line.mid(16)).trimmed();
                if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                    value = value.mid(1, value.size() - 2);
                // An empty name does not end the search: later lines are still read, and if none
                // gives a name the host name is used.
                if (!value.isEmpty())
                    return value;
            }
        }
    }
    return platform::SystemInfo::hostName();
}

QImage imageNamed(const QString &name)
{
    return NSImageFinderImage::imageNamed(name);
}

// Builds a child row. The title key is translated for display while the url is stored as given,
// because lookups compare urls and must not depend on the language. A non-empty vcClass is what
// lets the table select the row.
Pointer rowModel(const QString &titleKey, const QString &url, const QString &vcClass, const QString &icon,
                 const QString &largeIcon)
{
    Pointer model = ZVMasterSidebarViewModel::modelWithDictionary({
        {ZVMasterSidebarViewModel::NodeTitleKey, L(titleKey)},
        {ZVMasterSidebarViewModel::UrlStringKey, url},
        {ZVMasterSidebarViewModel::VcClassKey, vcClass},
    });
    model->setNodeIcon(imageNamed(icon));
    model->setNodeIconLarge(imageNamed(largeIcon));
    return model;
}

// Rethrows the exception to learn its type, so the pointer must not be null. The callers meet this
// by passing std::current_exception() from inside a catch block.
QString exceptionText(const std::exception_ptr &exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

ZVMasterSidebarViewController::ZVMasterSidebarViewController(QObject *parent) : QObject(parent)
{
    m_pluginHost = TDMasterPluginController::sharedInstance();
    setUp();
}

ZVMasterSidebarViewController::ZVMasterSidebarViewController(TDMasterPluginController *pluginHost, QObject *parent)
    : QObject(parent), m_pluginHost(pluginHost)
{
    setUp();
}

// Shared by both constructors, and its order matters. m_badges must exist before loadSidebarData,
// which reads the saved photo count through it, and the table needs its delegate before reloadData
// asks for rows. The device view is hidden before the layout runs, so the table starts with the
// whole height.
void ZVMasterSidebarViewController::setUp()
{
    m_phonePicture = std::make_unique<ZVMasterSidebarPhonePicture>(this);
    m_badges = std::make_unique<ZVMasterSidebarBadges>(this);
    m_syncProgress = std::make_unique<ZVMasterSidebarSyncProgress>(this);
    m_baseView = new ZVMasterSidebarView();
    tableView()->setDelegate(this);
    deviceView()->hide();
    m_baseView->resizeSubviewsWithOldSize(m_baseView->size());
    QPointer<ZVMasterSidebarViewController> self(this);
    // The provider is stored in the view, so it holds the controller through a QPointer and
    // returns an empty name once the controller is gone. The window controller's client comes
    // first; the sidebar's own m_client is used when there is no window controller or it has no
    // client.
    deviceView()->setPhoneNameProvider([self]() -> QString {
        if (!self)
            return {};
        ZVDeviceClient *client = self->m_masterWindowController ? self->m_masterWindowController->client() : nullptr;
        if (!client)
            client = self->m_client;
        return client && client->device() ? client->device()->phoneName() : QString();
    });
    loadSidebarData();
    reloadData();
    setupNotification();
    // The saved count shows at once; the library's own count replaces it.
    m_badges->recountLocalPhotos();
}

ZVMasterSidebarViewController::~ZVMasterSidebarViewController()
{
    // Observers go first, so no notification reaches a controller that is half destroyed. The
    // table then loses its delegate before the view is deleted, since the delegate is this object.
    removeNotification();
    // The phone picture's searches and download stop with m_phonePicture.
    if (m_baseView) {
        tableView()->setDelegate(nullptr);
        delete m_baseView;
    }
}

QWidget *ZVMasterSidebarViewController::view() const
{
    return m_baseView.data();
}

ZVMasterSidebarView *ZVMasterSidebarViewController::baseView() const
{
    return m_baseView.data();
}

ZVMasterSidebarTableView *ZVMasterSidebarViewController::tableView() const
{
    // Null once the base view is gone, because m_baseView clears itself when the widget is deleted
    // elsewhere. Methods that can run that late check m_baseView or this result first.
    return m_baseView ? m_baseView->tableView() : nullptr;
}

ZVLeftDeviceView *ZVMasterSidebarViewController::deviceView() const
{
    return m_baseView ? m_baseView->deviceView() : nullptr;
}

TDMasterWindowController *ZVMasterSidebarViewController::masterWindowController() const
{
    return m_masterWindowController.data();
}

void ZVMasterSidebarViewController::setMasterWindowController(TDMasterWindowController *controller)
{
    m_masterWindowController = controller;
}

ZVDeviceClient *ZVMasterSidebarViewController::client() const
{
    return m_client.data();
}

void ZVMasterSidebarViewController::setClient(ZVDeviceClient *client)
{
    m_client = client;
}

// ---------------------------------------------------------------- the tree

void ZVMasterSidebarViewController::loadSidebarData()
{
    QList<Pointer> list;
    // The try blocks are nested so that a failure costs as little as possible: an exception from
    // one plugin class drops that row, one from the photo row drops only that, and one in the
    // outer block drops its whole group. The list is assigned to m_contents at the end with
    // whatever was built.
    try {
        // The computer's own row opens the computer's entrance page, with a
        // tile per row below it; like the phone's row, it is a row the user
        // can select, not only a heading.
        Pointer mac = ZVMasterSidebarViewModel::modelWithDictionary({
            {ZVMasterSidebarViewModel::NodeTitleKey, computerName()},
            {ZVMasterSidebarViewModel::UrlStringKey, SidebarMac},
            {ZVMasterSidebarViewModel::VcClassKey, MacEntrancePageClass},
            {ZVMasterSidebarViewModel::ExpandedKey, true},
        });
        const QStringList classNames = m_pluginHost ? m_pluginHost->appSidebarClasses() : QStringList();
        for (const QString &name : classNames) {
            try {
                const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
                // A class gets a row only if it offers all three of icon, url and title, and the
                // values it returns are checked again below. The large icon is optional.
                if (!cls || !cls->sidebarIcon || !cls->sidebarURL || !cls->sidebarTitle)
                    continue;
                const QPixmap icon = cls->sidebarIcon();
                const QString url = cls->sidebarURL();
                const QString title = cls->sidebarTitle();
                if (icon.isNull() || url.isNull() || title.isNull())
                    continue;
                auto model = std::make_shared<ZVMasterSidebarViewModel>();
                model->setNodeTitle(title);
                model->setNodeIcon(icon.toImage());
                if (cls->homeLargeIcon) {
                    const QPixmap large = cls->homeLargeIcon();
                    if (!large.isNull())
                        model->setNodeIconLarge(large.toImage());
                }
                model->setUrlString(url);
                // The registered class name becomes the row's vcClass. Being non-empty, it makes
                // the plugin's row selectable.
                model->setVcClass(name);
                mac->addChild(model);
            } catch (...) {
                ZVLogger::warning(
                    QStringLiteral("add vk sidemodel exception %1").arg(exceptionText(std::current_exception())));
            }
        }
        try {
            Pointer local =
                rowModel(SidebarLocalPicture, SidebarLocalPicture, QStringLiteral("ZVPhotoLocalViewController"),
                         QStringLiteral("Tandemo_边栏导航_图片icon"), QStringLiteral("Tandemo_连接手机应用_照片Large"));
            const QString saved = savedInfoForKey(ZVMasterSidebarBadges::LocalPhotoBadgeKey);
            // A null string means that no count was saved, and the badge keeps its default. Text
            // that is not a number would show as 0, since toLongLong returns 0 when it fails.
            if (!saved.isNull())
                local->setBadge(saved.toLongLong());
            mac->addChild(local);
        } catch (...) {
            ZVLogger::warning(
                QStringLiteral("add note sidemodel exception %1").arg(exceptionText(std::current_exception())));
        }
        list.append(mac);
    } catch (...) {
        ZVLogger::warning(
            QStringLiteral("add note sidemodel exception %1").arg(exceptionText(std::current_exception())));
    }
    try {
        // This group has no VcClassKey, so it serves as a heading: a click on it is turned back to
        // the current selection, while its child row below can be selected.
        Pointer connect = ZVMasterSidebarViewModel::modelWithDictionary({
            {ZVMasterSidebarViewModel::NodeTitleKey, L(SidebarConnectPhone)},
            {ZVMasterSidebarViewModel::UrlStringKey, SidebarConnectPhone},
            {ZVMasterSidebarViewModel::ExpandedKey, true},
        });
        try {
            connect->addChild(rowModel(SidebarTandemo, SidebarTandemo, QStringLiteral("ZVIntroViewController"),
                                       QStringLiteral("Tandemo_边栏导航_连接手机Tandemo"),
                                       QStringLiteral("Tandemo_边栏导航_连接手机TandemoLarge")));
        } catch (...) {
            ZVLogger::warning(QStringLiteral("add model exception %1").arg(exceptionText(std::current_exception())));
        }
        list.append(connect);
    } catch (...) {
        ZVLogger::warning(
            QStringLiteral("add note sidemodel exception %1").arg(exceptionText(std::current_exception())));
    }
    m_contents = list;
}

void ZVMasterSidebarViewController::reloadData()
{
    ZVMasterSidebarTableView *table = tableView();
    if (!table)
        return;
    table->reloadData();
    // Row indexes move when groups appear or go: keep the table's selected
    // index on the selected model, so that selecting the row now at the old
    // index is still seen as a change.
    const qsizetype row = rowForEntity(m_selectedEntity);
    // With no selected model, or one whose row is not shown, the table is set to -1, which means
    // no selected row; m_selectedEntity itself is kept.
    table->setSelectedRowQuietly(row == ZVMasterSidebarTableView::NotFound ? -1 : row);
}

// Does nothing for a url without a shown row, such as one whose group is hidden or collapsed.
void ZVMasterSidebarViewController::expandURL(const QString &url)
{
    if (!m_baseView)
        return;
    const qsizetype row = rowForUrl(url);
    if (row != ZVMasterSidebarTableView::NotFound)
        tableView()->expandRow(row);
}

void ZVMasterSidebarViewController::tableViewDidExpandRow(ZVMasterSidebarTableView *table, qsizetype row)
{
    (void)table;
    const Pointer model = entityForRow(row);
    // A row without children has nothing to open, so its expand action changes nothing. There is
    // no way back here: the flag is set to true and not toggled.
    if (!model || model->getChildren().isEmpty())
        return;
    model->setExpanded(true);
    reloadData(); // keeps the selected model's row selected, without a notification
}

// ---------------------------------------------------------------- lookups

QList<Pointer> ZVMasterSidebarViewController::shownEntities() const
{
    // This order defines the row numbers. With an expanded computer group of two children, a
    // hidden "Connect Phone" group and an expanded phone group, the computer is row 0, its
    // children are 1 and 2, and the phone is 3. A hidden group takes its children with it, and a
    // collapsed group keeps only its own row.
    QList<Pointer> shown;
    for (const Pointer &group : m_contents) {
        if (group->hidden())
            continue;
        shown.append(group);
        if (!group->expanded())
            continue;
        for (const Pointer &child : group->getChildren()) {
            if (!child->hidden())
                shown.append(child);
        }
    }
    return shown;
}

// Searches the whole tree, including hidden and collapsed rows, which is how loadDevice and
// ejectDevice reach the hidden "Connect Phone" group. The first match wins and a group is tested
// before its children, so each url should appear once. Gives a null pointer when nothing matches.
Pointer ZVMasterSidebarViewController::entityForUrl(const QString &url) const
{
    for (const Pointer &group : m_contents) {
        if (group->urlString() == url)
            return group;
        for (const Pointer &child : group->getChildren()) {
            if (child->urlString() == url)
                return child;
        }
    }
    return {};
}

// Compares urls, not pointers, so another model with the same url finds the same group. A group
// has no parent here and gives a null pointer.
Pointer ZVMasterSidebarViewController::parentEntityForEntity(const Pointer &entity) const
{
    if (!entity)
        return {};
    const QString url = entity->urlString();
    for (const Pointer &group : m_contents) {
        for (const Pointer &child : group->getChildren()) {
            if (child->urlString() == url)
                return group;
        }
    }
    return {};
}

// Looks at shown rows only. A url can therefore have a model in entityForUrl and still give
// NotFound here, and selectURLSendNotification relies on that difference.
qsizetype ZVMasterSidebarViewController::rowForUrl(const QString &url) const
{
    const QList<Pointer> shown = shownEntities();
    for (qsizetype row = 0; row < shown.size(); ++row) {
        if (shown[row]->urlString() == url)
            return row;
    }
    return ZVMasterSidebarTableView::NotFound;
}

qsizetype ZVMasterSidebarViewController::rowForEntity(const Pointer &entity) const
{
    if (!entity)
        return ZVMasterSidebarTableView::NotFound;
    // Compares pointers, unlike rowForUrl. When loadDevice rebuilds the phone's group, a selected
    // model from the old group no longer has a row, although a new row carries the same url.
    const qsizetype row = shownEntities().indexOf(entity);
    return row < 0 ? ZVMasterSidebarTableView::NotFound : row;
}

Pointer ZVMasterSidebarViewController::entityForRow(qsizetype row) const
{
    const QList<Pointer> shown = shownEntities();
    // A row out of range, including the table's -1 for no selection, gives a null pointer, so
    // callers must test the result.
    return row >= 0 && row < shown.size() ? shown[row] : Pointer();
}

qsizetype ZVMasterSidebarViewController::numberOfEntities() const
{
    return shownEntities().size();
}

// Tries the groups first and then each group's children, and stops at the first hit. Rows are not
// updated here; the caller runs reloadData afterwards.
void ZVMasterSidebarViewController::removeEntity(const Pointer &entity)
{
    if (!entity)
        return;
    if (m_contents.removeOne(entity))
        return;
    for (const Pointer &group : std::as_const(m_contents)) {
        if (group->getChildren().removeOne(entity))
            return;
    }
}

// ---------------------------------------------------------------- the table

qsizetype ZVMasterSidebarViewController::numberOfRowsInTableView(ZVMasterSidebarTableView *table)
{
    (void)table;
    return numberOfEntities();
}

ZVMasterSidebarRowView *ZVMasterSidebarViewController::tableViewRowViewForRow(ZVMasterSidebarTableView *table,
                                                                              qsizetype row)
{
    auto *rowView =
        qobject_cast<ZVMasterSidebarRowView *>(table->makeViewWithIdentifier(ZVMasterSidebarRowView::Identifier));
    // The table offers a view to use again under this identifier; a new one is made only when
    // there is none or it is of another class. A reused view still carries the state of its former
    // row, so model, child flag and selection are set below on each call.
    if (!rowView) {
        rowView = new ZVMasterSidebarRowView(QRect(0, 0, table->width(), 20), table);
        rowView->setIdentifier(ZVMasterSidebarRowView::Identifier);
    }
    const Pointer model = entityForRow(row);
    rowView->setObjectValue(model);
    rowView->setIsChild(model && model->isChild());
    if (model)
        rowView->setSelected(model->selected());
    return rowView;
}

ZVMasterSidebarCellView *ZVMasterSidebarViewController::tableViewViewForTableColumnRow(ZVMasterSidebarTableView *table,
                                                                                       const QString &column,
                                                                                       qsizetype row)
{
    (void)column;
    auto *cell =
        qobject_cast<ZVMasterSidebarCellView *>(table->makeViewWithIdentifier(ZVMasterSidebarCellView::Identifier));
    if (!cell) {
        cell = new ZVMasterSidebarCellView(QRect(0, 0, table->width(), 40), table);
        cell->setIdentifier(ZVMasterSidebarCellView::Identifier);
    }
    const Pointer model = entityForRow(row);
    if (!model)
        return cell;
    // Everything that depends on the row is set again here, since the cell may come from another
    // row. A property set only for some rows would show up on the wrong ones.
    cell->setHasChild(!model->getChildren().isEmpty());
    cell->setIcon(model->nodeIcon());
    cell->setTitle(model->nodeTitle());
    cell->setExpanded(model->expanded());
    cell->setBadge(model->badge());
    // A loading row shows its badge and progress once the progress is 0 or more; a negative value
    // means that no progress is known, and the plain animation runs instead.
    if (model->loading() && model->progress() >= 0) {
        ZVLogger::debug(
            QStringLiteral("====startLoadingAnimation==1=%1===%2==").arg(model->badge()).arg(model->progress()));
        cell->startLoadingAnimationBadgeProgress(this, model->badge(), model->progress());
    } else if (model->loading()) {
        ZVLogger::debug(QStringLiteral("====startLoadingAnimation==2=="));
        cell->startLoadingAnimation(this);
    } else {
        // Needed even for a row that never loaded: a reused cell may still be running the
        // animation of its former row.
        cell->stopLoadingAnimation(this);
    }
    configureDropsForCell(cell, model->urlString());
    cell->resizeSubviewsWithOldSize(cell->size());
    cell->update();
    return cell;
}

qreal ZVMasterSidebarViewController::tableViewHeightOfRow(ZVMasterSidebarTableView *table, qsizetype row)
{
    (void)table;
    const Pointer model = entityForRow(row);
    // The height depends on having children, not on being a group: a heading with rows below it
    // gets 27, a plain row 46. A group without children, such as the computer's when no row could
    // be added, gets 46 too, and so does a row out of range.
    return model && !model->getChildren().isEmpty() ? 27 : 46;
}

QList<qsizetype>
ZVMasterSidebarViewController::tableViewSelectionIndexesForProposedSelection(ZVMasterSidebarTableView *table,
                                                                             const QList<qsizetype> &proposed)
{
    (void)table;
    QList<qsizetype> selection = proposed;
    // The fallback used twice below: the row of the selected model, or nothing when there is none,
    // when it is hidden, or when it is not among the shown rows because its group is collapsed or
    // has been removed.
    const auto selectedRow = [this]() -> QList<qsizetype> {
        const qsizetype row = rowForEntity(m_selectedEntity);
        if (!m_selectedEntity || m_selectedEntity->hidden() || row == ZVMasterSidebarTableView::NotFound)
            return {};
        return {row};
    };
    // A click on empty space proposes nothing. Answering with the current row keeps the selection
    // from being cleared.
    if (selection.isEmpty()) {
        selection = selectedRow();
        if (selection.isEmpty()) {
            if (!m_selectedEntity || m_selectedEntity->hidden())
                ZVLogger::debug(QStringLiteral("selectedEntity=%1")
                                    .arg(m_selectedEntity ? m_selectedEntity->urlString() : QStringLiteral("(null)")));
            else
                ZVLogger::debug(QStringLiteral("row=%1").arg(rowForEntity(m_selectedEntity)));
        }
    }
    // One row at most is selected; from a proposal of rows 2 and 4, row 2 is taken.
    if (selection.size() > 1)
        selection = {selection.first()};
    if (!selection.isEmpty()) {
        const Pointer model = entityForRow(selection.first());
        // Rows without a vcClass have no page to open. With the photo row selected at 3, a click
        // on the "Connect Phone" heading at 4 is answered with 3, so the selection stays where it
        // was.
        if (!model || model->vcClass().isEmpty())
            selection = selectedRow();
    }
    if (selection.isEmpty())
        ZVLogger::warning(QStringLiteral("proposedSelectionIndexes.count <= 0"));
    return selection;
}

void ZVMasterSidebarViewController::tableViewSelectionDidChange(ZVMasterSidebarTableView *table)
{
    const qsizetype row = table->selectedRow();
    // Losing the table's selection leaves m_selectedEntity and its marking alone, so the page last
    // chosen still counts as the current one.
    if (row < 0)
        return;
    // The old marks are cleared before the new one is set; the other way round, the new row would
    // lose its mark again. The model's flag serves row views built later, and the row view, if
    // there is one, is changed directly.
    deslectAllModelsAndRowViews();
    m_selectedEntity = entityForRow(row);
    if (!m_selectedEntity)
        return;
    m_selectedEntity->setSelected(true);
    if (ZVMasterSidebarRowView *rowView = table->rowViewAtRow(row))
        rowView->setSelected(true);
    postSelection(m_selectedEntity);
    addLogEvent(m_selectedEntity);
}

// Clears the mark in both places that hold it: the models, from which tableViewRowViewForRow sets
// row views, and the row views that exist now. rowViewAtRow may give null, so each result is
// tested.
void ZVMasterSidebarViewController::deslectAllModelsAndRowViews()
{
    for (const Pointer &group : std::as_const(m_contents)) {
        group->setSelected(false);
        if (group->expanded() && !group->getChildren().isEmpty()) {
            for (const Pointer &child : group->getChildren())
                child->setSelected(false);
        }
    }
    if (ZVMasterSidebarTableView *table = tableView()) {
        for (qsizetype row = 0; row < table->numberOfRows(); ++row) {
            if (ZVMasterSidebarRowView *rowView = table->rowViewAtRow(row))
                rowView->setSelected(false);
        }
    }
}

void ZVMasterSidebarViewController::addLogEvent(const Pointer &entity)
{
    if (!entity)
        return;
    // indexOf gives -1 for urls outside the list, such as the computer's and the phone's own rows,
    // and these send no event.
    const qsizetype position = tabTypes().indexOf(entity->urlString());
    if (position >= 0)
        TDUsage::logEvent(QStringLiteral("A400007"), {{QStringLiteral("tab_type"), qint64(position)}});
}

// Observers get the model itself in the user info, under ZVMasterSidebarEntityKey, with this
// controller as the sender.
void ZVMasterSidebarViewController::postSelection(const Pointer &entity)
{
    platform::NotificationCenter::defaultCenter().post(ZVMasterSidebarViewSelectionChangedNotification, this,
                                                       {{ZVMasterSidebarEntityKey, QVariant::fromValue(entity)}});
}

// Selects a row from code. If the url has no shown row but its model exists, the parent group is
// expanded and the row is looked up again. A child of a hidden group stays out of reach, since its
// parent has no row either, and the call then ends without a selection.
void ZVMasterSidebarViewController::selectURLSendNotification(const QString &url, bool sendNotification)
{
    if (!m_baseView)
        return;
    qsizetype row = rowForUrl(url);
    if (row == ZVMasterSidebarTableView::NotFound) {
        const Pointer model = entityForUrl(url);
        if (!model) {
            ZVLogger::warning(QStringLiteral("selectURL %1 model not found").arg(url));
            return;
        }
        const qsizetype parentRow = rowForEntity(parentEntityForEntity(model));
        if (parentRow != ZVMasterSidebarTableView::NotFound) {
            tableView()->expandRow(parentRow);
            // The lookup must be repeated: the child had no row before its group was expanded, and
            // rows below the group have moved.
            row = rowForUrl(url);
        }
        if (row == ZVMasterSidebarTableView::NotFound)
            return;
    }
    tableView()->selectRowIndexesByExtendingSelection({row}, false);
    // This post comes from here and not from the table's report, so observers are told even when
    // the row was already the selected one.
    if (sendNotification)
        postSelection(entityForRow(row));
}

Pointer ZVMasterSidebarViewController::selectedEntity() const
{
    return m_selectedEntity;
}

// The message is a localization key, translated when the alert is built. The lambda copies it,
// because the alert is handed to the main dispatcher and may run after the caller's string is
// gone.
void ZVMasterSidebarViewController::showAlertLater(const QString &message)
{
    platform::Dispatch::main(
        [message] {
            platform::AlertRequest request;
            request.style = QStringLiteral("warning");
            request.title = L(message);
            request.buttons = {L(QStringLiteral("OK"))};
            platform::Prompter::current().runAlert(request);
        },
        this);
}

void ZVMasterSidebarViewController::configureDropsForCell(ZVMasterSidebarCellView *cell, const QString &url)
{
    // Photos go to the other side only from the photo page of that side.
    QString sourcePage;
    QString notification;
    QString refusal;
    if (url == SidebarPhonePicture) {
        sourcePage = SidebarLocalPicture;
        notification = PhonePhotoDragNotification;
        refusal = QStringLiteral("Support only the photos in the Tandemo album");
    } else if (url == SidebarLocalPicture) {
        sourcePage = SidebarPhonePicture;
        notification = LocalPhotoDragNotification;
        refusal = QStringLiteral("Only support the photos in the phone album");
    } else {
        // Cells are reused, so a row that takes no photos must clear what a photo row may have
        // left on the cell.
        cell->setShouldDetectingDrag([] { return false; });
        cell->setDraggingEndAction(nullptr);
        return;
    }
    cell->setShouldDetectingDrag([] { return true; });
    QPointer<ZVMasterSidebarViewController> self(this);
    // The strings are captured by value because they are locals of this method, and the action
    // runs later. The selected page is read at the moment of the drop, not when the cell is set
    // up.
    cell->setDraggingEndAction([self, sourcePage, notification, refusal] {
        if (!self)
            return;
        // A drop on the phone's photo row counts only while the computer's photo page is selected,
        // and the other way round. The notification carries no photos, so its receiver has to find
        // out itself what was dragged.
        if (self->m_selectedEntity && self->m_selectedEntity->urlString() == sourcePage)
            platform::NotificationCenter::defaultCenter().post(notification);
        else
            self->showAlertLater(refusal);
    });
}

// ---------------------------------------------------------------- notifications

void ZVMasterSidebarViewController::setupNotification()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    QPointer<ZVMasterSidebarViewController> self(this);
    // Only the sender is passed on; ejectNotificationReceived compares it with this sidebar's own
    // device view, so another view's eject is ignored.
    center.addObserver(this, ZVLeftDeviceView::EjectNotification, nullptr, [self](const platform::Notification &note) {
        if (self)
            self->ejectNotificationReceived(note.object);
    });
    center.addObserver(this, QuipnotesCountChangedNotification, nullptr, [self](const platform::Notification &note) {
        if (!self)
            return;
        QVariant count = note.userInfo.value(QStringLiteral("count"));
        // The count is looked up under "count" first and under "object" when that is absent. If
        // both are missing, an invalid QVariant is passed on.
        if (!count.isValid())
            count = note.userInfo.value(QStringLiteral("object"));
        self->m_badges->quipnoteCountDidChange(count);
    });
}

// Both observers were registered with this as their owner, so one call ends them.
void ZVMasterSidebarViewController::removeNotification()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- the phone

QString ZVMasterSidebarViewController::getDeviceName() const
{
    return ZVGenericDeviceTDMasterDevice::getDeviceName(m_client ? m_client->device().data() : nullptr);
}

bool ZVMasterSidebarViewController::hasClipboard() const
{
    // Without a client there is no phone to ask, and the answer is false.
    if (!m_client)
        return false;
    return ZVGenericDeviceTDMasterDevice::hasClipboard(m_client->device().data());
}

// Brings a phone into the sidebar: it replaces the phone's group, hides "Connect Phone", hands the
// client to the photo row and page, fills the device view and reports usage. A client without a
// device changes nothing. The new rows become visible with reloadData, and the device view is
// shown last, when its figures are in place.
void ZVMasterSidebarViewController::loadDevice(ZVDeviceClient *client)
{
    if (!m_baseView)
        return;
    if (!client || !client->device())
        return;
    const ZVGenericDevicePtr device = client->device();
    // Loading the phone again (after a reload) replaces its group.
    while (const Pointer old = entityForUrl(SidebarDevice))
        removeEntity(old);

    // Set before the rest because later steps read m_client and not the parameter: getDeviceName,
    // for one, takes the title of the new group from it.
    m_client = client;
    m_badges->forgetStorageFault();
    // Counts are saved per phone: the library's count is saved for this one too.
    m_badges->recountLocalPhotos();
    if (const Pointer connect = entityForUrl(SidebarConnectPhone))
        connect->setHidden(true);
    if (const Pointer local = entityForUrl(SidebarLocalPicture))
        local->setClient(client);
    if (m_masterWindowController) {
        // The page may not have been created yet or may be of another class; the cast then gives
        // null and only the row's model has the new client.
        if (auto *page = qobject_cast<ZVRightViewController *>(
                m_masterWindowController->managedViewControllerWithURL(SidebarLocalPicture)))
            page->setClient(client);
    }

    // The phone's own row opens its overview page (storage, battery and a
    // tile per content row); selecting it is how the user reaches that page.
    Pointer group = ZVMasterSidebarViewModel::modelWithDictionary({
        {ZVMasterSidebarViewModel::NodeTitleKey, getDeviceName()},
        {ZVMasterSidebarViewModel::UrlStringKey, SidebarDevice},
        {ZVMasterSidebarViewModel::VcClassKey, DeviceOverviewPageClass},
    });
    group->setClient(client);
    group->setSelected(true);
    group->setExpanded(true);
    m_isPhotoSyncIng = false;

    Pointer photos =
        rowModel(QStringLiteral("SidebarPicture"), SidebarPhonePicture, QStringLiteral("ZVPhotoPhoneViewController"),
                 QStringLiteral("Tandemo_边栏导航_图片icon"), QStringLiteral("Tandemo_连接手机应用_照片Large"));
    photos->setClient(client);
    group->addChild(photos);
    group->addChild(rowModel(SidebarAudio, SidebarAudio, QStringLiteral("ZVAudioViewController"),
                             QStringLiteral("Tandemo_边栏导航_音乐icon"),
                             QStringLiteral("Tandemo_连接手机应用_音乐Large")));
    group->addChild(rowModel(SidebarVideo, SidebarVideo, QStringLiteral("ZVVideoViewController"),
                             QStringLiteral("Tandemo_边栏导航_视频icon"),
                             QStringLiteral("Tandemo_连接手机应用_视频Large")));
    group->addChild(rowModel(SidebarDownload, SidebarDownload, QStringLiteral("ZVDownloadViewController"),
                             QStringLiteral("Tandemo_边栏导航_下载icon"),
                             QStringLiteral("Tandemo_连接手机应用_下载Large")));
    group->addChild(rowModel(SidebarFile, SidebarFile, QStringLiteral("ZVFileViewController"),
                             QStringLiteral("Tandemo_边栏导航_全部文件"),
                             QStringLiteral("Tandemo_连接手机应用_文件Large")));
    // This row depends on the phone, so the number of rows in the group is not fixed.
    if (ZVGenericDeviceTDMasterDevice::hasClipboard(device.data()))
        group->addChild(rowModel(SidebarClipboard, SidebarClipboard, QStringLiteral("ZVClipboardController"),
                                 QStringLiteral("Tandemo_边栏导航_剪贴板icon"),
                                 QStringLiteral("Tandemo_连接手机应用_剪切板Large")));
    // The group goes to the end of the list. As "Connect Phone" is hidden by now, the phone
    // appears directly below the computer's rows.
    m_contents.append(group);
    reloadData();

    ZVLeftDeviceView *view = deviceView();
    switch (device->transferType()) {
    case ZVGenericDevice::TransferTypeWifi:
        view->setDrawWifiIcon(true);
        break;
    case ZVGenericDevice::TransferTypeUSB:
        view->setDrawWifiIcon(false);
        break;
    // An unknown type is logged and leaves the Wi-Fi icon as it was set before.
    default:
        ZVLogger::information(QStringLiteral("transfer type unknow,may be somethong wrong."));
        break;
    }
    // Must come before the layout at the end, since deviceViewHeight picks 145 or 116 from this
    // flag.
    view->setIsOrvelloDevice(device->isOrvelloDevice());
    view->setHasSdCard(client->sdcardRootDir() != nullptr);

    if (device->isOrvelloDevice()) {
        const QString picture =
            ZVPhonePictureTable::imageNameForProductTypeColor(device->productType(), device->color());
        // A picture named in the table is shown at once, and searches still running are dropped so
        // that a late answer does not replace it. Only when the table has no name is a picture
        // requested.
        if (!picture.isEmpty()) {
            m_phonePicture->forgetSearches();
            view->setDeviceImage(imageNamed(picture));
            view->setDeviceImageName(picture);
        } else {
            requestPhoneIcon();
        }
    }

    QVariantMap properties;
    if (!view->deviceImageName().isEmpty())
        properties.insert(QStringLiteral("ProductType"), view->deviceImageName().toUpper());
    const QString productName = device->productName().trimmed();
    if (!productName.isEmpty())
        properties.insert(QStringLiteral("ProductName"), productName);
    properties.insert(QStringLiteral("TotalSpace"), qint64(device->totalDiskSpace()));
    // The device's own properties are inserted last and win: insert replaces the value of a key
    // that exists, so a "ProductName" among them overrides the trimmed name set above.
    const QVariantMap deviceProperties = device->properties();
    for (auto it = deviceProperties.begin(); it != deviceProperties.end(); ++it)
        properties.insert(it.key(), it.value());
    TDUsage::logTagData(QStringLiteral("DEVICE"), QStringLiteral("Properties"), properties);
    TDUsage::logTag(QStringLiteral("DEVICE"), QStringLiteral("VendorType"),
                    QVariantMap{{QStringLiteral("vendor"), device->vendorId()}}, 1, 1);
    TDUsage::logTag(
        QStringLiteral("DEVICE"), QStringLiteral("VendorProdcutType"),
        QVariantMap{{QStringLiteral("vendor"), device->vendorId()}, {QStringLiteral("prodcut"), device->productId()}},
        1, 1);

    showDeviceFigures(client);
    if (device->isOrvelloDevice())
        reloadBadge();

    view->setDrawEjectButton(true);
    view->show();
    // The order of show and layout matters: the layout asks whether the device view is hidden, and
    // if it ran first the table would keep the whole height and the two would overlap.
    m_baseView->resizeSubviewsWithOldSize(m_baseView->size());
    ZVLogger::information(QStringLiteral("sidebar loaded"));
}

// Fills in all figures, including the total sizes that updateDeviceInfo leaves alone. The client
// must have a device, which loadDevice has checked. The name comes from m_client, so that must
// already be set to the same phone.
void ZVMasterSidebarViewController::showDeviceFigures(ZVDeviceClient *client)
{
    const ZVGenericDevicePtr device = client->device();
    ZVLeftDeviceView *view = deviceView();
    view->setDeviceName(getDeviceName());
    view->setBatteryLevel(device->batteryPercentage());
    view->setTotalSpace(device->totalDiskSpace());
    view->setFreeSpace(device->freeDiskSpace());
    view->setSdcardTotalSpace(device->sdcardTotalDiskSpace());
    view->setSdcardFreeSpace(device->sdcardFreeDiskSpace());
    view->setHasSdCard(client->sdcardRootDir() != nullptr);
    view->update();
}

// Refreshes what changes while a phone is open: name, free space, battery and memory card. The
// info map serves only as text for the log and the tool tip; the figures are read from the
// client's device, which must therefore be up to date before the call.
void ZVMasterSidebarViewController::updateDeviceInfo(ZVDeviceClient *client, const QVariantMap &info)
{
    if (!m_baseView)
        return;
    const QString description = NSObjectDescription::description(QVariant(info));
    ZVLogger::debug(description);
    if (!client || !client->device())
        return;
    const ZVGenericDevicePtr device = client->device();
    ZVLeftDeviceView *view = deviceView();
    view->setDeviceName(getDeviceName());
    view->setFreeSpace(device->freeDiskSpace());
    view->setSdcardFreeSpace(device->sdcardFreeDiskSpace());
    view->setBatteryLevel(device->batteryPercentage());
    view->setHasSdCard(client->sdcardRootDir() != nullptr);
    view->setToolTip(description);
    view->update();
    // The phone reports a change: a storage that could not be read may be back.
    m_badges->deviceInfoChanged();
}

// Takes the phone out of the sidebar and goes back to "Connect Phone". It also works with no phone
// loaded, as each step tests for what it removes. The result is false in every case, so it says
// nothing about success.
bool ZVMasterSidebarViewController::ejectDevice(const ZVGenericDevicePtr &device)
{
    (void)device; // the sidebar works on its own client
    if (const Pointer group = entityForUrl(SidebarDevice))
        removeEntity(group);
    // Must happen before the selection at the end: the row selected there is a child of this group
    // and has no row while the group is hidden.
    if (const Pointer connect = entityForUrl(SidebarConnectPhone))
        connect->setHidden(false);
    reloadData();
    if (m_baseView) {
        deviceView()->hide();
        m_baseView->resizeSubviewsWithOldSize(m_baseView->size());
    }
    // The phone's group is gone by now, but rows that stay may still hold its client, as the
    // computer's photo row does after loadDevice.
    for (const Pointer &group : std::as_const(m_contents)) {
        group->setClient(nullptr);
        for (const Pointer &child : group->getChildren())
            child->setClient(nullptr);
    }
    m_phonePicture->forgetSearches();
    m_badges->forgetStorageFault();
    if (m_masterWindowController)
        m_masterWindowController->ejectAction(m_client);
    m_client = nullptr;
    // Posts the selection as well, so that observers leave the phone's page for the one that asks
    // to connect a phone.
    selectURLSendNotification(SidebarTandemo, true);
    return false;
}

void ZVMasterSidebarViewController::ejectNotificationReceived(QObject *sender)
{
    if (!m_baseView)
        return;
    // Accepts the request only from this sidebar's own device view. The null test comes first
    // because deviceView() can be null too, and two nulls would compare equal.
    if (!sender || sender != deviceView())
        return;
    TDUsage::logTag(QStringLiteral("DEVICE_EJECT"), QString(), QVariant(), 1, 1);
    // The phone is closed and leaves the sidebar at once, as when it is
    // unplugged: its rows and counts go, "Connect Phone" comes back and is
    // selected. A phone still plugged in then leaves no row behind that
    // opens onto nothing; plugging it in again shows it again.
    ejectDevice(m_client ? m_client->device() : ZVGenericDevicePtr());
}

// ---------------------------------------------------------------- phone pictures

void ZVMasterSidebarViewController::requestPhoneIcon()
{
    m_phonePicture->requestPhoneIcon();
}

void ZVMasterSidebarViewController::downloadPhoneIconWithImageURL(const QString &imageURL)
{
    m_phonePicture->downloadPhoneIconWithImageURL(imageURL);
}

QString ZVMasterSidebarViewController::iconDownloadUUID() const
{
    return m_phonePicture->iconDownloadUUID();
}

// ---------------------------------------------------------------- badges

QString ZVMasterSidebarViewController::savedInfoKey(const QString &key) const
{
    return m_badges->savedInfoKey(key);
}

// loadSidebarData already calls this during setUp, to show the photo count before the first
// recount. It treats a null string as nothing saved.
QString ZVMasterSidebarViewController::savedInfoForKey(const QString &key) const
{
    return m_badges->savedInfoForKey(key);
}

void ZVMasterSidebarViewController::saveInfoForKey(const QString &info, const QString &key)
{
    m_badges->saveInfoForKey(info, key);
}

// loadDevice calls this only for phones whose isOrvelloDevice is true, and only after the rows are
// in the tree and the figures are shown.
void ZVMasterSidebarViewController::reloadBadge()
{
    m_badges->reloadBadge();
}

// Starts the same recount that setUp and loadDevice ask of m_badges directly.
void ZVMasterSidebarViewController::recountLocalPhotos()
{
    m_badges->recountLocalPhotos();
}

void ZVMasterSidebarViewController::reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation,
                                                                                   bool useCache, bool reloadParent)
{
    (void)reloadParent;
    m_badges->reloadBadgeForUrl(url, animation, useCache);
}
