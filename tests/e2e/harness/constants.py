"""The figures the end-to-end tests share: the test desk's screen and
background, the program's designed sizes and colours, the opacity its notes
are drawn at, and the time a program is given to end."""

SCREEN = (1024, 768)  # every X11 desk's screen
BACKGROUND = (0x80, 0x80, 0x80)  # the root, #808080, where the desk paints it

TWIPS = 15  # twips per pixel on the test desktop (96 dpi)
LAUNCHER_SIZE = (257, 110)  # 3855 x 1650 twips
NOTE_SIZE = (149, 135)  # 2235 x 2025 twips outer
ROLLED_HEIGHT = 24  # 360 twips

LAUNCHER_BLUE = (0x77, 0xBA, 0xF0)  # the launcher's back colour; the colour window's BLUE
BLUE = "#77BAF0"
BACK_COLOUR = (0xFF, 0xFF, 0xC0)  # a new note's colour: 0x00C0FFFF

ALPHA = 150  # a note's opacity, of 255
OPACITY_150 = ALPHA * 0x01010101  # _NET_WM_WINDOW_OPACITY for 150/255
BLUE_AT_150 = (123, 162, 194)  # BLUE at 150/255 over BACKGROUND, as the compositor mixes it

# Longer than Qt's double-click interval (400 ms): two clicks stay apart.
DOUBLE_CLICK_GAP = 0.6
END_TIMEOUT = 10  # seconds a program asked to end is given to end


def blend(colour, alpha=ALPHA, under=BACKGROUND):
    """A colour drawn at alpha/255 over another, as the compositor mixes them."""
    return tuple(round(c * alpha / 255 + u * (255 - alpha) / 255) for c, u in zip(colour, under))
