#pragma once
// One shown entry of the phone's clipboard history: the record it came from,
// the text shown (at most MaxShownLength UTF-16 units of it), its date group,
// and the bubble values the list layout measures. The page makes new entries
// on every reload, so an entry's expanded state lasts until then. Entries are
// read and written on the main thread; the record is shared and never
// changed through an entry.

#include "Views/IBCollectionView/IBSectionListViewLayoutManager.h"
#include "zorviacore/ZVClipboard.h"

#include <QString>
#include <QStringList>
#include <memory>

class ZVClipboardViewModel : public IBSectionListViewLayoutItem
{
public:
    // Longer texts are cut to this many characters for showing and measuring;
    // the record keeps the whole text for Copy.
    static constexpr qsizetype MaxShownLength = 1000;

    ZVClipboardViewModel() = default;
    // The entry of a record: its text cut to MaxShownLength, its length and time.
    explicit ZVClipboardViewModel(const ZVClipboardPtr &record);

    bool expanded() const { return m_expanded; }
    // Marks the entry for measuring only when the value changes.
    void setExpanded(bool expanded);
    bool hasMoreText() const { return m_hasMoreText; }
    void setHasMoreText(bool value) { m_hasMoreText = value; }
    bool bNeedRefresh() const { return m_bNeedRefresh; }
    void setBNeedRefresh(bool value) { m_bNeedRefresh = value; }
    // Lines found by the last measurement; 5 stands for "more than 4" on a collapsed entry.
    qint32 lineCount() const { return m_lineCount; }
    void setLineCount(qint32 count) { m_lineCount = count; }
    ZVClipboardPtr zvclipboard() const { return m_zvclipboard; }
    void setZvclipboard(const ZVClipboardPtr &record) { m_zvclipboard = record; }
    QString content() const { return m_content; }
    // Marks the entry for measuring only when the text changes.
    void setContent(const QString &content);
    quint64 createMSTimestamp() const { return m_createMSTimestamp; }
    void setCreateMSTimestamp(quint64 value) { m_createMSTimestamp = value; }
    quint64 textLength() const { return m_textLength; }
    void setTextLength(quint64 value) { m_textLength = value; }
    double maxTextHeight() const { return m_maxTextHeight; }
    void setMaxTextHeight(double value) { m_maxTextHeight = value; }

    QString description() const;

    // What the list layout reads and writes.
    QString listLayoutText() const override { return m_content; }
    bool listLayoutExpanded() const override { return m_expanded; }
    bool listLayoutHasMoreText() const override { return m_hasMoreText; }
    bool listLayoutNeedsRefresh() const override { return m_bNeedRefresh; }
    void setListLayoutMeasurement(qint32 lineCount, double maxTextHeight) override;

    // The entry's date group, in the user's calendar and time zone at the
    // injectable clock's "now": "Today", "Yesterday", "Last7Days" (after the
    // start of the day seven days back, and any future date), "PastMonth"
    // (the current calendar month), else "Earlier".
    QString groupKey() const;
    static QString groupKeyForTimestamp(qint64 msecsSinceEpoch);
    // The five keys, oldest group first; the page shows them from the end.
    static QStringList groupKeys();

private:
    bool m_expanded = false;
    bool m_hasMoreText = false;
    bool m_bNeedRefresh = true;
    qint32 m_lineCount = 0;
    ZVClipboardPtr m_zvclipboard;
    QString m_content;
    quint64 m_createMSTimestamp = 0;
    quint64 m_textLength = 0;
    double m_maxTextHeight = 0;
};
using ZVClipboardViewModelPtr = std::shared_ptr<ZVClipboardViewModel>;
