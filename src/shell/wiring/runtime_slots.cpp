// The core's runtime slots; see runtime_slots.h.
#include "shell/wiring/runtime_slots.h"

#include "core/buffer/clipboard_slot.h"
#include "core/document/document_hooks.h"
#include "core/work/main_thread_calls.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_main_thread_hook.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/host/js_host.h"

namespace {

// The runtime's clipboard string as the core sees a buffer.
struct RuntimeClipboardBuffer final : Document_Core::ClipboardTextBuffer {
  std::unique_ptr<Ui::ClipboardTextBuffer> text;
  char16_t* Units() override { return text->Units(); }
  size_t Size() const override { return text->Size(); }
};

}  // namespace

void FillRuntimeSlots() {
  Document_Core::G_SetClipboardText = [](std::u16string&& text) { return Ui::SetClipboardText(text); };
  Document_Core::G_MakeClipboardBuffer = [](size_t units) -> std::unique_ptr<Document_Core::ClipboardTextBuffer> {
    auto buffer = std::make_unique<RuntimeClipboardBuffer>();
    buffer->text = Ui::ClipboardTextBuffer::Make(units);
    if (!buffer->text) return nullptr;
    return buffer;
  };
  Document_Core::G_SetClipboardBuffer = [](std::unique_ptr<Document_Core::ClipboardTextBuffer> text) {
    auto* runtime = dynamic_cast<RuntimeClipboardBuffer*>(text.get());
    return runtime && Ui::SetClipboardText(std::move(runtime->text));
  };
  Document_Core::G_GetClipboardText = [] { return Ui::GetClipboardText(); };
  Document_Core::G_ClipboardHeldByThisProgram = [] { return Ui::ClipboardHeldByThisProgram(); };
  Document_Core::G_GetSharedClipboardText = [] {
    Document_Core::SharedText text;
    text.units = Ui::GetClipboardTextShared(&text.size);
    return text;
  };
  // The document roads' message boxes and save dialog (the flag and answer values are the same).
  Document_Core::G_DocumentHooks.messageBox = [](const std::u16string& title, const std::u16string& text,
                                                 int flags) { return Ui::MessageRequester(title, text, flags); };
  Document_Core::G_DocumentHooks.saveFileRequester = [](const std::u16string& title, const std::u16string& initial,
                                                        const std::u16string& patterns, int* selected) {
    std::u16string chosen = Ui::SaveFileRequester(title, initial, patterns);
    if (selected) *selected = Ui::SelectedFilePattern();
    return chosen;
  };
  // While a script runs the bridge keeps the windows alive and watches for Esc through the runtime.
  JsHostSetEventPump(Ui::ProcessPendingEvents);
  JsHostSetEscFlag(Ui::EscapePressed, Ui::ClearEscapePressed);
  // Exporter calls that export workers hand to the main thread run in whatever event loop the
  // main thread is in (the main wait, a modal dialog), through the runtime's main-thread hook.
  Ui::SetMainThreadHook([] { MainThreadCalls::Service(); });
  MainThreadCalls::SetWakeProc(Ui::WakeMainThreadHook);
}

static_assert(int(Document_Core::kMsgYesNoCancel) == int(Ui::Msg_YesNoCancel) &&
                  int(Document_Core::kMsgIconWarning) == int(Ui::Msg_IconWarning) &&
                  int(Document_Core::kAnswerYes) == int(Ui::Answer_Yes) &&
                  int(Document_Core::kAnswerNo) == int(Ui::Answer_No) &&
                  int(Document_Core::kAnswerCancel) == int(Ui::Answer_Cancel),
              "the core's message values must be the runtime's");
