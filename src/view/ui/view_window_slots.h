// Points the view's window-runtime slots (view/wiring/view_slots.h: the editor canvas's size, the
// display scale, the main window's client size, mouse capture, the resize cursor, the double-click
// settings and whether the clipboard holds text) at the
// window runtime. Every answer leaves the GUI context alone while there is none (headless runs
// and the pre-window checks never create it): no canvas, scale 1.
#pragma once

void RegisterViewWindowSlots();
