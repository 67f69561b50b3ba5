// The classes the plug-in offers its host, listed by the one exported entry
// point the host calls after reading Info.json and loading the library. The
// pages here are the plug-in's bare frames; its note views fill them.
#include "core/QNNoteStoreClient.h"
#include "pluginapi/TDMasterAppPreferenceProtocol.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "pluginapi/TDPluginClass.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString PluginTitle = QStringLiteral("Quipnotes");

// The page keeps the note-store client for its run; until the note views
// come, the frame shows the number of notes the helper reports.
class QNMainViewController : public TDMasterAppSidebarProtocol, private QNNoteStoreViews
{
public:
    explicit QNMainViewController(QObject *delegate)
        : m_delegate(delegate), m_client(std::make_unique<QNNoteStoreClient>(static_cast<QNNoteStoreViews *>(this)))
    {
        m_client->lazyInitXPCConnection();
    }
    ~QNMainViewController() override
    {
        m_client.reset();
        delete m_view;
        delete m_toolbarView;
    }

    QWidget *view() override
    {
        if (!m_view) {
            m_view = new QWidget();
            auto *layout = new QVBoxLayout(m_view);
            layout->addWidget(new QLabel(PluginTitle, m_view));
            m_countLabel = new QLabel(m_view);
            m_countLabel->setObjectName(QStringLiteral("QuipnotesCountLabel"));
            layout->addWidget(m_countLabel);
        }
        return m_view;
    }

    QWidget *toolbarView() override
    {
        if (!m_toolbarView)
            m_toolbarView = new QLabel(PluginTitle);
        return m_toolbarView;
    }

private:
    void leftViewReloadWithModel(const QNCountModelPtr &counts) override
    {
        if (m_countLabel)
            m_countLabel->setText(QString::number(counts->count));
    }

    QPointer<QObject> m_delegate;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_countLabel;
    QPointer<QWidget> m_toolbarView;
    std::unique_ptr<QNNoteStoreClient> m_client;
};

class QNPreferenceViewController : public TDMasterAppPreferenceProtocol
{
public:
    ~QNPreferenceViewController() override { delete m_view; }

    QWidget *view() override
    {
        if (!m_view)
            m_view = new QLabel(PluginTitle);
        return m_view;
    }

private:
    QPointer<QWidget> m_view;
};

QPixmap pluginIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(QColor(0xf5, 0xa6, 0x23));
    return pixmap;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char *tandemoPluginName()
{
    return "Quipnotes";
}

extern "C" __attribute__((visibility("default"))) void tandemoPluginClasses(QList<TDPluginClass> *classes)
{
    TDPluginClass principal;
    principal.name = QStringLiteral("QNPluginPrincipal");
    principal.superclassName = QStringLiteral("NSObject");

    TDPluginClass main;
    main.name = QStringLiteral("QNMainViewController");
    main.superclassName = QStringLiteral("NSViewController");
    main.adoptsSidebarProtocol = true;
    main.sidebarURL = [] { return QStringLiteral("SidebarQuipnotes"); };
    main.sidebarTitle = [] { return PluginTitle; };
    main.sidebarIcon = [] { return pluginIcon(20); };
    main.homeLargeIcon = [] { return pluginIcon(128); };
    main.initWithDelegate = [](QObject *delegate) -> TDMasterAppSidebarProtocol * {
        return new QNMainViewController(delegate);
    };

    TDPluginClass preference;
    preference.name = QStringLiteral("QNPreferenceViewController");
    preference.superclassName = QStringLiteral("NSViewController");
    preference.adoptsPreferenceProtocol = true;
    preference.preferenceTitle = [] { return PluginTitle; };
    preference.preferenceIcon = [] { return pluginIcon(32); };
    preference.create = []() -> TDMasterAppPreferenceProtocol * { return new QNPreferenceViewController(); };

    *classes << principal << main << preference;
}
