// What the launcher and a note look like: the pixels the platform draws.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

QImage Shot(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// How many pixels of this colour lie in the rectangle; antialiased text and
// strokes come close to their colour without always reaching it.
int Count(const QImage& image, const QRect& area, QRgb colour, int tolerance = 0) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++n;
        }
    return n;
}
constexpr int kInk = 40;

class DrawingTest : public NoteTest {
protected:
    // A note in red on pale yellow.
    Form2& RedNote() {
        fake.colourAnswers.push_back(0x000000FF);
        Click(forms::native::NativeOf(Launcher().Picture2));
        return CreateNote();
    }

    const QRgb paleYellow = Rgb(255, 255, 192), red = Rgb(255, 0, 0), black = Rgb(0, 0, 0);
};

TEST_F(DrawingTest, NoteDrawsItsBorderItsColoursAndItsGlyphs) {
    Form2& note = RedNote();
    const QImage shot = Shot(forms::native::NativeOf(note));
    ASSERT_EQ(shot.size(), QSize(149, 135));

    // A one-pixel border drawn by the note itself, its back colour inside.
    for (QPoint corner : {QPoint(0, 0), QPoint(148, 0), QPoint(0, 134), QPoint(148, 134), QPoint(70, 0)})
        EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF, black & 0xFFFFFF) << corner.x() << "," << corner.y();
    EXPECT_EQ(shot.pixel(3, 3) & 0xFFFFFF, paleYellow & 0xFFFFFF);
    // The text box is filled with the back colour below its text.
    const QRect text = forms::native::NativeOf(note.Text1)->geometry();
    EXPECT_EQ(shot.pixel(text.left() + 4, text.bottom() - 4) & 0xFFFFFF, paleYellow & 0xFFFFFF);
    EXPECT_GT(Count(shot, text, red, kInk), 0) << "the text is drawn in the text colour";

    // Every title-strip glyph in the text colour on the note's own colour.
    for (int i = 0; i < 5; ++i) {
        const QRect box = forms::native::NativeOf(note.Label2[i])->geometry();
        EXPECT_GT(Count(shot, box, red, kInk), 0) << i;
        EXPECT_GT(Count(shot, box, paleYellow), 0) << i << ": a transparent label shows the note behind it";
    }

    // The grip in the shadow colour, never in the text colour.
    const QRect grip = forms::native::NativeOf(note.Label1)->geometry();
    const QRgb shadow = QApplication::palette().color(QPalette::Shadow).rgb();
    EXPECT_GT(Count(shot, grip, shadow), 0);
    EXPECT_EQ(Count(shot, grip, red, kInk), 0);
    EXPECT_GT(Count(shot, grip, paleYellow), 0);
}

TEST_F(DrawingTest, PressedGlyphIsDrawnHeavier) {
    Form2& note = RedNote();
    QWidget* button = forms::native::NativeOf(note.Label2[4]);
    const QRect box = button->geometry();
    const int released = Count(Shot(forms::native::NativeOf(note)), box, red, kInk);

    Press(button, Qt::LeftButton);
    const int pressed = Count(Shot(forms::native::NativeOf(note)), box, red, kInk);
    Release(button, Qt::LeftButton);
    EXPECT_GT(released, 0);
    EXPECT_GT(pressed, released);
}

TEST_F(DrawingTest, OpenPanelIsDrawnInTheNoteColours) {
    Form2& note = RedNote();
    PressButton(note, 4);
    const QImage shot = Shot(forms::native::NativeOf(note));
    const QRect panel = forms::native::NativeOf(note.Picture1)->geometry();

    // Its face in the back colour, not the window colours it was designed with.
    EXPECT_EQ(shot.pixel(panel.topLeft() + QPoint(137, 60)) & 0xFFFFFF, paleYellow & 0xFFFFFF);
    for (VisualControl* c : {static_cast<VisualControl*>(&note.Option1), static_cast<VisualControl*>(&note.Label3),
                             static_cast<VisualControl*>(&note.Text3)}) {
        const QRect r = forms::native::NativeOf(*c)->geometry().translated(panel.topLeft());
        EXPECT_GT(Count(shot, r, red, kInk), 0) << c->Name();
        EXPECT_GT(Count(shot, r, paleYellow), 0) << c->Name();
    }
    const QRgb window = QApplication::palette().color(QPalette::Base).rgb();
    if ((window & 0xFFFFFF) != (paleYellow & 0xFFFFFF)) {
        EXPECT_EQ(Count(shot, panel.adjusted(3, 3, -3, -3), window), 0) << "designed window colour still drawn";
    }
}

TEST_F(DrawingTest, LauncherIsLightBlueWithItsSwatches) {
    Form1& launcher = Launcher();
    fake.colourAnswers.push_back(0x000000FF);
    Click(forms::native::NativeOf(launcher.Picture2));
    const QImage shot = Shot(forms::native::NativeOf(launcher));
    const QRgb lightBlue = Rgb(119, 186, 240), navy = Rgb(0, 0, 128);

    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, lightBlue & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(forms::native::NativeOf(launcher.Picture1)->geometry().center()) & 0xFFFFFF,
              paleYellow & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(forms::native::NativeOf(launcher.Picture2)->geometry().center()) & 0xFFFFFF, red & 0xFFFFFF);
    for (VisualControl* label :
         {static_cast<VisualControl*>(&launcher.Label1), static_cast<VisualControl*>(&launcher.Label2)}) {
        const QRect r = forms::native::NativeOf(*label)->geometry();
        EXPECT_GT(Count(shot, r, navy, kInk), 0) << label->Name();
        EXPECT_GT(Count(shot, r, lightBlue), r.width() * r.height() / 2) << label->Name() << " is transparent";
    }
    // The check box on the form's colour, its caption in navy.
    const QRect box = forms::native::NativeOf(launcher.Check1)->geometry();
    EXPECT_GT(Count(shot, box, lightBlue), box.width() * box.height() / 2);
    EXPECT_GT(Count(shot, box, navy, kInk), 0);
    // The hidden opacity field is not drawn.
    EXPECT_EQ(Count(shot, forms::native::NativeOf(launcher.Text1)->geometry(), Rgb(255, 255, 255)), 0);
}

}  // namespace
