"""What the end-to-end tests stand on: a private real desktop (desk), the
input and the X11 reads a person's tools give (desk_input, xwire), and the
program's windows, notes, tray and screens as the tests drive them. Imported
with tests/e2e on PYTHONPATH, as ctest and the scripts run every file."""
