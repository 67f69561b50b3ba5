#include "Views/ZVAfterMenus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ZVAfterMenus {

namespace {

// Lives on the open popup and asks again once it hides or goes: a closing
// submenu leaves its parent menu open, so the wait goes on until none is.
class PopupWatch : public QObject
{
public:
    PopupWatch(QWidget *popup, QObject *context, std::function<void()> action)
        : QObject(popup), m_context(context), m_action(std::move(action))
    {
        popup->installEventFilter(this);
    }
    ~PopupWatch() override { askAgain(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void askAgain()
    {
        if (!m_action || !m_context)
            return;
        // After the popup's own closing has settled (a menu closes its
        // parents right after its item is chosen).
        QTimer::singleShot(0, m_context.data(), [context = m_context, action = std::move(m_action)]() mutable {
            if (context)
                ZVAfterMenus::run(context.data(), std::move(action));
        });
    }

    QPointer<QObject> m_context;
    std::function<void()> m_action;
};

} // namespace

bool menuOpen()
{
    return QApplication::activePopupWidget() != nullptr;
}

void run(QObject *context, std::function<void()> action)
{
    if (!context || !action)
        return;
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup) {
        action();
        return;
    }
    new PopupWatch(popup, context, std::move(action));
}

} // namespace ZVAfterMenus
