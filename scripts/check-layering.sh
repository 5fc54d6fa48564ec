#!/bin/sh
# The layers include one way only: each folder may include its own headers and
# those of the layers below it, never one above. Prints every include that
# breaks this and fails; the Qt side of it is the build's own check
# (parts_compile_without_qt).
#   scripts/check-layering.sh [SOURCE_DIR]
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0

# forbid FOLDER PATTERN WHY: no file in FOLDER (not its subfolders) includes PATTERN.
forbid() {
    folder=$1 pattern=$2 why=$3
    found=$(find "$folder" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec \
        grep -Hn "^#include \"\($pattern\)" {} + 2>/dev/null)
    if [ -n "$found" ]; then
        printf '%s\n' "$found" | sed "s|\$|   ($why)|"
        status=1
    fi
}

parts='app/\|note/\|tray/\|winsvc/'
forbid platform/errors "platform/desktop\|platform/win32\|platform/forms\|$parts" "errors are the lowest layer"
forbid platform/desktop "platform/desktop/qt\|platform/desktop/fake\|platform/win32\|platform/forms\|$parts" "the seam's interface knows no implementation"
forbid platform/desktop/qt "platform/desktop/fake\|platform/win32\|platform/forms\|$parts" "the real desktop sits below the calls"
forbid platform/desktop/fake "platform/win32\|platform/forms\|$parts" "the fake desktop sits below the calls"
forbid platform/win32 "platform/forms\|platform/desktop/qt\|platform/desktop/fake\|$parts" "the calls sit below the toolkit, on the seam's interface"
forbid platform/forms "$parts" "the toolkit knows nothing of the program"
forbid platform/forms/native "$parts" "the toolkit knows nothing of the program"
for part in app note tray winsvc; do
    forbid "$part" "platform/desktop/qt\|platform/desktop/fake\|platform/forms/native" "the program reaches no Qt side"
done
forbid . "platform/desktop/qt\|platform/desktop/fake\|platform/forms/native" "main.cpp reaches no Qt side"
exit $status
