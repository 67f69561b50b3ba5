// tandemo-audio-player --socket PATH: the audio-player service of Tandemo
// (see ZVAudioPlayerService). Prints "ready" on its standard output once it
// listens, so the application knows when to connect.

#include "ZVAudioPlayerService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Where to listen."),
                                    QStringLiteral("path"));
    parser.addOption(socket);
    parser.process(app);
    ZVAudioPlayerService service;
    if (!service.listen(parser.value(socket))) {
        std::fprintf(stderr, "tandemo-audio-player: cannot listen at the given socket\n");
        return 1;
    }
    QObject::connect(&service, &ZVAudioPlayerService::finished, &app, &QCoreApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
