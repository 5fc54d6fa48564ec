"""Programs run over the real desks rather than as one ctest each: the
desktop matrix (docs/desktops.md), the README's screenshots and the
sanitizer build's leak check."""
