// Gadgets by number: the controls inside a window's client area or inside a container gadget.
//
// Gadget numbers are program-wide (control 17 is the editor canvas whatever window holds it) or
// chosen by the runtime with Ui::Any. Every creator answers the gadget's number, or -1 when it
// could not be made (its window or parent does not exist, the number is taken). A call with a
// number that is not a live gadget does nothing and answers 0 ("" for texts).
//
// Events: gadgets feed Ev_Gadget events (ui_events.h). A gadget event filter (SetGadgetEvent-
// Filter) sees each event of its gadget first and answers true for what it handled; a new filter
// receives the previous one so it can pass on what it does not handle.
//
// Canvases are backed by an image: drawing (ui_drawing.h) happens outside paint events, whenever
// the program likes, and a paint only shows the image. A canvas keeps its image size equal to its
// own size; resizing keeps the top-left content.
//
// Everything here needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/input/ui_events.h"

namespace Ui {

enum GadgetKind : int {
  Gadget_None = 0, Gadget_Canvas, Gadget_Container, Gadget_String, Gadget_Button, Gadget_CheckBox,
  Gadget_ComboBox, Gadget_Spin, Gadget_ListView, Gadget_VirtualList, Gadget_Text, Gadget_RichText,
  Gadget_Splitter, Gadget_Panel, Gadget_ProgressBar, Gadget_WebView, Gadget_Editor, Gadget_Option, Gadget_Date,
  Gadget_Tree,
  Gadget_Frame,
  Gadget_TrackBar,
};

// Where a gadget goes: the window, and optionally a container gadget (a container, a panel tab)
// of that window; position and size in the parent's pixels.
struct Place {
  int window = 0;
  int parent = -1;   // container gadget, -1 = the window's client area
  int x = 0, y = 0, width = 0, height = 0;
};

enum CanvasFlags : int {
  Canvas_Keyboard = 1,   // takes the keyboard focus and reports keys and characters
  Canvas_ClaimTab = 2,   // Tab and Shift+Tab are key events of the canvas, not focus moves
  Canvas_Border = 4,
  // Accepts dropped local files: Ev_WindowDrop with the canvas as gadget and the paths in files.
  Canvas_AcceptDrop = 8,
};
// noFrame: a borderless field (laid over other content); numeric: digits only; joinPastedLines: every paste (keys, context menu, middle button) drops the
// CR and LF characters of the pasted text, as one undoable edit.
enum StringFlags : int { String_Password = 1, String_ReadOnly = 2, String_Numeric = 4, String_JoinPastedLines = 8,
                   String_NoFrame = 16 };
enum ButtonFlags : int { Button_Toggle = 1, Button_Default = 2 };
enum ComboFlags : int { Combo_Editable = 1 };
// wrap: the text breaks into lines at spaces and starts at the top.
enum TextFlags : int { Text_Right = 1, Text_Center = 2, Text_Border = 4, Text_Wrap = 8 };
enum SplitterFlags : int { Splitter_Vertical = 1 };   // vertical: the two sides are left and right

int CanvasGadget(int gadget, const Place& at, int flags = 0);
int ContainerGadget(int gadget, const Place& at, int flags = 0);
int StringGadget(int gadget, const Place& at, const std::u16string& text, int flags = 0);
int ButtonGadget(int gadget, const Place& at, const std::u16string& text, int flags = 0);
int CheckBoxGadget(int gadget, const Place& at, const std::u16string& text);
int ComboBoxGadget(int gadget, const Place& at, int flags = 0);
// A number field with a range; GetGadgetState/SetGadgetState read and set the number.
int SpinGadget(int gadget, const Place& at, int minimum, int maximum);
// A list of texts, one column; state = selected row (-1 none).
int ListViewGadget(int gadget, const Place& at);
// A multi-column list whose texts are asked for when a row is shown (SetVirtualListProvider);
// it holds no texts itself, so it scales to millions of rows. state = selected row (-1 none).
int VirtualListGadget(int gadget, const Place& at, const std::vector<std::u16string>& columnTitles,
                      const std::vector<int>& columnWidths);
int TextGadget(int gadget, const Place& at, const std::u16string& text, int flags = 0);
// True when a text gadget shows the whole of its text in its box (wrapped where it wraps).
bool GadgetTextFits(int gadget);
// Read-only, word-wrapped rich text: SetGadgetText shows plain text, SetRichText simple HTML.
int RichTextGadget(int gadget, const Place& at);
// Two gadgets of the same parent side by side (Splitter_Vertical) or one above the other; state
// = the first side's extent in pixels.
int SplitterGadget(int gadget, const Place& at, int first, int second, int flags = 0);
// Tabs with one container each: AddPanelTab makes the tab's container gadget (its number or
// Any); state = the shown tab.
int PanelGadget(int gadget, const Place& at);
int AddPanelTab(int panel, int containerGadget, const std::u16string& title);
int ProgressBarGadget(int gadget, const Place& at, int minimum, int maximum);
// A horizontal slider over a range; state = its value; a new value sends TypeChange.
int TrackBarGadget(int gadget, const Place& at, int minimum, int maximum);
// A radio button; the options of one parent form a group (choosing one clears the others).
int OptionGadget(int gadget, const Place& at, const std::u16string& text);
// A titled frame around a group of controls: the caption is its text. The controls are gadgets of
// the same parent made after it (they lie above it).
int FrameGadget(int gadget, const Place& at, const std::u16string& caption);
// A date (and time) field. state = seconds since 1970-01-01 00:00 of the shown date and time,
// taken as written (no time zone); state 0 is no date: the field shows empty (its text is "")
// until a date is chosen, and Delete empties it. The mask uses %yyyy %mm %dd %hh %ii %ss
// ("%yyyy-%mm-%dd").
int DateGadget(int gadget, const Place& at, const std::u16string& mask);

void FreeGadget(int gadget);
bool IsGadget(int gadget);
// The live gadgets of a window (containers' children included), in ascending number: the order
// Ui::Any made them. Tests and self-checks find a dialog's controls by kind and text this way.
std::vector<int> WindowGadgets(int window);
int GadgetKindOf(int gadget);
int GadgetWindow(int gadget);
// The container gadget a gadget sits in; -1 for the window's client area and for a dead gadget.
int GadgetParent(int gadget);

// The standard edit requests of text fields, on string, editor and rich-text gadgets (rich text
// is read-only: only Copy and Select All act there). False for any other gadget.
enum EditRequest : int {
  EditRequest_Undo = 1, EditRequest_Redo, EditRequest_Cut, EditRequest_Copy, EditRequest_Paste, EditRequest_SelectAll,
};
bool GadgetEditRequest(int gadget, int request);

// Geometry in the parent's pixels; -1 keeps a value.
void ResizeGadget(int gadget, int x, int y, int width, int height);
int GadgetX(int gadget);
int GadgetY(int gadget);
int GadgetWidth(int gadget);
int GadgetHeight(int gadget);
void HideGadget(int gadget, bool hide);
// Paints the gadget on the screen now instead of at the next pass of the event loop (a canvas
// shows its image as it stands).
void RepaintGadgetNow(int gadget);
bool IsGadgetVisible(int gadget);
void DisableGadget(int gadget, bool disable);
bool IsGadgetEnabled(int gadget);
void SetGadgetToolTip(int gadget, const std::u16string& text);
std::u16string GetGadgetToolTip(int gadget);
// Keyboard focus.
void SetActiveGadget(int gadget);
int GetActiveGadget();   // -1 when no gadget of ours has the focus

// Texts and states. Text: field text, button/label caption, combo's edit text, list's selected
// row text. State: check box / toggle (0, 1), combo / list / virtual list selection (-1 none),
// spin value, panel tab, splitter position, progress value.
void SetGadgetText(int gadget, const std::u16string& text);
// A string gadget's placeholder: grey italic text shown only while the field is empty; it is not
// the field's text. "" removes it.
void SetGadgetPlaceholder(int gadget, const std::u16string& text);
std::u16string GetGadgetPlaceholder(int gadget);
// The 0-based index of the character of a left-aligned text gadget's text under x (gadget
// pixels), measured with its font; -1 left of the text, past its end, or for other gadgets.
int GadgetTextIndexAt(int gadget, int x);
std::u16string GetGadgetText(int gadget);
void SetGadgetState(int gadget, int64_t state);
int64_t GetGadgetState(int gadget);
void SetRichText(int gadget, const std::u16string& html);

// Items of combo boxes, lists and panels. position -1 appends.
void AddGadgetItem(int gadget, int position, const std::u16string& text);
void RemoveGadgetItem(int gadget, int position);
void ClearGadgetItems(int gadget);
int CountGadgetItems(int gadget);
std::u16string GetGadgetItemText(int gadget, int position);
void SetGadgetItemText(int gadget, int position, const std::u16string& text);
// A drop-down's list: the widest item text in the control's font (0 for none), the least width
// its list opens with (never narrower than the control), opening it, and its width while it is
// open (0 when closed).
int ComboItemsTextWidth(int gadget);
// The width the control needs to show `text` whole (frame and arrow included); 0 for no control.
int ComboWidthForText(int gadget, const std::u16string& text);
void SetComboListMinimumWidth(int gadget, int width);
void OpenComboList(int gadget);
int OpenComboListWidth(int gadget);

// Colours (red + 256 * green + 65536 * blue; -1 = default).
enum ColorKind : int { Color_Front = 1, Color_Back = 2 };
void SetGadgetColor(int gadget, int kind, int color);
int GetGadgetColor(int gadget, int kind);
// A font loaded with LoadFont (ui_drawing.h); -1 = the default font.
void SetGadgetFont(int gadget, int font);

// Per-gadget properties: small values a module keeps on a gadget (the number of the window a
// canvas posts to, a saved filter, ...). 0 when absent.
void SetGadgetProperty(int gadget, const std::string& name, intptr_t value);
intptr_t GetGadgetProperty(int gadget, const std::string& name);
bool HasGadgetProperty(int gadget, const std::string& name);
void RemoveGadgetProperty(int gadget, const std::string& name);

// The event filter of a gadget; answers the filter it replaces (empty when none).
using GadgetEventFilter = std::function<bool(const UiEvent& event)>;
GadgetEventFilter SetGadgetEventFilter(int gadget, GadgetEventFilter filter);

// Virtual list: row count, and the text of one cell asked when the row is shown.
using VirtualListProvider = std::function<std::u16string(int64_t row, int column)>;
void SetVirtualListProvider(int gadget, VirtualListProvider provider);
void SetVirtualListRowCount(int gadget, int64_t rows);
int64_t VirtualListRowCount(int gadget);
// The text the list shows in a cell (its provider's), "" outside the rows.
std::u16string VirtualListCellText(int gadget, int64_t row, int column);
// Rows the list shows now (first and count); the provider is asked only for these.
int64_t VirtualListTopRow(int gadget);
int VirtualListVisibleRows(int gadget);
void EnsureVirtualListRowVisible(int gadget, int64_t row);

// Tab capture on a canvas: Tab and Shift+Tab key presses become posted events (tabEvent or
// shiftTabEvent, window, object = the canvas, type = TypeKeyDown) instead of focus moves, and
// no tab character reaches the canvas. Installing again replaces the values.
void SetCanvasTabCapture(int canvas, int window, int tabEvent, int shiftTabEvent);
bool HasCanvasTabCapture(int canvas);

// Mouse capture: while on, every mouse event goes to this gadget.
void CaptureGadgetMouse(int gadget);
void ReleaseGadgetMouse();

}  // namespace Ui
