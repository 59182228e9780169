// The alerts' desktop side on the window runtime: tray icon 1 for the owner window, its balloons,
// the beep, and the owner's restore on a click (G_HighlightTraySlots, logs/rules/highlight_alerts.h).
// Where the desktop has no notification area (offscreen, Xvfb) no icon is added; balloons are
// still counted by the rules module and the beep still sounds. GUI thread only.
#pragma once

// Fills G_HighlightTraySlots.
void RegisterHighlightTray();
// A tray event of the runtime (Ui::TrayEventType): a left click or a balloon click restores and
// raises the owner window.
void HandleHighlightTrayEvent(int trayEventType);
