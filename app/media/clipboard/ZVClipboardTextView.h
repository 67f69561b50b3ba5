#pragma once
// The clipboard page's input: a plain-text editor whose Return key sends.
// Return alone posts "ZVSendClipboardText" with the editor as object and
// types nothing; Return with Shift, Option, Command or Control, and any key
// combination the editor has no binding for, type a plain newline ("\n",
// never the line-separator character Qt's editors put in for Shift-Return),
// so the text sent is the text the user sees.

#include <QPlainTextEdit>

inline const QString ZVSendClipboardText = QStringLiteral("ZVSendClipboardText");

class ZVClipboardTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ZVClipboardTextView(QWidget *parent = nullptr);

    // The height the text's lines take, clamped to [MinTextHeight, MaxTextHeight].
    double textMaxHeight() const;
    // The height of the text's lines, unclamped.
    double linesHeight() const;
    static constexpr double MinTextHeight = 21;
    static constexpr double MaxTextHeight = 118;
    // Space between the box's edge and the text.
    static constexpr int HorizontalInset = 10;
    static constexpr int VerticalInset = 12;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
