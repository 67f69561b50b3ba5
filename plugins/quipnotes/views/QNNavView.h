#pragma once
// The notes page's toolbar, which the host shows in its title bar: from left
// to right the search field over the left list, a one-point separator in line
// with the left list's edge, the sync button, the title of the shown list and,
// at the right edge, the show-finished and expand buttons. The bar decides
// nothing: clicks and every edit of the search text go to its delegate.
//
// The sync button spins from syncButtonStartAnimation() until a stop that
// comes at least 1.0 s after the last start (an earlier stop is tried again
// 1.0 s later), so a sync is always seen for one full turn; clicks on it do
// nothing meanwhile. Time is read through platform::Clock. Main thread.

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVTextField.h"
#include "views/QNSyncButton.h"

#include <QPointer>
#include <QWidget>

class QNNavView;

class QNNavViewDelegate
{
public:
    virtual ~QNNavViewDelegate() = default;
    virtual void navViewExpandButtonDidClick(QNNavView *navView) = 0;
    virtual void navViewShowFinishedButtonDidClick(QNNavView *navView) = 0;
    // Every change of the search text the user makes, as it happens.
    virtual void navViewSearchTextDidChange(QNNavView *navView, QLineEdit *searchField) = 0;
    virtual void navViewSyncButtonDidClick(QNNavView *navView) = 0;
};

class QNNavView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 MinimumSpinMSecs = 1000;

    explicit QNNavView(QWidget *parent = nullptr);

    QNNavViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QNNavViewDelegate *delegate) { m_delegate = delegate; }

    ZVSearchField *searchField() const { return m_searchField; }
    ZVTextField *titleField() const { return m_titleField; }
    QNSyncButton *syncButton() const { return m_syncButton; }
    ZVButton *expandButton() const { return m_expandButton; }
    ZVButton *showFinishedButton() const { return m_showFinishedButton; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // YES takes the sync button's own image away; NO puts the sync icon back.
    void configSyncButtonImageWithHidden(bool hidden);
    void syncButtonStartAnimation();
    void syncButtonStopAnimation();
    bool isSpinning() const { return m_spinning; }

    // The button and field actions (also what their clicks and edits run).
    Q_INVOKABLE void syncButtonAction(QObject *sender);
    Q_INVOKABLE void expandedButtonAction(QObject *sender);
    Q_INVOKABLE void showFinishedButtonAction(QObject *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void controlTextDidChange();
    void layoutSubviews();

    QNNavViewDelegate *m_delegate = nullptr;
    QPointer<ZVSearchField> m_searchField;
    QPointer<ZVTextField> m_titleField;
    QPointer<QNSyncButton> m_syncButton;
    QPointer<ZVButton> m_expandButton;
    QPointer<ZVButton> m_showFinishedButton;
    QString m_title;
    qint64 m_lastSpinStart = 0;
    bool m_spinning = false;
};
