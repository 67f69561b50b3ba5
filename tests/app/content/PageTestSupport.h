#pragma once
// What the page-base tests share besides the page doubles: a song model and
// a private database of applications that open files.

#include "app/support/PageDoubles.h"
#include "content/ZVViewModel.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QStringList>

namespace pagetest {

// A song of the music pages: the menu names it by its title.
class ZVAudioViewModel : public ZVViewModel
{
public:
    explicit ZVAudioViewModel(const QString &title) : m_title(title) {}
    QString title() const { return m_title; }
    QString menuItemName() const override { return m_title; }

private:
    QString m_title;
};

// A private application database for the test process: XDG_DATA_DIRS holds
// only the entries added here (and the system's MIME definitions),
// XDG_CONFIG_HOME the user's default choices.
class ApplicationDatabase
{
public:
    ApplicationDatabase()
    {
        QFile::link(QStringLiteral("/usr/share/mime"), m_data.filePath(QStringLiteral("mime")));
        m_environment.set("XDG_DATA_DIRS", m_data.path());
        m_environment.set("XDG_CONFIG_HOME", m_config.path());
        m_environment.set("XDG_CONFIG_DIRS", m_config.path());
    }
    // Adds an application entry and answers its path.
    QString add(const QString &name, const QByteArray &types, const QByteArray &exec = "true %f")
    {
        return m_data.writeFile(QStringLiteral("applications/%1.desktop").arg(name),
                                "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec +
                                    "\nMimeType=" + types + "\n");
    }
    void setDefault(const QByteArray &type, const QString &name)
    {
        m_config.writeFile(QStringLiteral("mimeapps.list"),
                           "[Default Applications]\n" + type + "=" + name.toUtf8() + ".desktop\n");
    }
    QString folder() const { return m_data.path(); }

private:
    testsupport::TempDir m_data;
    testsupport::TempDir m_config;
    testsupport::EnvironmentOverride m_environment;
};

} // namespace pagetest
