// paste_source KIND MB [SECONDS]: owns the clipboard with MB megabytes of
// text, one line without a space (KIND "line") or lines of 60 characters
// ("lines"), until another program takes the clipboard or SECONDS (300) have
// gone by. paste_source hold TEXT [SECONDS]: owns the clipboard with TEXT
// likewise. paste_source read: prints the clipboard's text.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: paste_source line|lines MB | hold TEXT | read\n");
        return 2;
    }
    QString text;
    if (std::strcmp(argv[1], "hold") == 0) {
        text = QString::fromUtf8(argv[2]);
    } else {
        const bool lines = std::strcmp(argv[1], "lines") == 0;
        const qsizetype n = qsizetype(std::atof(argv[2]) * 1000 * 1000);
        text.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            text.append(lines && i % 61 == 60 ? QChar(u'\n') : QChar(char16_t(u'a' + i % 26)));
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 300;
    QTimer::singleShot(std::max(1, seconds) * 1000, &app, &QCoreApplication::quit);
    std::printf("ready chars=%lld\n", static_cast<long long>(text.size()));
    std::fflush(stdout);
    return app.exec();
}
