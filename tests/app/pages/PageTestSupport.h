#pragma once
// A content page for the page-base tests: its selection, folder and answers
// are set by the test, and it records the menu actions it receives.

#include "content/ZVRightViewController.h"
#include "shell/ZVActionPanel.h"

#include <QAction>
#include <QPointer>
#include <QStringList>

namespace pagetest {

class TestPage : public ZVRightViewController
{
    Q_OBJECT
public:
    ZVViewModelList selection;
    ZVViewModelPtr folder;
    bool showInfoItem = false;
    bool offersNewFolder = false;
    QPointer<ZVActionPanel> panel;
    QStringList received;

    ZVViewModelList selectedViewModelItems() const override { return selection; }
    ZVViewModelPtr currentDirectory() const override { return folder; }
    bool shouldShowInfoMenuItem() const override { return showInfoItem; }
    bool implementsNewfolderMenuAction() const override { return offersNewFolder; }
    ZVActionPanel *questionPanelOnShow() const override { return panel; }

    void openMenuAction(QObject *) override { received.append(QStringLiteral("open")); }
    void exportMenuAction(QObject *) override { received.append(QStringLiteral("export")); }
    void deleteMenuAction(QObject *) override { received.append(QStringLiteral("deleteMenu")); }
    void deleteAction(QObject *) override { received.append(QStringLiteral("delete")); }
    void openwithMenuAction(QObject *sender) override
    {
        auto *item = qobject_cast<QAction *>(sender);
        received.append(QStringLiteral("openwith ") + (item ? item->data().toString() : QString()));
    }
};

// A song of the music pages: the menu names it by its title.
class ZVAudioViewModel : public ZVViewModel
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit ZVAudioViewModel(const QString &title) : m_title(title) {}
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace pagetest
