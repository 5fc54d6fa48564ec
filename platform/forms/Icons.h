#pragma once
// The program's own pictures, drawn here: the launcher's window icon, the tray
// control's built-in face and the notification-area icon. The motif is a pale
// yellow note with a blue title strip, a few lines of text and a folded corner.
#include <QIcon>
#include <QImage>

#include <vector>

namespace forms {

// The launcher's 16 x 16 window icon in its two depths, in this order: reduced
// to at most 256 colours (Format_Indexed8, one-bit transparency) and 32-bit ARGB.
std::vector<QImage> LauncherIconImages();

// The launcher's window icon. A QIcon keeps one picture per size, so it holds
// the 32-bit 16 x 16 image, the better of the two, and the program's icon drawn
// from its SVG at the larger sizes (22 to 256) for docks, switchers and panels.
QIcon LauncherIcon();
// Its drawn 16 x 16 picture alone, which costs next to nothing to make: the
// window's icon until the window is first drawn.
QIcon LauncherSmallIcon();

// The tray icon control's built-in picture: 32 x 32 in 16 colours
// (Format_Indexed8 with a colour table of at most 16 entries), showing a panel,
// its notification area and an icon's tooltip.
QImage ShellIconPicture32();

// The launcher's notification-area icon, the note motif in 16 colours
// (Format_Indexed8, at most 16 table entries). Stored at 32 and 16 pixels; other
// sizes from 1 to 256 are drawn from the nearer design; any other size gives a
// null image.
QImage TrayIconPicture(int size);

}  // namespace forms
