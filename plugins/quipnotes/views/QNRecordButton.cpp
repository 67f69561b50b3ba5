/*
 * Sends the button's action twice in press-to-speak mode, on press and on release, and picks the
 * images that show a recording in the current language.
 */
#include "views/QNRecordButton.h"

#include "QNBundle.h"
#include "platform/Localization.h"

#include <QMouseEvent>

QNRecordButton::QNRecordButton(QWidget *parent) : ZVButton(parent) {}

QString QNRecordButton::currentLanguageCode()
{
    const QString language = platform::Localization::language();
    // Cuts at the first underscore, then at the first hyphen: "zh-Hans_CN" gives "zh-Hans", then
    // "zh"; "en" stays whole.
    return language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
}

QImage QNRecordButton::recordingImage(const QString &language, bool pressed)
{
    const QString state = pressed ? QStringLiteral("pressed") : QStringLiteral("normal");
    const QString format = QStringLiteral("Quipnote_语音完成Button_%1_") + state;
    // Buttons draw their images at the images' own size: one pixel a point.
    QPixmap image = QNBundle::image(format.arg(language), 1.0);
    if (image.isNull())
        image = QNBundle::image(format.arg(QStringLiteral("zh")), 1.0);
    return image.toImage();
}

void QNRecordButton::showRecordingImages()
{
    const QString language = currentLanguageCode();
    setRecording(true);
    setImage(recordingImage(language, false));
    setAlternateImage(recordingImage(language, true));
    setDisableImage(QImage());
    update();
}

void QNRecordButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_usePressSpeakFeature) {
        ZVButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled() || m_recording)
        return;
    // Set before the action runs, so that the matching release is known even if the action changes
    // m_recording.
    m_pressSpeaking = true;
    targetAction().sendFrom(this);
}

void QNRecordButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_usePressSpeakFeature) {
        ZVButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Tests m_pressSpeaking, not m_recording, so a release whose press was refused sends nothing.
    if (event->button() != Qt::LeftButton || !m_pressSpeaking)
        return;
    m_pressSpeaking = false;
    targetAction().sendFrom(this);
}
