#pragma once
// The content of the photo-sync preferences page, in one of two states set
// by setCurrentConnectDevice(): connected (the phone's name, the check box
// "Make the %@ automatic complete synchronization with Tandemo" with a help
// button, and the last sync time) or lost (an explanation and "Connect
// Phone"). Apart from that it has a syncing style, in which the last-sync
// line reads "Keep in sync with the photos in Tandemo..." and the check box
// is disabled; the last-sync text fetched meanwhile waits and shows when the
// style ends.
//
// The view only shows: the check box's clicks go to updateCheckBoxStateBlock
// and "Connect Phone" to clickConnectPhoneBtnBlock; its owner decides. The
// last sync time is the start time of the item's newest stored sync record.
//
// Main thread only.

#include "Views/ZVCustomDrawBGView.h"
#include "sync/ZVSyncItem.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QCheckBox>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>

class ZVPreferencePhotoConfigView : public QWidget
{
    Q_OBJECT
public:
    // The lost state's label wraps within this width.
    static constexpr int LostLabelWidth = 414;
    static constexpr int LostWidth = 450;

    // A text with how it is drawn: with the last-sync attributes, or plain.
    struct LastSyncText
    {
        QString text;
        bool styled = true;
    };

    ZVPreferencePhotoConfigView(const ZVGenericDevicePtr &device, const ZVSyncItemPtr &syncItem,
                                QWidget *parent = nullptr);
    ~ZVPreferencePhotoConfigView() override;

    ZVGenericDevicePtr device() const { return m_device; }
    ZVSyncItemPtr syncItem() const { return m_syncItem; }
    bool usingSyncIngStyle() const { return m_usingSyncIngStyle; }
    bool checkBoxSelected() const { return m_checkBoxSelected; }
    // Whether the lost container (no phone) is the one shown.
    bool isLostState() const;

    std::function<void()> clickConnectPhoneBtnBlock() const { return m_clickConnectPhoneBtnBlock; }
    void setClickConnectPhoneBtnBlock(std::function<void()> block) { m_clickConnectPhoneBtnBlock = std::move(block); }
    using CheckBoxStateBlock = std::function<void(bool selected, ZVPreferencePhotoConfigView *view)>;
    CheckBoxStateBlock updateCheckBoxStateBlock() const { return m_updateCheckBoxStateBlock; }
    void setUpdateCheckBoxStateBlock(CheckBoxStateBlock block) { m_updateCheckBoxStateBlock = std::move(block); }

    ZVCustomDrawBGView *connectDeviceContainer() const { return m_connectDeviceContainer; }
    ZVCustomDrawBGView *lostDeviceContainer() const { return m_lostDeviceContainer; }
    QLabel *preCurrentConnectDeviceLabel() const { return m_preCurrentConnectDeviceLabel; }
    QLabel *currentConnectDeviceLabel() const { return m_currentConnectDeviceLabel; }
    QLabel *lastSyncTimeLabel() const { return m_lastSyncTimeLabel; }
    QCheckBox *syncStartTypeCheckBox() const { return m_syncStartTypeCheckBox; }
    QPushButton *helpButton() const { return m_helpButton; }
    QLabel *lostDeviceLabel() const { return m_lostDeviceLabel; }
    QPushButton *tryConnectButton() const { return m_tryConnectButton; }
    LastSyncText label3OrigText() const { return m_label3OrigText; }
    // The help popover of the last click, while it is open.
    QWidget *helpPopover() const { return m_helpPopover; }

    void setCurrentConnectDevice(const ZVGenericDevicePtr &device);
    void setLastSyncTimeWithSyncItem(const ZVSyncItemPtr &item);
    void updateLastSyncTime();
    // "Last sync time" directly followed by the time as "yyyy.MM.dd HH:mm".
    static QString getLastSyncTimeAttsWithTime(const QDateTime &time);
    void setSyncModeWithSyncItem(const ZVSyncItemPtr &item);
    void setCheckBoxSelected(bool selected);
    void setUsingSyncIngStyle(bool syncing);
    // Sizes the view for its state: the connected state by its texts, the
    // lost state 450 points wide around the wrapped explanation.
    void sizeToFit();

    // Actions.
    void switchSyncStartType(QObject *sender);
    void helpAction(QObject *sender = nullptr);
    void tryConnectAction();

    static QFont deviceNameFont();
    static QColor deviceNameColor();
    static QFont lastSyncTimeFont();
    static QColor lastSyncTimeColor();

private:
    void buildContainers();
    void showLastSyncText(const LastSyncText &text);
    void layoutConnected();

    ZVGenericDevicePtr m_device;
    ZVSyncItemPtr m_syncItem;
    bool m_usingSyncIngStyle = false;
    bool m_checkBoxSelected = false;
    std::function<void()> m_clickConnectPhoneBtnBlock;
    CheckBoxStateBlock m_updateCheckBoxStateBlock;
    QPointer<ZVCustomDrawBGView> m_connectDeviceContainer;
    QPointer<ZVCustomDrawBGView> m_lostDeviceContainer;
    QPointer<QLabel> m_preCurrentConnectDeviceLabel;
    QPointer<QLabel> m_currentConnectDeviceLabel;
    QPointer<QLabel> m_lastSyncTimeLabel;
    QPointer<QCheckBox> m_syncStartTypeCheckBox;
    QPointer<QPushButton> m_helpButton;
    QPointer<QLabel> m_lostDeviceLabel;
    QPointer<QPushButton> m_tryConnectButton;
    QPointer<QWidget> m_helpPopover;
    LastSyncText m_label3OrigText;
    // Which fetch of the last sync time is the newest; older answers are
    // dropped.
    int m_lastSyncFetch = 0;
};
