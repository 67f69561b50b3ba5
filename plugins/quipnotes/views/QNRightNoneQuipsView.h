#pragma once
// The panel the note pane shows instead of its table when the shown list has
// no notes or a search finds none: a fixed 560 x 400 panel centred in the
// pane. For an empty list it draws the plug-in's large icon, a title and a
// subtitle, and in the All list a hint about cloud sync with a button that
// asks the host to open the cloud login; for an empty search one line.
//
// The note pane owns one panel and decides when it shows:
//   - updateForList(listId, empty) for a list (reads the account state from
//     the app-group settings and picks the texts), or
//   - updateForSearch(found) while the search field holds text,
// then places it with setFrame(frameInPane(paneSize)). The lower-level
// setters below are what those two call. The panel never takes the focus.
// Main thread.

#include "Views/Buttons/ZVButton.h"

#include <QPointer>
#include <QWidget>

class QNRightNoneQuipsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 560;
    static constexpr int PanelHeight = 400;
    static inline const QString ZVCloudJumpToLogin = QStringLiteral("ZVCloudJumpToLogin");

    explicit QNRightNoneQuipsView(QWidget *parent = nullptr);

    // The panel's frame in a pane of that size: centred, 560 x 400.
    static QRect frameInPane(const QSize &pane);
    // The title key of an empty list (1 all … 9 trash).
    static QString titleKeyForList(qint64 listIdentifier);

    // Shows the empty-list content for the list when empty is true (title,
    // the login and sync state of the app-group settings, the All list's
    // hint), else hides the panel.
    void updateForList(qint64 listIdentifier, bool empty);
    // Shows the empty-search line when nothing was found, else hides the panel.
    void updateForSearch(bool found);

    // hidden: the empty-list content off (and the panel hidden); title is
    // already localized; hasLogin / hasOpenSync: the account state;
    // isInAllQuips: the shown list is All.
    void setNoResultHiddenTitleHasLoginHasOpenSyncIsInAllQuips(bool hidden, const QString &title, bool hasLogin,
                                                               bool hasOpenSync, bool isInAllQuips);
    void setNoSearchResultHidden(bool hidden);

    bool noResultHidden() const { return m_noResultHidden; }
    bool noSearchResultHidden() const { return m_noSearchResultHidden; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    ZVButton *loginButton() const { return m_loginButton; }

    // Where the texts are drawn (panel coordinates), for the current content.
    QRect titleRect() const;
    QRect subtitleRect() const;
    QRectF searchTextRect() const;
    static QRect iconRect() { return QRect(232, 60, 96, 96); }

    // Posts "ZVCloudJumpToLogin": the host opens its cloud login page.
    Q_INVOKABLE void loginButtonAction(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QSize textSize(const QString &text, const QFont &font);

    QPointer<ZVButton> m_loginButton;
    bool m_noResultHidden = true;
    bool m_noSearchResultHidden = true;
    QString m_title;
    QString m_subtitle;
};
