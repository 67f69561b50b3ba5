#pragma once
// One node of the two-level sidebar tree: a group row (the Mac, connecting a
// phone, the open phone) or a page row below a group. The same node is the
// row's value everywhere: the sidebar's rows are drawn from it, the main
// window makes and caches the page named by vcClass under urlString, and the
// home pages turn a group's children into entrance tiles.
//
// A node holds data only: writers store the value and nothing else, so
// whoever changes a field reloads the rows it affects. Text, image and child
// list fields are read and written whole under a lock; the flags, progress and
// badge are atomic, since device callbacks set loading, progress and badge off
// the main thread while the sidebar reads them. The child list itself is not
// guarded: only the sidebar changes it, on the main thread.
//
// Nodes are shared (std::shared_ptr): the sidebar owns its top-level nodes, a
// group owns its children, and a child does not point back to its group. The
// device client is held weakly; it empties when the phone is closed.

#include "zorviacore/ZVDeviceClient.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <memory>

class ZVMasterSidebarViewModel
{
public:
    using Pointer = std::shared_ptr<ZVMasterSidebarViewModel>;

    // Keys of the construction dictionary; any other key is ignored.
    static inline const QString NodeTitleKey = QStringLiteral("nodeTitle");
    static inline const QString NodeIconKey = QStringLiteral("nodeIcon");
    static inline const QString NodeIconLargeKey = QStringLiteral("nodeIconLarge");
    static inline const QString UrlStringKey = QStringLiteral("urlString");
    static inline const QString VcClassKey = QStringLiteral("vcClass");
    static inline const QString ExpandedKey = QStringLiteral("expanded");
    static inline const QString SelectedKey = QStringLiteral("selected");
    static inline const QString HiddenKey = QStringLiteral("hidden");
    static inline const QString LoadingKey = QStringLiteral("loading");
    static inline const QString BadgeKey = QStringLiteral("badge");

    // Title "", no icons, URL or page class, every flag off, progress 0,
    // badge -1 (no count), no children.
    ZVMasterSidebarViewModel();
    // The defaults, then each recognised key of the dictionary. Texts and
    // images are taken as they are; flags take the value's truth and the badge
    // its whole number, read as numbers or as leading text ("YES", "12 items").
    // A value that gives no text, image, truth or number is left out with one
    // warning in the log, and the other keys are still read.
    explicit ZVMasterSidebarViewModel(const QVariantMap &dictionary);
    ZVMasterSidebarViewModel(const ZVMasterSidebarViewModel &) = delete;
    ZVMasterSidebarViewModel &operator=(const ZVMasterSidebarViewModel &) = delete;

    static Pointer modelWithDictionary(const QVariantMap &dictionary);

    QString nodeTitle() const;
    void setNodeTitle(const QString &title);
    QImage nodeIcon() const;
    void setNodeIcon(const QImage &icon);
    QImage nodeIconLarge() const;
    void setNodeIconLarge(const QImage &icon);
    // The row's identity: selection, the page cache and saved counts use it.
    QString urlString() const;
    void setUrlString(const QString &url);
    // Class name of the page shown for the row; a row without one cannot be selected.
    QString vcClass() const;
    void setVcClass(const QString &className);

    bool expanded() const { return m_expanded.load(); }
    void setExpanded(bool v) { m_expanded.store(v); }
    bool selected() const { return m_selected.load(); }
    void setSelected(bool v) { m_selected.store(v); }
    bool hidden() const { return m_hidden.load(); }
    void setHidden(bool v) { m_hidden.store(v); }
    bool loading() const { return m_loading.load(); }
    void setLoading(bool v) { m_loading.store(v); }
    // Between 0 and 1; negative for a spinner without a known end.
    double progress() const { return m_progress.load(); }
    void setProgress(double v) { m_progress.store(v); }
    bool isChild() const { return m_isChild.load(); }
    void setIsChild(bool v) { m_isChild.store(v); }
    // Any negative value means "no count".
    qint64 badge() const { return m_badge.load(); }
    void setBadge(qint64 v) { m_badge.store(v); }

    ZVDeviceClient *client() const;
    void setClient(ZVDeviceClient *client);

    // The list itself, in display order; the sidebar edits it in place.
    QList<Pointer> &getChildren() { return m_children; }
    const QList<Pointer> &getChildren() const { return m_children; }
    void setChildren(const QList<Pointer> &children);
    // Marks the child as a child row and appends it (twice if added twice).
    void addChild(const Pointer &child);

private:
    void readDictionary(const QVariantMap &dictionary);

    mutable QMutex m_mutex; // guards the texts, images and client
    QString m_nodeTitle{QLatin1String("")};
    QImage m_nodeIcon;
    QImage m_nodeIconLarge;
    QString m_urlString;
    QString m_vcClass;
    QPointer<ZVDeviceClient> m_client;

    std::atomic<bool> m_expanded{false};
    std::atomic<bool> m_selected{false};
    std::atomic<bool> m_hidden{false};
    std::atomic<bool> m_loading{false};
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_isChild{false};
    std::atomic<qint64> m_badge{-1};

    QList<Pointer> m_children;
};

Q_DECLARE_METATYPE(ZVMasterSidebarViewModel::Pointer)
