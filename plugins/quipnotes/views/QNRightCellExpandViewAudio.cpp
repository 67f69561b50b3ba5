// The voice player of an expanded note, filled from its row model.

#include "views/QNRightCellExpandView.h"

#include "voice/QNAudioPlayView.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>

void QNRightCellExpandView::reloadAudioView()
{
    const auto voice = m_item ? m_item->voiceModel() : nullptr;
    m_audioView->setEnable(true);
    m_audioView->setHidden(!voice);
    if (!voice)
        return;
    const QString path = voice->local_path();
    const QUrl url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    // A path whose file is gone is as good as none: the recording shows as
    // not downloaded, and a click fetches it again.
    const quint64 state = !path.isEmpty() && QFileInfo(path).isFile() ? QNAudioPlayView::DownloadStateOnDisk
                                                                      : QNAudioPlayView::DownloadStateNotDownloaded;
    // The waveform takes the control's height.
    m_audioView->resize(m_audioView->width(), QNAudioPlayView::ControlHeight);
    m_audioView->refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
        url, m_item->isAudioViewExpanded(), m_item->playProgress(), m_item->audioImageItem(), state);
    m_audioView->resize(int(std::lround(m_audioView->viewWidth())), QNAudioPlayView::ControlHeight);
    m_audioView->setGeometry(audioViewRect());
}
