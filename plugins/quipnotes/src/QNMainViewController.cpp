#include "QNMainViewController.h"

#include "QNBundle.h"
#include "views/QNRightView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

QNMainViewController::QNMainViewController(QObject *delegate)
    : m_delegate(delegate), m_client(std::make_unique<QNNoteStoreClient>(static_cast<QNNoteStoreViews *>(this)))
{
    view();
    m_client->lazyInitXPCConnection();
}

QNMainViewController::~QNMainViewController()
{
    if (m_rightView)
        m_rightView->endEditingAndLoads();
    // The client calls back into this page until it is gone.
    m_client.reset();
    delete m_view;
    delete m_toolbarView;
}

QWidget *QNMainViewController::view()
{
    if (!m_view) {
        m_view = new QWidget();
        auto *layout = new QHBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_countLabel = new QLabel(m_view);
        m_countLabel->setObjectName(QStringLiteral("QuipnotesCountLabel"));
        m_countLabel->setFixedWidth(208);
        layout->addWidget(m_countLabel);
        m_rightView = new QNRightView(m_view);
        m_rightView->setMainController(this);
        layout->addWidget(m_rightView, 1);
    }
    return m_view;
}

QWidget *QNMainViewController::toolbarView()
{
    if (!m_toolbarView)
        m_toolbarView = new QLabel(QStringLiteral("Quipnotes"));
    return m_toolbarView;
}

QNRightView *QNMainViewController::rightView() const
{
    return m_rightView;
}

QString QNMainViewController::searchText() const
{
    return {};
}

void QNMainViewController::leftViewReloadWithModel(const QNCountModelPtr &counts)
{
    if (m_countLabel && counts)
        m_countLabel->setText(QString::number(counts->count));
}

void QNMainViewController::rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                                        qint64 leftItemIdentifier)
{
    if (m_rightView)
        m_rightView->reloadWithModelsAndLeftSelectedItem(
            notes, QNLeftOutlineViewCellItem::itemWithIdentifier(leftItemIdentifier));
}

void QNMainViewController::rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes,
                                                                       const QString &text)
{
    if (m_rightView)
        m_rightView->reloadWithModelsAndGlobalSearchStr(notes, text);
}

void QNMainViewController::rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action)
{
    if (m_rightView)
        m_rightView->updateModelFromCloudActionType(record, action);
}
