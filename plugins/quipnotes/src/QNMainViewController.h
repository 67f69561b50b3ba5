#pragma once
// The notes page: the plug-in's principal page class. The host makes one and
// keeps it for the run; it owns the note-store client (`client()`, the only
// way to the note helper), the left list of lists and the note pane, and
// turns the client's view updates into calls on them.

#include "core/QNNoteStoreClient.h"
#include "core/QNNoteStoreViews.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QLabel;
class QWidget;
class QNRightView;

class QNMainViewController : public QObject, public TDMasterAppSidebarProtocol, private QNNoteStoreViews
{
    Q_OBJECT
public:
    // delegate: the host's main window controller (kept, never read).
    explicit QNMainViewController(QObject *delegate = nullptr);
    ~QNMainViewController() override;

    QWidget *view() override;
    QWidget *toolbarView() override;

    QNNoteStoreClient *client() const { return m_client.get(); }
    QNRightView *rightView() const;
    // The text of the navigation bar's search field: a search is active
    // while it is not empty.
    QString searchText() const;

private:
    void leftViewReloadWithModel(const QNCountModelPtr &counts) override;
    void rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                      qint64 leftItemIdentifier) override;
    void rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes,
                                                     const QString &text) override;
    void rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action) override;

    QPointer<QObject> m_delegate;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_countLabel;
    QPointer<QNRightView> m_rightView;
    QPointer<QWidget> m_toolbarView;
    std::unique_ptr<QNNoteStoreClient> m_client;
};
