#pragma once
// Helpers for the control tests: a usage sink that records what the controls
// count, a paint counter, rendering a widget to an image and reading its
// pixels in bottom-left coordinates, and readable geometry in failures.

#include "UsageStatistics/ZVUsageEventSink.h"
#include "component/Categories/QtPrinters.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <cmath>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPointF &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSizeF &s, std::ostream *os)
{
    *os << s.width() << " x " << s.height();
}
QT_END_NAMESPACE

namespace controlstest {

struct UsageEntry
{
    QString tag, subTag, action;
    QVariant data, number;
    int type = 0;
};

// Installed for its lifetime.
class RecordingUsageSink : public ZVUsageEventSink
{
public:
    RecordingUsageSink() { ZVUsageEventSink::setCurrent(this); }
    ~RecordingUsageSink() override { ZVUsageEventSink::setCurrent(nullptr); }
    void logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag, const QVariant &data,
                                          const QString &action, const QVariant &number, int type) override
    {
        entries.append({tag, subTag, action, data, number, type});
    }
    QList<UsageEntry> entries;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }
    // Lets pending repaints happen, then answers how many paints arrived since the last call.
    int settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const int seen = m_count - m_reported;
        m_reported = m_count;
        return seen;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget *m_widget;
    int m_count = 0;
    int m_reported = 0;
};

// The widget rendered at scale 1 onto a transparent image.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A pixel addressed with the origin at the bottom left.
inline QColor pixelBL(const QImage &image, int x, int y)
{
    return image.pixelColor(x, image.height() - 1 - y);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The end points of a path's elements in order (curve control points left out).
inline QList<QPointF> pathPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToDataElement) {
            // The third data element of a curve is its end point.
            if (i + 1 < path.elementCount() && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement)
                continue;
        } else if (e.type == QPainterPath::CurveToElement) {
            continue;
        }
        points.append(QPointF(e.x, e.y));
    }
    return points;
}

inline bool containsRun(const QList<QPointF> &points, const QList<QPointF> &run)
{
    auto same = [](const QPointF &a, const QPointF &b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
    };
    for (qsizetype i = 0; i + run.size() <= points.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < run.size() && all; ++j)
            all = same(points[i + j], run[j]);
        if (all)
            return true;
    }
    return false;
}

inline int curveCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            ++count;
    return count;
}

// Where the galleries write their pictures: $TANDEMO_GALLERY_DIR, or
// build/gallery beside the test programs. Made when missing.
inline QString galleryDir()
{
    const QString fromEnvironment = qEnvironmentVariable("TANDEMO_GALLERY_DIR");
    const QString dir = fromEnvironment.isEmpty()
                            ? QDir(testsupport::binaryDir()).absoluteFilePath(QStringLiteral("../gallery"))
                            : fromEnvironment;
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The widget on a light page with a margin of 10, so transparent controls show.
inline QImage onPage(QWidget &widget, const QColor &page = QColor(0xf0, 0xf0, 0xf0))
{
    QImage image(widget.size() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(page);
    widget.render(&image, QPoint(10, 10), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QImage solidImage(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace controlstest
