// paste_source KIND MB: owns the clipboard with MB megabytes of text, one line
// without a space (KIND "line") or lines of 60 characters ("lines"), until
// another program takes the clipboard or five minutes have gone by.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: paste_source line|lines MB\n");
        return 2;
    }
    const bool lines = std::strcmp(argv[1], "lines") == 0;
    const qsizetype n = qsizetype(std::atof(argv[2]) * 1000 * 1000);
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        text.append(lines && i % 61 == 60 ? QChar(u'\n') : QChar(char16_t(u'a' + i % 26)));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    std::printf("ready chars=%lld\n", static_cast<long long>(text.size()));
    std::fflush(stdout);
    return app.exec();
}
