#!/usr/bin/env bash
# Runs a command as a desktop session with a screen reader's bus would: on a virtual display
# (Xvfb), in a D-Bus session of its own, with the AT-SPI registry running and Qt's bridge to it
# on. Everything it starts ends with it.
set -euo pipefail
if [ -z "${LOTES_ACCESSIBILITY_BUS:-}" ]; then
  export LOTES_ACCESSIBILITY_BUS=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
"$@"
