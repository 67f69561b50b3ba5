#pragma once
// The content of the enable-auto-sync prompt: a picture, the title "%@ has
// been connected with Tandemo", an explanation of what automatic sync does,
// and the buttons "Later" (button 1) and "Enable auto sync" (button 2), each
// running its block. The phone is named between typographic quotes, or as
// the localized "Phone" when it has no name. The texts wrap within 536
// points; getFitHeight() is the height the content needs at the fixed width
// of 616 points, so the window grows with a long name.
//
// Main thread only.

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVMultiplineTextField.h"

#include <QPointer>
#include <QSize>
#include <functional>

class ZVPhotoSyncConfigView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    static QSize defaultSize() { return {616, 390}; }
    // The labels wrap at the default width less 80 points.
    static constexpr int LabelMaximumWidth = 536;

    explicit ZVPhotoSyncConfigView(QWidget *parent = nullptr);
    ~ZVPhotoSyncConfigView() override;

    std::function<void()> clickButton1Block() const { return m_clickButton1Block; }
    void setClickButton1Block(std::function<void()> block) { m_clickButton1Block = std::move(block); }
    std::function<void()> clickButton2Block() const { return m_clickButton2Block; }
    void setClickButton2Block(std::function<void()> block) { m_clickButton2Block = std::move(block); }

    QString phoneName() const { return m_phoneName; }
    // Stores the name and rebuilds the texts.
    void setPhoneName(const QString &name);
    void updateTitle();

    ZVCustomDrawBGView *container() const { return m_container; }
    ZVMultiplineTextField *label1() const { return m_label1; }
    ZVMultiplineTextField *label2() const { return m_label2; }
    ZVButton *button1() const { return m_button1; }
    ZVButton *button2() const { return m_button2; }

    // The size of each label once it has sized itself to its text.
    QSizeF label1Size() const;
    QSizeF label2Size() const;
    // The layout's fixed heights: picture, spaces and the buttons' row.
    double fixedHeight() const;
    double getFitHeight() const;

    Q_INVOKABLE void clickButton1();
    Q_INVOKABLE void clickButton2();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    std::function<void()> m_clickButton1Block;
    std::function<void()> m_clickButton2Block;
    QString m_phoneName;
    QPointer<ZVCustomDrawBGView> m_container;
    QPointer<ZVCustomDrawBGView> m_imageView;
    QPointer<ZVMultiplineTextField> m_label1;
    QPointer<ZVMultiplineTextField> m_label2;
    QPointer<QWidget> m_buttonsContainer;
    QPointer<ZVButton> m_button1;
    QPointer<ZVButton> m_button2;
    // The layout's constants (the picture above the title, the spaces and
    // the buttons' row); the label heights follow the texts.
    int m_imageViewTop = 36;
    int m_imageViewHeight = 64;
    int m_label1Top = 24;
    int m_label1Height = 0;
    int m_label2Top = 14;
    int m_label2Height = 0;
    int m_buttonsContainerTop = 30;
    int m_buttonsContainerHeight = 32;
};
