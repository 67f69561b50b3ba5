#pragma once
// The input bar's record button: a full-image button that also knows whether
// it shows a recording under way. With press-to-speak on, a press starts a
// recording (the action is sent at once) and the release of that press sends
// the action again to stop it; a press on a disabled or recording button
// does nothing then. With it off (the input bar's choice) it is an ordinary
// button whose click sends the action.

#include "Views/Buttons/ZVButton.h"

class QNRecordButton : public ZVButton
{
    Q_OBJECT
public:
    explicit QNRecordButton(QWidget *parent = nullptr);

    bool recording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }
    bool usePressSpeakFeature() const { return m_usePressSpeakFeature; }
    void setUsePressSpeakFeature(bool on) { m_usePressSpeakFeature = on; }

    // The images that show a recording under way, in the language given
    // ("en", "zh" …): "Quipnote_语音完成Button_<language>_normal" and
    // "…_pressed", or the Chinese ones when the bundle has none for it.
    static QImage recordingImage(const QString &language, bool pressed);
    // The language code of the application's language ("zh_CN" → "zh").
    static QString currentLanguageCode();
    // Shows the recording state: recording on, the recording images of the
    // current language, no disabled image.
    void showRecordingImages();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_recording = false;
    bool m_usePressSpeakFeature = false;
    // A press-to-speak press sent its start; its release sends the stop.
    bool m_pressSpeaking = false;
};
