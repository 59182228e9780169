// The script debugger window; see script_debugger_window.h.
#include "dbbuilder/reports/ui/debugger/script_debugger_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/script_storage.h"
#include "dbbuilder/reports/scripts/script_text.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/host/js_host.h"

namespace Dbb {

namespace {

constexpr int kMinWidth = 620, kMinHeight = 400;
constexpr int kNoCommand = 99;

int G(int64_t gadget) { return int(gadget); }

bool Exists(int64_t gadget) { return gadget >= 0 && Ui::IsGadget(G(gadget)); }

Ui::Place At(int x, int y, int w, int h, int64_t parent = -1) {
  Ui::Place place;
  place.window = int(G_ScriptDebugger().window);
  place.parent = int(parent);
  place.x = x;
  place.y = y;
  place.width = w;
  place.height = h;
  return place;
}

std::u16string Decimal(int64_t value) { return Utf8ToUtf16(std::to_string(value)); }

void SetText(int64_t gadget, const std::u16string& text) {
  if (Exists(gadget)) Ui::SetGadgetText(G(gadget), text);
}

struct Geometry {
  int W, H, LW, RW, LH, listW, listH;
};

Geometry CurrentGeometry() {
  const int window = int(G_ScriptDebugger().window);
  Geometry g{};
  g.W = std::max(Ui::WindowWidth(window), kMinWidth);
  g.H = std::max(Ui::WindowHeight(window), kMinHeight);
  g.LW = (g.W - 40) * 52 / 100;
  g.RW = g.W - 40 - g.LW;
  g.LH = std::max(g.H - 125, 150);
  g.listW = std::max(g.RW - 20, 100);
  g.listH = std::max(g.LH - 45, 80);
  return g;
}

template <size_t N>
int64_t RowList(int64_t parent, const Geometry& g, int x, int y, int w, int h, std::vector<std::u16string> titles,
                std::vector<int> widths, std::vector<std::array<std::u16string, N>>* rows) {
  (void)g;
  const int list = Ui::VirtualListGadget(Ui::Any, At(x, y, w, h, parent), titles, widths);
  if (list >= 0)
    Ui::SetVirtualListProvider(list, [rows](int64_t row, int column) {
      if (row < 0 || size_t(row) >= rows->size() || column < 0 || size_t(column) >= N) return std::u16string();
      return (*rows)[size_t(row)][size_t(column)];
    });
  return list;
}

void CreateGadgets() {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  const Geometry g = CurrentGeometry();
  d.stepInto = Ui::ButtonGadget(Ui::Any, At(15, 10, 100, 28), u"Step Into (F8)");
  d.stepOver = Ui::ButtonGadget(Ui::Any, At(120, 10, 110, 28), u"Step Over (S-F8)");
  d.continueButton = Ui::ButtonGadget(Ui::Any, At(235, 10, 100, 28), u"Continue (F5)");
  d.abort = Ui::ButtonGadget(Ui::Any, At(340, 10, 100, 28), u"Abort (S-F5)");
  d.watchdogPanel = Ui::ContainerGadget(Ui::Any, At(15, 45, g.W - 30, 32), 1);
  d.modeLabel = Ui::TextGadget(Ui::Any, At(10, 6, 320, 20, d.watchdogPanel), u"Autocommit Mode (No write lock held)");
  d.countdownLabel = Ui::TextGadget(Ui::Any, At(335, 6, 310, 20, d.watchdogPanel), u"");
  d.extend = Ui::ButtonGadget(Ui::Any, At(g.W - 145, 3, 105, 26, d.watchdogPanel), u"Extend (+60s)");
  d.stepList = RowList(-1, g, 15, 82, g.LW, g.LH, {u"BP", u"#", u"State", u"Script Step / Action"},
                       {35, 30, 45, std::max(g.LW - 135, 80)}, &d.stepRows);
  d.variablesPanel = Ui::PanelGadget(Ui::Any, At(g.LW + 25, 82, g.RW, g.LH));
  const int localsTab = Ui::AddPanelTab(G(d.variablesPanel), Ui::Any, u"Locals ($)");
  d.localsList = RowList(localsTab, g, 5, 5, g.listW, g.listH, {u"Variable", u"Value"},
                         {110, std::max(g.listW - 125, 50)}, &d.localRows);
  const int globalsTab = Ui::AddPanelTab(G(d.variablesPanel), Ui::Any, u"Globals ($$)");
  d.globalsList = RowList(globalsTab, g, 5, 5, g.listW, g.listH, {u"Global", u"Type", u"Value"},
                          {110, 60, std::max(g.listW - 185, 50)}, &d.globalRows);
  Ui::SetGadgetState(G(d.variablesPanel), 0);
  d.statusLine = Ui::TextGadget(Ui::Any, At(15, g.H - 28, g.W - 30, 20), u"Debugger Ready");
}

void SetRowCount(int64_t list, size_t rows) {
  if (Exists(list)) Ui::SetVirtualListRowCount(G(list), int64_t(rows));
}

// Ends the wait of a pause with a command, or kNoCommand for an event that chooses none.
int HandlePauseEvent(DBB_DebugRun* run, const Ui::UiEvent& e) {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (e.window != d.window) return kNoCommand;  // other windows' events are taken, not handled
  switch (e.kind) {
    case Ui::Ev_CloseWindow: return kDebugAbort;
    case Ui::Ev_SizeWindow: ScriptDebugger_Layout(); return kNoCommand;
    case Ui::Ev_Menu:
      switch (e.menu) {
        case kDebuggerCommandStepInto: return kDebugStepInto;
        case kDebuggerCommandStepOver: return kDebugStepOver;
        case kDebuggerCommandContinue: return kDebugContinue;
        case kDebuggerCommandAbort: return kDebugAbort;
        default: return kNoCommand;
      }
    case Ui::Ev_Gadget: break;
    default: return kNoCommand;
  }
  if (e.type == Ui::TypeLeftDoubleClick && e.gadget == d.stepList) {
    ScriptDebugger_ToggleBreakpoint(run);
    return kNoCommand;
  }
  if (e.type != Ui::TypeLeftClick) return kNoCommand;
  if (e.gadget == d.stepInto) return kDebugStepInto;
  if (e.gadget == d.stepOver) return kDebugStepOver;
  if (e.gadget == d.continueButton) return kDebugContinue;
  if (e.gadget == d.abort) return kDebugAbort;
  if (e.gadget == d.extend) {
    DBB_Debug_ExtendLock(run);
    ScriptDebugger_RefreshWatchdog(run);
  }
  return kNoCommand;
}

std::u16string NumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return Utf8ToUtf16(text);
}

std::u16string ValueText(const nlohmann::json& value) {
  if (value.is_string()) return u"\"" + Utf8ToUtf16(value.get<std::string>()) + u"\"";
  if (value.is_boolean()) return value.get<bool>() ? u"1" : u"0";
  if (value.is_null()) return u"null";
  if (value.is_number()) return NumberText(value.get<double>());
  return Utf8ToUtf16(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::u16string GlobalValueText(const GlobalVar& v) {
  if (v.isNull) return u"<NULL>";
  return v.textValue;
}

}  // namespace

ScriptDebuggerUI& G_ScriptDebugger() {
  static ScriptDebuggerUI record;
  return record;
}

bool ScriptDebuggerIsOpen() {
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  return d.open && d.window >= 0 && Ui::IsWindow(int(d.window));
}

void ResetScriptDebugger() {
  if (ScriptDebuggerIsOpen()) Ui::CloseWindow(int(G_ScriptDebugger().window));
  G_ScriptDebugger() = ScriptDebuggerUI{};
}

void ScriptDebuggerWindowSize(int workWidth, int workHeight, int* width, int* height) {
  const int maxWidth = std::max(workWidth - 20, 640);
  const int maxHeight = std::max(workHeight - 40, 420);
  *width = std::min(780, maxWidth);
  *height = std::min(520, maxHeight);
}

int64_t OpenScriptDebugger(int64_t parentWindow, const std::u16string& scriptName) {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (ScriptDebuggerIsOpen()) {
    Ui::ShowWindow(int(d.window));
    Ui::ActivateWindow(int(d.window));
    return d.window;
  }
  // A window closed outside a pause is built again from an empty set of gadgets.
  const std::u16string remembered = d.scriptName;
  d = ScriptDebuggerUI{};
  d.scriptName = scriptName.empty() ? remembered : scriptName;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  Ui::DesktopWorkArea(&ax, &ay, &aw, &ah);
  if (aw <= 0 || ah <= 0) aw = 1920, ah = 1080;
  int W = 0, H = 0;
  ScriptDebuggerWindowSize(aw, ah, &W, &H);
  const bool owned = parentWindow > 0 && Ui::IsWindow(int(parentWindow));
  const std::u16string title =
      d.scriptName.empty() ? std::u16string(u"Script Debugger") : u"Script Debugger - " + d.scriptName;
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, W, H, title,
                                    Ui::Window_SizeGadget | Ui::Window_MaximizeGadget | Ui::Window_MinimizeGadget |
                                        Ui::Window_ScreenCentered,
                                    owned ? int(parentWindow) : -1);
  if (window < 0) return 0;
  d.window = window;
  d.parent = owned ? parentWindow : 0;
  d.open = 1;
  Ui::SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  Ui::AddKeyboardShortcut(window, Ui::VK_F1 + 7, kDebuggerCommandStepInto);
  Ui::AddKeyboardShortcut(window, Ui::KeyShift | (Ui::VK_F1 + 7), kDebuggerCommandStepOver);
  Ui::AddKeyboardShortcut(window, Ui::VK_F1 + 4, kDebuggerCommandContinue);
  Ui::AddKeyboardShortcut(window, Ui::KeyShift | (Ui::VK_F1 + 4), kDebuggerCommandAbort);
  CreateGadgets();
  ScriptDebugger_Layout();
  ScriptDebugger_UpdateButtons(nullptr);
  return window;
}

void RunScriptDebuggerFromMenu(int64_t parentWindow, const std::u16string& scriptName) {
  if (ScriptDebuggerIsOpen()) {
    OpenScriptDebugger(parentWindow, scriptName);
    return;
  }
  if (OpenScriptDebugger(parentWindow, scriptName)) ScriptDebuggerIdleLoop();
}

void ScriptDebuggerIdleLoop() {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  // The program's modal loop: events other windows must not lose (a shutdown signal) are kept
  // and posted again once the window closed.
  Ui::ModalDialog dialog;
  dialog.window = int(d.window);
  dialog.owner = int(d.parent);
  dialog.onIdle = [] { return ScriptDebuggerIsOpen(); };
  dialog.onEvent = [&d](const Ui::UiEvent& e) {
    if (e.kind == Ui::Ev_CloseWindow) {
      Ui::CloseWindow(int(d.window));
      d.open = 0;
      return int(Ui::Modal_End);
    }
    if (e.kind == Ui::Ev_SizeWindow) {
      ScriptDebugger_Layout();
    } else if (e.kind == Ui::Ev_Gadget && e.type == Ui::TypeLeftDoubleClick && e.gadget == d.stepList) {
      ScriptDebugger_ToggleBreakpoint(d.currentRun);
    }
    return int(Ui::Modal_Continue);
  };
  dialog.pollMs = 100;
  Ui::RunModalDialog(dialog);
}

int ScriptDebuggerPause(DBB_DebugRun* run) {
  if (!run) return kDebugContinue;
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen() && !OpenScriptDebugger(0, run->scriptName)) return kDebugContinue;
  run->window = d.window;
  d.currentRun = run;
  if (!run->scriptName.empty()) Ui::SetWindowTitle(int(d.window), u"Script Debugger - " + run->scriptName);
  run->state = kDebugStatePaused;
  ScriptDebugger_RefreshSteps(run);
  ScriptDebugger_RefreshVariables(run);
  ScriptDebugger_RefreshWatchdog(run);
  ScriptDebugger_UpdateButtons(run);
  SetText(d.statusLine, DBB_DebugStateStatus(*run));
  int command = kNoCommand;
  // Other windows' custom events (a shutdown signal, a worker's result) wait for the pause's end.
  std::vector<Ui::UiEvent> kept;
  while (command == kNoCommand) {
    int kind = Ui::WaitWindowEvent(100);
    if (kind >= Ui::Ev_FirstCustom && Ui::CurrentEvent().window != d.window) {
      kept.push_back(Ui::CurrentEvent());
      kind = Ui::Ev_None;
    }
    if (run->transactionActive) {
      const int64_t now = int64_t(JsHostTickNow());
      if (run->lockDeadline <= now) {
        run->watchdogExpired = 1;
        command = kDebugAbort;
        break;
      }
      if (run->lockDeadline - now <= kDebugLockWarningMs) run->lockWarning = 1;
      ScriptDebugger_RefreshWatchdog(run);
    }
    if (kind != Ui::Ev_None) command = HandlePauseEvent(run, Ui::CurrentEvent());
    if (!ScriptDebuggerIsOpen() && command == kNoCommand) command = kDebugAbort;  // the window went away
  }
  for (const Ui::UiEvent& e : kept) Ui::PostEvent(e.kind, e.window, e.gadget, e.data, e.type);
  run->state = DBB_DebugStateAfterCommand(command);
  SetText(d.statusLine, DBB_DebugStateStatus(*run));
  ScriptDebugger_UpdateButtons(run);
  return command;
}

void ScriptDebugger_Layout() {
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  const Geometry g = CurrentGeometry();
  if (Exists(d.watchdogPanel)) Ui::ResizeGadget(G(d.watchdogPanel), 15, 45, g.W - 30, 32);
  if (Exists(d.extend)) Ui::ResizeGadget(G(d.extend), g.W - 145, 3, 105, 26);
  if (Exists(d.stepList)) Ui::ResizeGadget(G(d.stepList), 15, 82, g.LW, g.LH);
  if (Exists(d.variablesPanel)) Ui::ResizeGadget(G(d.variablesPanel), g.LW + 25, 82, g.RW, g.LH);
  if (Exists(d.localsList)) Ui::ResizeGadget(G(d.localsList), 5, 5, g.listW, g.listH);
  if (Exists(d.globalsList)) Ui::ResizeGadget(G(d.globalsList), 5, 5, g.listW, g.listH);
  if (Exists(d.statusLine)) Ui::ResizeGadget(G(d.statusLine), 15, g.H - 28, g.W - 30, 20);
}

void ScriptDebugger_LoadSteps(DBB_DebugRun* run) {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  d.steps.clear();
  if (!run) return;
  const std::u16string name = run->scriptName.empty() ? d.scriptName : run->scriptName;
  if (name.empty()) return;
  if (run->database) {
    DbbScriptRecord record;
    if (DBB_LoadScript(run->database, name, &record)) d.scriptBody = record.body;
  }
  if (d.scriptBody.empty()) return;
  const nlohmann::json body = nlohmann::json::parse(Utf16ToUtf8(d.scriptBody), nullptr, false);
  if (!body.is_array()) return;
  for (const nlohmann::json& element : body) {
    if (!element.is_object()) continue;
    ActionStep step;
    const auto take = [&](const char* key, std::u16string* out) {
      const auto it = element.find(key);
      if (it != element.end() && it->is_string()) *out = Utf8ToUtf16(it->get<std::string>());
    };
    take("id", &step.id);
    take("type", &step.type);
    take("name", &step.name);
    take("expr", &step.expr);
    take("value", &step.value);
    take("target", &step.target);
    take("field", &step.field);
    take("message", &step.message);
    d.steps.push_back(std::move(step));
  }
}

void ScriptDebugger_RefreshSteps(DBB_DebugRun* run) {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  if (d.steps.empty()) ScriptDebugger_LoadSteps(run);
  const std::u16string name = run ? run->scriptName : std::u16string();
  const std::u16string node = run ? run->currentNode : std::u16string();
  d.stepRows.clear();
  int64_t current = -1;
  for (size_t k = 0; k < d.steps.size(); ++k) {
    const ActionStep& step = d.steps[k];
    const bool here = !node.empty() && node == step.id;
    if (here) current = int64_t(k);
    d.stepRows.push_back({DBB_Debug_IsBreakpoint(name, step.id) ? u"[\u25CF]" : u" ", Decimal(int64_t(k) + 1),
                          here ? u"-->" : u" ", ActionTree_ToText(step)});
  }
  SetRowCount(d.stepList, d.stepRows.size());
  if (Exists(d.stepList)) {
    Ui::SetGadgetState(G(d.stepList), current);
    if (current >= 0) Ui::EnsureVirtualListRowVisible(G(d.stepList), current);
  }
  ScriptDebugger_UpdateButtons(run);
}

void ScriptDebugger_RefreshVariables(DBB_DebugRun* run) {
  ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  d.localRows.clear();
  if (run && run->context) {
    const std::u16string locals = DBB_Debug_ReadLocals(run);
    if (!locals.empty() && locals != u"{}") {
      const nlohmann::json object = nlohmann::json::parse(Utf16ToUtf8(locals), nullptr, false);
      if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
          d.localRows.push_back({Utf8ToUtf16(it.key()), ValueText(it.value())});
    }
  }
  SetRowCount(d.localsList, d.localRows.size());
  d.globalRows.clear();
  std::vector<GlobalVar> globals;
  ListGlobalVars(&globals);
  for (const GlobalVar& v : globals) d.globalRows.push_back({u"$$" + v.name, v.type, GlobalValueText(v)});
  SetRowCount(d.globalsList, d.globalRows.size());
}

void ScriptDebugger_RefreshWatchdog(DBB_DebugRun* run) {
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  if (!run) {
    SetText(d.modeLabel, u"Autocommit Mode (No write lock held)");
    SetText(d.countdownLabel, u"");
    if (Exists(d.extend)) Ui::DisableGadget(G(d.extend), true);
    return;
  }
  if (!run->transactionActive) {
    SetText(d.modeLabel, u"Autocommit Mode (Safe to pause indefinitely)");
    SetText(d.countdownLabel, u"");
  } else {
    SetText(d.modeLabel, u"[TRANSACTION ACTIVE: SQLITE WRITE LOCK HELD]");
    const int64_t left = std::max<int64_t>(run->lockDeadline - int64_t(JsHostTickNow()), 0);
    std::u16string text = u"Lock Watchdog: " + Decimal(left / 1000) + u"s remaining (Ext: " +
                          Decimal(run->extensions) + u"/3)";
    if (run->lockWarning) text += u"  [WARNING: EXTEND LOCK!]";
    SetText(d.countdownLabel, text);
  }
  ScriptDebugger_UpdateButtons(run);
}

void ScriptDebugger_UpdateButtons(DBB_DebugRun* run) {
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!ScriptDebuggerIsOpen()) return;
  const std::array<int, 5> enabled = run ? ScriptDebugger_ButtonStates(run->state, run->transactionActive,
                                                                       run->extensionsExhausted)
                                         : ScriptDebugger_ButtonStates(0, 0, 0);
  const int64_t buttons[5] = {d.stepInto, d.stepOver, d.continueButton, d.abort, d.extend};
  for (int i = 0; i < 5; ++i)
    if (Exists(buttons[i])) Ui::DisableGadget(G(buttons[i]), !enabled[size_t(i)]);
}

void ScriptDebugger_ToggleBreakpoint(DBB_DebugRun* run) {
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  if (!Exists(d.stepList)) return;
  const int64_t row = Ui::GetGadgetState(G(d.stepList));
  if (row < 0 || size_t(row) >= d.steps.size()) return;
  const std::u16string name = run ? run->scriptName : d.scriptName;
  const std::u16string& id = d.steps[size_t(row)].id;
  DBB_Debug_SetBreakpoint(name, id, DBB_Debug_IsBreakpoint(name, id) ? 0 : 1);
  ScriptDebugger_RefreshSteps(run);
}

std::u16string ScriptDebuggerValueText(const std::string& json) {
  const nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
  return value.is_discarded() ? std::u16string() : ValueText(value);
}

void InstallScriptDebugger() { DBB_Debug_SetPauseHook(ScriptDebuggerPause); }

}  // namespace Dbb
