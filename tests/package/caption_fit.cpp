// Whether each caption of the launcher and of a note is drawn whole in its
// box, with whatever fonts fontconfig offers this process (the test sets
// FONTCONFIG_FILE).
//
//   caption_fit [DIR]
//
// Prints one line per caption: form, control, "fits" or "cut", the family the
// font resolved to, the box and the extent of the ink in pixels. A one-line
// caption is drawn again in a box three times as wide, a wrapped one in a box
// three times as tall: it fits when that drawing has no ink outside the
// designed box and is the same as the designed one inside it. With DIR, both
// drawings of each caption are saved there as PNG files.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Form1.h"
#include "note/Form2.h"
#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Runtime.h"
#include "platform/forms/native/NativeAccess.h"

namespace {

enum class Lines { One, Wrapped };

QImage Draw(QWidget* w, QSize size) {
    w->resize(size);
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString g_saveTo;

bool Report(const char* form, const char* name, const forms::VisualControl& control, Lines lines) {
    QWidget* w = forms::native::NativeOf(control);
    const QSize box = w->size();
    const QImage designed = Draw(w, box);
    const QSize larger = lines == Lines::One ? QSize(box.width() * 3, box.height())
                                             : QSize(box.width(), box.height() * 3);
    const QImage drawn = Draw(w, larger);
    w->resize(box);
    if (!g_saveTo.isEmpty()) {
        designed.save(QStringLiteral("%1/%2-designed.png").arg(g_saveTo, QLatin1String(name)));
        drawn.save(QStringLiteral("%1/%2-larger.png").arg(g_saveTo, QLatin1String(name)));
    }

    // The far corner of the larger drawing is background, whatever the control.
    const QRgb background = drawn.pixel(drawn.width() - 1, drawn.height() - 1);
    int inkRight = 0, inkBottom = 0;
    bool same = true;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            const bool inside = x < box.width() && y < box.height();
            if (inside && p != designed.pixel(x, y)) same = false;
            if (p != background) {
                inkRight = std::max(inkRight, x + 1);
                inkBottom = std::max(inkBottom, y + 1);
            }
        }
    const bool fits = same && inkRight <= box.width() && inkBottom <= box.height();
    std::printf("%s %s %s \"%s\" box %dx%d ink %dx%d\n", form, name, fits ? "fits" : "cut",
                QFontInfo(w->font()).family().toUtf8().constData(), box.width(), box.height(), inkRight, inkBottom);
    return fits;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) g_saveTo = QString::fromLocal8Bit(argv[1]);
    desktop::fake::FakeDesktop fake;
    forms::Runtime runtime(fake);

    Form1& launcher = forms::New<Form1>();
    forms::Load(launcher);
    launcher.setVisible(forms::True);
    Form2& note = forms::New<Form2>();
    forms::Load(note);
    note.setVisible(forms::True);
    note.Picture1.setVisible(forms::True);
    // Laid out as on the screen: some controls take their final size once their form is drawn.
    QElapsedTimer waited;
    waited.start();
    while (!(launcher.Exposed() && note.Exposed()) && waited.elapsed() < 10000) QApplication::processEvents();
    if (!(launcher.Exposed() && note.Exposed())) {
        std::fprintf(stderr, "caption_fit: the forms were never drawn\n");
        return 2;
    }

    bool all = true;
    all &= Report("Form1", "Label1", launcher.Label1, Lines::One);
    all &= Report("Form1", "Check1", launcher.Check1, Lines::One);
    all &= Report("Form1", "Label2", launcher.Label2, Lines::Wrapped);
    all &= Report("Form2", "Option1", note.Option1, Lines::One);
    all &= Report("Form2", "Option2", note.Option2, Lines::One);
    all &= Report("Form2", "Option3", note.Option3, Lines::One);
    return all ? 0 : 1;
}
