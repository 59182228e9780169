// Attachment fields on a form offscreen, with the attachment store and the player answered by
// doubles over the test's own folder: the canvas in every state (pixels of the grabbed canvas
// and the texts it paints), the context menu by state, double-clicks, drops, clear, open,
// relink and save-copy, and the field without a store.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/attach/attachment_actions.h"
#include "dbbuilder/ui/form/attach/attachment_draw.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;
using U = std::u16string;
using Key = std::tuple<U, U, int64_t>;

// The length test comes first because the subtraction is unsigned: a tail longer than s would give
// a huge start position, and compare would throw. The match is case-sensitive, so ".MP3" does not
// end with ".mp3".
bool EndsWith(const U& s, const U& tail) { return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0; }

// A path without a slash comes back whole, and one that ends in a slash gives an empty name.
U LastComponent(const U& path) {
  const size_t slash = path.rfind(u'/');
  return slash == U::npos ? path : path.substr(slash + 1);
}

// The attachment store over a map: what is attached, what the calls were, failures on demand.
struct FakeStore {
  // Keyed by table, column and rowid. load hands out a copy of the record, so a row changed here
  // by a test reaches the field only when the form loads the record again.
  std::map<Key, DbbAttachmentRecord> rows;
  std::map<Key, std::string> thumbnails;
  // While set, these make clear and replace return 0 before they touch the row, so a test can
  // check that the field still shows the old attachment.
  bool clearFails = false, replaceFails = false;
  // Returned as it is by openExternal, where 0 means the file was opened.
  int64_t openCode = 0;
  // What lastError answers. The double never fills it in itself; a test sets it beside the failure
  // it provokes.
  U error;
  std::vector<Key> opened;
  std::vector<U> extractedTo;

  // The slots don't share one return convention: load, openExternal and extractBlob answer 0 for
  // success, while attachFile, clear and replace answer 1. The lambdas hold a pointer to this
  // object, so the global slots must be emptied before it is destroyed.
  void Install() {
    DbbAttachmentSlots& s = G_DbbAttachmentSlots;
    s.load = [this](sqlite3*, const U& t, const U& c, int64_t id, DbbAttachmentRecord* out) -> int64_t {
      auto it = rows.find({t, c, id});
      // Nothing attached is an ordinary answer here, not an error; the tests see it as
      // attachment_status 1 on the field.
      if (it == rows.end()) return 1;
      *out = it->second;
      return 0;
    };
    // Stored paths are taken as they stand, so a test decides whether a link is broken simply by
    // storing a path that does or doesn't exist on disk.
    s.resolvePath = [](const U&, const U& stored) { return stored; };
    s.loadThumbnail = [this](sqlite3*, const U& t, const U& c, int64_t id) {
      auto it = thumbnails.find({t, c, id});
      return it == thumbnails.end() ? std::string() : it->second;
    };
    // Looks at the real file system, so a test has to create the file first. A path that can't be
    // found leaves the rows as they were and answers 0.
    s.attachFile = [this](sqlite3*, const U& t, const U& c, int64_t id, const U& path) -> int64_t {
      // The struct keyword is needed because stat is also the name of the function called on the
      // next line.
      struct stat st {};
      if (stat(Utf16ToUtf8(path).c_str(), &st) != 0) return 0;
      DbbAttachmentRecord r;
      r.table_name = t, r.column_name = c, r.record_id = id;
      r.file_name = LastComponent(path);
      r.file_size = st.st_size;
      r.mime_type = u"application/octet-stream";
      r.storage_mode = 1;
      // Assigning through the key overwrites an earlier attachment of the same cell, which is how
      // a second drop replaces the first file.
      rows[{t, c, id}] = r;
      return 1;
    };
    // Clearing a cell that holds nothing still counts as success; only clearFails gives 0.
    s.clear = [this](sqlite3*, const U& t, const U& c, int64_t id) -> int64_t {
      if (clearFails) return 0;
      rows.erase({t, c, id});
      return 1;
    };
    // Changes the path alone. The storage mode stays 2 for a linked file, so the field recovers
    // only because the new path exists.
    s.replace = [this](sqlite3*, const U& t, const U& c, int64_t id, const U& path) -> int64_t {
      auto it = rows.find({t, c, id});
      if (replaceFails || it == rows.end()) return 0;
      it->second.rel_path = path;
      return 1;
    };
    s.openExternal = [this](sqlite3*, const U& t, const U& c, int64_t id) -> int64_t {
      // Recorded before the code is returned, so a refused open is listed too; an empty list
      // therefore proves that the form never asked.
      opened.push_back({t, c, id});
      return openCode;
    };
    // Writes a small real file at the target and notes the path, but only for a cell that has a
    // row; otherwise it answers 1 and writes nothing.
    s.extractBlob = [this](sqlite3*, const U& t, const U& c, int64_t id, const U& target) -> int64_t {
      if (!rows.count({t, c, id})) return 1;
      extractedTo.push_back(target);
      std::ofstream(Utf16ToUtf8(target)) << "copy";
      return 0;
    };
    s.lastError = [this] { return error; };
    s.isAudioExtension = [](const U& p) { return EndsWith(p, u".mp3") || EndsWith(p, u".wav"); };
    s.isVideoExtension = [](const U& p) { return EndsWith(p, u".mp4"); };
  }
};

// The one player: its state and the clip it holds.
struct FakePlayer {
  // state is 0 when stopped, 1 when playing and 2 when paused. A nonzero playCode makes playAudio
  // fail with that code.
  int64_t state = 0, ownerId = 0, playCode = 0;
  // ownerText is the column the clip was started from; together with ownerId it names the cell
  // that owns the player.
  U ownerText, error;
  void Install() {
    DbbMediaSlots& m = G_DbbMediaSlots;
    m.playAudio = [this](sqlite3*, const U&, const U& c, int64_t id) -> int64_t {
      // A failed start returns before anything is assigned, so the state and the owner keep their
      // previous values.
      if (playCode) return playCode;
      state = 1, ownerId = id, ownerText = c;
      return 0;
    };
    m.lastError = [this] { return error; };
    m.queryState = [this] { return state; };
    m.currentOwnerId = [this] { return ownerId; };
    m.currentOwnerText = [this] { return ownerText; };
    // Pause works only from playing and resume only from paused, so a call in the wrong state
    // changes nothing and the test sees the old state.
    m.pause = [this] { if (state == 1) state = 2; };
    m.resume = [this] { if (state == 2) state = 1; };
    m.stop = [this] { state = 0, ownerId = 0, ownerText.clear(); };
    m.formatDurationMs = [](int64_t ms) { return ms == 83000 ? U(u"01:23") : U(u"??"); };
  }
};

int Rgb(int r, int g, int b) { return Ui::Rgb(r, g, b); }

// Opens a form on a two-row table with the doubles behind it. The usual order in a test is Open,
// Put, Reload, then an event or a look at the canvas, because the field shows the record as it was
// last loaded.
class AttachmentField : public DbbWindowFixture {
 protected:
  void SetUp() override {
    DbbWindowFixture::SetUp();
    // Stands in for the popup menu: it notes the entries, with "-" for a separator, and returns
    // choice_ as the picked item. The choice stays in force for later menus until the test changes
    // it.
    Ui::SetPopupMenuHook([this](const std::vector<Ui::MenuEntry>& entries) {
      menu_.clear();
      for (const Ui::MenuEntry& e : entries) menu_.push_back(e.separator ? U(u"-") : e.text);
      return choice_;
    });
  }
  // The hook and the slot lambdas point into this object, so they are taken out while its members
  // still exist. Emptying the slots also gives the next test a start without a store.
  void TearDown() override {
    Ui::SetPopupMenuHook({});
    DbbWindowFixture::TearDown();
    G_DbbAttachmentSlots = {};
    G_DbbMediaSlots = {};
  }
  // The doubles are installed before the form is created, since the form already asks the store
  // about its first record while opening. With withStore false the slots stay empty.
  DbbForm* Open(bool withStore = true) {
    if (withStore) {
      store_.Install();
      player_.Install();
    }
    // The two BLOB columns become the attachment fields, and the text column gives the tests a
    // field that is not one. The form starts on the row with id 1, which is why most records are
    // put on rowid 1.
    session_ = OpenInWindow("att.sqlite",
                            u"CREATE TABLE c(id INTEGER PRIMARY KEY, name TEXT, pic BLOB, clip BLOB);"
                            u"INSERT INTO c VALUES (1, 'Ann', NULL, NULL), (2, 'Bob', NULL, NULL);");
    EXPECT_NE(session_, nullptr);
    SetDbbViewMode(1, session_);
    EXPECT_NE(session_->form, nullptr);
    return session_->form;
  }
  int64_t Index(const U& column) {
    DbbForm* f = session_->form;
    for (int64_t i = 0; i < f->field_count; ++i)
      if (f->fields[size_t(i)].column_name == column) return i;
    // An unknown column marks the test as failed and falls back to index 0, so the callers can go
    // on without indexing outside the fields.
    ADD_FAILURE() << "no field " << Utf16ToUtf8(column);
    return 0;
  }
  DbbFormField& Field(const U& column) { return session_->form->fields[size_t(Index(column))]; }
  // Each record gets the type audio/mpeg, whatever its name. That is why a PDF's card says
  // audio/mpeg, and it shows that the badge follows the file's extension and not its type. Mode 2
  // with a path in rel makes a linked file.
  void Put(const U& column, int64_t rowid, const U& name, int64_t size, int64_t mode = 1, const U& rel = u"") {
    DbbAttachmentRecord r;
    r.file_name = name, r.file_size = size, r.mime_type = u"audio/mpeg", r.storage_mode = mode, r.rel_path = rel;
    // 83 seconds, that is 60 + 23, painted as 01:23.
    r.duration_ms = 83000;
    store_.rows[{u"c", column, rowid}] = r;
  }
  void Reload() { ASSERT_EQ(DBB_Form_LoadRecord(session_->form, session_->form->current_row), 0); }
  // Computes the paint steps afresh from the field and the player, without reading the canvas. A
  // changed player state therefore shows at once, and the texts come in paint order, so the last
  // one painted is back().
  std::vector<U> Texts(const U& column) {
    int w = 0, h = 0;
    DbbAttachmentPaintSize(Field(column), &w, &h);
    std::vector<U> out;
    for (const DbbAttachmentPaintStep& s : DbbAttachmentPaintSteps(session_->form, Field(column), w, h))
      if (s.kind == DbbAttachmentPaintStep::Text) out.push_back(s.text);
    return out;
  }
  bool Paints(const U& column, const U& text) {
    for (const U& t : Texts(column))
      if (t == text) return true;
    return false;
  }
  // The canvas's pixel as drawn (RGB).
  int Pixel(const U& column, int x, int y) {
    const int image = Ui::GrabGadgetImage(Field(column).gadget, Ui::Any);
    // The mask drops the alpha byte so that the value compares equal to a plain Rgb colour.
    const int p = Ui::GetImagePixel(image, x, y) & 0xFFFFFF;
    Ui::FreeImage(image);
    return p;
  }
  U MakeFile(const std::string& name, const std::string& bytes = "x") {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is handed out.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return Utf8ToUtf16(dir_ + "/" + name);
  }
  // A red 40 × 20 PNG.
  std::string RedPng() {
    const int image = Ui::CreateImage(Ui::Any, 40, 20, Ui::Rgba(255, 0, 0, 255));
    const std::string path = dir_ + "/red.png";
    EXPECT_TRUE(Ui::SaveImagePng(image, Utf8ToUtf16(path)));
    Ui::FreeImage(image);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Calls the form's handler directly with the event type, without going through the window's
  // event queue.
  void Event(const U& column, int type) { DbbFormAttachmentEvent(session_->form, Index(column), type); }
  // Carries simulated input all the way through: the toolkit is flushed first, then events are
  // routed as the window would do it until none is left.
  void Pump() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0)) RouteDbbWindowEvent(Ui::CurrentEvent());
  }

  DbbSession* session_ = nullptr;
  FakeStore store_;
  FakePlayer player_;
  std::vector<U> menu_;
  int choice_ = 0;
};

// The empty field's hint is wider than the field: it wraps onto a second line inside the card
// instead of running past its right edge.
TEST_F(AttachmentField, TheHintOfAnEmptyFieldWrapsInsideTheField) {
  Open();
  ASSERT_EQ(Field(u"pic").attachment_status, 1);
  int w = 0, h = 0;
  DbbAttachmentPaintSize(Field(u"pic"), &w, &h);
  const int image = Ui::GrabGadgetImage(Field(u"pic").gadget, Ui::Any);
  int rightmost = -1, lowest = -1;
  // The scan starts below the first text line and leaves out the one-pixel border, so any pixel
  // that differs from the card's background belongs to the hint.
  for (int y = 30; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if ((Ui::GetImagePixel(image, x, y) & 0xFFFFFF) != Rgb(32, 34, 40)) {
        rightmost = std::max(rightmost, x);
        lowest = std::max(lowest, y);
      }
  Ui::FreeImage(image);
  // Both maxima start at -1, so a hint that isn't drawn at all fails here instead of passing the
  // margin check below.
  EXPECT_GT(rightmost, w / 2) << "the hint is drawn";
  EXPECT_LE(rightmost, w - 14) << "nothing of it within the right margin";
  EXPECT_GE(lowest, 50) << "its second line";
}

TEST_F(AttachmentField, EveryStatePaintsItsCardAndTexts) {
  Open();
  // Nothing attached.
  EXPECT_EQ(Field(u"pic").attachment_status, 1);
  EXPECT_EQ(Texts(u"pic"), (std::vector<U>{u"[Click or drop file to attach]",
                                           u"Supported: all files (images show preview, docs show badge)"}));
  EXPECT_EQ(Pixel(u"pic", 260, 70), Rgb(32, 34, 40));
  EXPECT_EQ(Pixel(u"pic", 0, 40), Rgb(65, 70, 80));
  // An image: scaled into (4, 4, w - 8, h - 24) and centred, the name and size in the strip.
  Put(u"pic", 1, u"photo.png", 1536);
  store_.thumbnails[{u"c", u"pic", 1}] = RedPng();
  Reload();
  ASSERT_EQ(Field(u"pic").attachment_status, 0);
  ASSERT_NE(Field(u"pic").thumbnail, 0);
  // 1536 bytes / 1024 = 1.5 KB.
  EXPECT_EQ(Texts(u"pic"), (std::vector<U>{u"photo.png (1.5 KB)"}));
  int w = 0, h = 0;
  DbbAttachmentPaintSize(Field(u"pic"), &w, &h);
  ASSERT_EQ(w, 265);
  ASSERT_EQ(h, 80);
  // The box for the preview is 257 × 56. A 40 × 20 picture fits it at 56 / 20 = 2.8, giving 112 ×
  // 56, centred from about x = 76 to x = 188. So x = 132 is red and x = 10 is still background.
  EXPECT_EQ(Pixel(u"pic", w / 2, 32), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(u"pic", 10, 32), Rgb(32, 34, 40));  // beside the 112-wide preview
  EXPECT_EQ(Pixel(u"pic", w - 4, h - 4), Rgb(20, 22, 28));
  // The linked file moved away: the broken-link card, although a thumbnail exists.
  Put(u"pic", 1, u"photo.png", 1536, 2, u"/nowhere/photo.png");
  Reload();
  ASSERT_EQ(Field(u"pic").attachment_status, 2);
  EXPECT_EQ(Texts(u"pic"), (std::vector<U>{u"ERR", u"[BROKEN LINK] photo.png", u"Missing external file: /nowhere/photo.png",
                                           u"Right-click to re-attach or clear"}));
  EXPECT_EQ(Pixel(u"pic", 0, 40), Rgb(180, 50, 50));
  EXPECT_EQ(Pixel(u"pic", 12, 12), Rgb(120, 30, 30));
  EXPECT_EQ(Pixel(u"pic", 260, 70), Rgb(48, 24, 28));
  // A document badge, a video badge.
  Put(u"pic", 1, u"notes.pdf", 2048);
  // The new record has the same key as the image had, so the red thumbnail would otherwise still
  // be on offer for the PDF.
  store_.thumbnails.clear();
  Reload();
  EXPECT_EQ(Texts(u"pic")[2], U(u"2.0 KB  \u2022  audio/mpeg"));
  EXPECT_EQ(Texts(u"pic")[0], u"DOC");
  EXPECT_EQ(Pixel(u"pic", 10, 30), Rgb(90, 110, 140));
  Put(u"pic", 1, u"film.mp4", 10);
  Reload();
  // Sizes under 1024 are given in bytes. The duration is added for the video, whereas the PDF's
  // line above ends with the type although its record has the same duration.
  EXPECT_EQ(Texts(u"pic"), (std::vector<U>{u"VID", u"film.mp4", U(u"10 B  \u2022  audio/mpeg  \u2022  01:23"),
                                           u"Double-click to open in default app"}));
  EXPECT_EQ(Pixel(u"pic", 44, 12), Rgb(75, 40, 95));
}

TEST_F(AttachmentField, AudioShowsThePlayersStateOnlyOnTheRecordAndColumnOfItsClip) {
  Open();
  Put(u"clip", 1, u"song.mp3", 4096);
  Put(u"clip", 2, u"other.mp3", 4096);
  Reload();
  const U invite = u"Double-click to play in-app, right-click for options";
  EXPECT_EQ(Texts(u"clip").back(), invite);
  EXPECT_EQ(Pixel(u"clip", 44, 12), Rgb(35, 60, 95));
  EXPECT_EQ(Pixel(u"clip", 10, 30), Rgb(65, 115, 180));
  // Another record's clip plays: this record still invites.
  player_.state = 1, player_.ownerId = 2, player_.ownerText = u"clip";
  EXPECT_EQ(Texts(u"clip").back(), invite);
  player_.ownerId = 1;
  EXPECT_EQ(Texts(u"clip").back(), u"[PLAYING in-app] Double-click to pause or right-click to stop");
  player_.state = 2;
  EXPECT_EQ(Texts(u"clip").back(), u"[PAUSED in-app] Double-click to resume or right-click to stop");
  // A failed playback: the red card and the player's words.
  player_.state = 0, player_.playCode = 3, player_.error = u"The sound device is busy.";
  Event(u"clip", Ui::TypeLeftDoubleClick);
  EXPECT_EQ(Texts(u"clip").back(), u"[ERROR] The sound device is busy.");
  EXPECT_EQ(Pixel(u"clip", 0, 40), Rgb(180, 50, 50));
  // With no text from the player the field makes up its own message from the code.
  player_.error.clear();
  Event(u"clip", Ui::TypeLeftDoubleClick);
  EXPECT_EQ(Field(u"clip").playback_error, u"Audio playback failed (code 3)");
}

TEST_F(AttachmentField, TheNoticeStripShowsOverAnyStateAndASizelessCanvasUsesTheLayoutSize) {
  Open();
  Field(u"pic").attachment_notice = u"Attached 1 file; 2 additional files ignored";
  // The notice was written straight into the field, so the canvas has to be redrawn before its
  // pixels are read.
  ASSERT_EQ(DBB_Form_DrawAttachment(session_->form, Index(u"pic")), 1);
  EXPECT_EQ(Pixel(u"pic", 262, 10), Rgb(80, 60, 20));
  EXPECT_EQ(Pixel(u"pic", 262, 0), Rgb(180, 140, 40));
  EXPECT_EQ(Texts(u"pic").back(), u"Attached 1 file; 2 additional files ignored");
  // A field that was never put on a form has no canvas to measure, so the layout's width and
  // height are used.
  DbbFormField sizeless;
  int w = 0, h = 0;
  sizeless.width = 300, sizeless.height = 120;
  DbbAttachmentPaintSize(sizeless, &w, &h);
  // Packs both numbers into one, here 300120, so that a single check covers them and a failure
  // shows width and height together.
  EXPECT_EQ(w * 1000 + h, 300 * 1000 + 120);
  sizeless.width = sizeless.height = 0;
  DbbAttachmentPaintSize(sizeless, &w, &h);
  // Without a layout size either, the result is 100 × 80 and not an empty area.
  EXPECT_EQ(w * 1000 + h, 100 * 1000 + 80);
  // Nothing to paint on.
  EXPECT_EQ(DBB_Form_DrawAttachment(nullptr, 0), 0);
  EXPECT_EQ(DBB_Form_DrawAttachment(session_->form, -1), 0);
  // An index equal to the count is one past the last field.
  EXPECT_EQ(DBB_Form_DrawAttachment(session_->form, session_->form->field_count), 0);
  EXPECT_EQ(DBB_Form_DrawAttachment(session_->form, Index(u"name")), 0);  // a text field
}

TEST_F(AttachmentField, ClickingTheEmptyFieldIsNoEditOfTheRecord) {
  DbbForm* form = Open();
  const int pic = form->fields[size_t(Index(u"pic"))].gadget;
  Ui::ActivateWindow(int(session_->window));
  Ui::SetActiveGadget(pic);
  // Goes through the real mouse and event path, unlike Event, because focus changes are part of
  // what is tested.
  Ui::SimulateMouse(pic, Ui::Mouse_Click, 20, 20);
  Pump();
  // Read before the Tab key is sent, so that an edit mark shown by the click alone isn't hidden by
  // what happens on leaving the field.
  const bool shownOnClick = Ui::IsGadgetVisible(form->dirty_label);
  EXPECT_FALSE(shownOnClick);
  // Leaving it (Tab to the next field) reads nothing back either.
  Ui::SimulateKey(int(session_->window), pic, Ui::VK_Tab, u"\t");
  Pump();
  // Checks the row source, the form's own flag and the visible label separately, as each could be
  // set without the others.
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, -1), 0);
  EXPECT_EQ(form->dirty, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(form->dirty_label)) << "no \"* Uncommitted Edits\" with nothing staged";
}

TEST_F(AttachmentField, TheMenuOffersWhatTheStateAllows) {
  Open();
  // choice_ is still 0 in this test, so the menus are only recorded and no command runs.
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(menu_, (std::vector<U>{u"Choose File to Attach..."}));
  Put(u"pic", 1, u"photo.png", 10);
  Put(u"clip", 1, u"a.mp3", 10);
  Reload();
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(menu_, (std::vector<U>{u"Choose File to Attach...", u"Open in Default App", u"Save Copy As...", u"-",
                                   u"Clear Attachment"}));
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(menu_, (std::vector<U>{u"Choose File to Attach...", u"Play Audio", u"-", u"Open in Default App",
                                   u"Save Copy As...", u"-", u"Clear Attachment"}));
  // Only the state is set, not an owner: the menu goes by whether the player is busy, not by whose
  // clip it holds.
  player_.state = 1;
  Event(u"clip", Ui::TypeRightClick);
  // Entries 1 to 3, the part between the first item and "Open in Default App", which is all that
  // changes with the player's state.
  EXPECT_EQ(std::vector<U>(menu_.begin() + 1, menu_.begin() + 4), (std::vector<U>{u"Pause Audio", u"Stop Audio", u"-"}));
  player_.state = 2;
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(std::vector<U>(menu_.begin() + 1, menu_.begin() + 4), (std::vector<U>{u"Resume Audio", u"Stop Audio", u"-"}));
  Put(u"pic", 1, u"photo.png", 10, 2, u"/nowhere/photo.png");
  Reload();  // (a record load stops the player)
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(menu_, (std::vector<U>{u"Choose File to Attach...", u"Locate Missing File...", u"-", u"Clear Broken Link"}));
  // Without the form's window no menu shows.
  menu_.clear();
  const int64_t window = session_->form->window;
  // An id that belongs to no window. The real one is put back right after the event, before the
  // check, so the rest of the test and the teardown work on a valid form.
  session_->form->window = 987654;
  Event(u"pic", Ui::TypeRightClick);
  session_->form->window = window;
  EXPECT_TRUE(menu_.empty());
}

TEST_F(AttachmentField, ThereIsOnePlayerForEveryField) {
  Open();
  Put(u"pic", 1, u"a.mp3", 10);
  Put(u"clip", 1, u"b.wav", 10);
  Reload();
  // A double click on A plays A's clip; B's menu then offers Pause and Stop, and a double click
  // on B pauses A's clip.
  Event(u"pic", Ui::TypeLeftDoubleClick);
  ASSERT_EQ(player_.state, 1);
  EXPECT_EQ(player_.ownerText, u"pic");
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(menu_[1], u"Pause Audio");
  EXPECT_EQ(menu_[2], u"Stop Audio");
  Event(u"clip", Ui::TypeLeftDoubleClick);
  EXPECT_EQ(player_.state, 2);
  // The owner is unchanged: the double-click on the other field paused the clip and did not start
  // its own.
  EXPECT_EQ(player_.ownerText, u"pic");
  EXPECT_EQ(Texts(u"pic").back(), u"[PAUSED in-app] Double-click to resume or right-click to stop");
  // The menu's items drive the same player.
  choice_ = DbbAttach_Resume;
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(player_.state, 1);
  choice_ = DbbAttach_Stop;
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(player_.state, 0);
  choice_ = DbbAttach_Play;
  Event(u"clip", Ui::TypeRightClick);
  EXPECT_EQ(player_.ownerText, u"clip");
  // Double clicks on an empty field and on a broken link do nothing.
  player_.state = 0;
  store_.rows.clear();
  Put(u"clip", 1, u"b.wav", 10, 2, u"/nowhere/b.wav");
  Reload();
  Event(u"pic", Ui::TypeLeftDoubleClick);
  Event(u"clip", Ui::TypeLeftDoubleClick);
  EXPECT_EQ(player_.state, 0);
  EXPECT_TRUE(store_.opened.empty());
  EXPECT_TRUE(Messages().empty());
  // Any other file opens with the desktop's handler.
  Put(u"pic", 1, u"notes.pdf", 10);
  Reload();
  Event(u"pic", Ui::TypeLeftDoubleClick);
  ASSERT_EQ(store_.opened.size(), 1u);
  EXPECT_EQ(store_.opened[0], Key(u"c", u"pic", 1));
}

TEST_F(AttachmentField, ADropAttachesTheFirstFileAndCountsTheOthers) {
  Open();
  const U a = MakeFile("a.txt", "12345"), b = MakeFile("b.txt"), c = MakeFile("c.txt");
  const int canvas = Field(u"pic").gadget;
  // Through the runtime: dropped on the canvas, routed by the window.
  Ui::SimulateGadgetFileDrop(canvas, {a, b, c});
  Pump();
  ASSERT_EQ(Field(u"pic").attachment_status, 0);
  // The field already holds the new record without a call to Reload; attaching refreshes it.
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"a.txt");
  EXPECT_EQ(Field(u"pic").attachment_notice, u"Attached 1 file; 2 additional files ignored");
  EXPECT_EQ(Pixel(u"pic", 262, 10), Rgb(80, 60, 20));
  // A blank first path attaches nothing and keeps the notice.
  DBB_Form_HandleFileDrop(session_->form, canvas, {u"  \r", b});
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"a.txt");
  EXPECT_EQ(Field(u"pic").attachment_notice, u"Attached 1 file; 2 additional files ignored");
  // One more file replaces it and clears the notice.
  DBB_Form_HandleFileDrop(session_->form, canvas, {b});
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"b.txt");
  EXPECT_EQ(Field(u"pic").attachment_notice, u"");
  // Index 0 is the badge, so the file name is the second text.
  EXPECT_EQ(Texts(u"pic")[1], u"b.txt");
  // A drop on another control, or of nothing, does nothing.
  DBB_Form_HandleFileDrop(session_->form, Field(u"name").gadget, {a});
  DBB_Form_HandleFileDrop(session_->form, canvas, {});
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"b.txt");
  // The menu's first item attaches the file the requester chose.
  choice_ = DbbAttach_Choose;
  AnswerPath(c);
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(calls_.back().title, u"Choose File to Attach");
  EXPECT_EQ(calls_.back().patterns, u"All Files|*");
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"c.txt");
  // A file that does not exist is said so; nothing changes.
  DBB_Form_HandleFileDrop(session_->form, canvas, {Utf8ToUtf16(dir_ + "/gone.txt")});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find(u"not a file that exists"), U::npos);
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"c.txt");
}

TEST_F(AttachmentField, ClearOpenAndRelinkShowWhatTheStoreReallyHolds) {
  Open();
  Put(u"pic", 1, u"photo.png", 10);
  Reload();
  // A failed clear says why and the field still shows the file.
  store_.clearFails = true;
  store_.error = u"The database is locked.";
  choice_ = DbbAttach_Clear;
  Event(u"pic", Ui::TypeRightClick);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"The database is locked.");
  EXPECT_EQ(Field(u"pic").attachment_status, 0);
  EXPECT_EQ(Field(u"pic").attachment->file_name, u"photo.png");
  // A clear that works empties the field at once.
  store_.clearFails = false;
  // choice_ is still the clear command, so this is the same request again, now with a store that
  // accepts it.
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(store_.rows.count({u"c", u"pic", 1}), 0u);
  EXPECT_EQ(Field(u"pic").attachment_status, 1);
  EXPECT_EQ(Field(u"pic").current_value, u"");
  EXPECT_EQ(Texts(u"pic")[0], u"[Click or drop file to attach]");
  // A failed open shows the store's text.
  Put(u"pic", 1, u"run.sh", 10);
  Reload();
  store_.openCode = 3;
  store_.error = u"Programs are not opened from attachments.";
  choice_ = DbbAttach_Open;
  Event(u"pic", Ui::TypeRightClick);
  // Messages pile up over the whole test, so each count includes the earlier ones.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, u"Programs are not opened from attachments.");
  // Relink: a missing path or a folder does nothing and says nothing; a file relinks and the
  // record is loaded again; a refused relink says so.
  Put(u"pic", 1, u"photo.png", 10, 2, u"/nowhere/photo.png");
  Reload();
  ASSERT_EQ(Field(u"pic").attachment_status, 2);
  choice_ = DbbAttach_Locate;
  AnswerPath(Utf8ToUtf16(dir_ + "/gone.png"));
  Event(u"pic", Ui::TypeRightClick);
  // The folder does exist, so this case checks that a relink wants a regular file and not just any
  // path that can be found.
  AnswerPath(Utf8ToUtf16(dir_));
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Field(u"pic").attachment_status, 2);
  const U found = MakeFile("found.png");
  AnswerPath(found);
  Event(u"pic", Ui::TypeRightClick);
  EXPECT_EQ(calls_.back().title, u"Locate Missing File");
  EXPECT_EQ(calls_.back().initial, u"photo.png");
  EXPECT_EQ(Field(u"pic").attachment_status, 0);
  // The double keeps the chosen path as it is, so it can be compared directly with the file that
  // was created.
  EXPECT_EQ(Field(u"pic").attachment->rel_path, found);
  store_.replaceFails = true;
  // Changes the stored row behind the field's back; the reload then turns it into a broken link
  // again, which is the state where the menu offers to locate the file.
  store_.rows[{u"c", u"pic", 1}].rel_path = u"/nowhere/again.png";
  Reload();
  AnswerPath(found);
  Event(u"pic", Ui::TypeRightClick);
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Field(u"pic").attachment_status, 2);
}

TEST_F(AttachmentField, ASaveCopyProposesOnlyAPlainNameAndNeedsASavedRecord) {
  Open();
  // The stored name carries directory parts. Only its last component, x.sh, may reach the
  // requester as the proposed name.
  Put(u"pic", 1, u"../../x.sh", 10);
  Reload();
  choice_ = DbbAttach_SaveCopy;
  const U target = Utf8ToUtf16(dir_ + "/copy.bin");
  AnswerPath(target);
  Event(u"pic", Ui::TypeRightClick);
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back().kind, Ui::Request_SaveFile);
  EXPECT_EQ(calls_.back().title, u"Save Copy As");
  EXPECT_EQ(calls_.back().initial, u"x.sh");
  EXPECT_EQ(calls_.back().patterns, u"All Files|*");
  ASSERT_EQ(store_.extractedTo.size(), 1u);
  EXPECT_EQ(store_.extractedTo[0], target);
  // With no stored name, the requester still gets a usable proposal, "attachment".
  Put(u"pic", 1, u"", 10);
  Reload();
  Event(u"pic", Ui::TypeRightClick);  // cancelled
  EXPECT_EQ(calls_.back().initial, u"attachment");
  EXPECT_EQ(store_.extractedTo.size(), 1u);
  // An empty path, or a record without a rowid, writes nothing.
  EXPECT_EQ(DBB_Form_SaveAttachmentCopy(session_->form, Index(u"pic"), u""), 0);
  const int64_t row = session_->form->current_row;
  session_->form->current_row = 99;  // no such row: rowid 0
  EXPECT_EQ(DBB_Form_SaveAttachmentCopy(session_->form, Index(u"pic"), target), 0);
  session_->form->current_row = row;
  EXPECT_EQ(store_.extractedTo.size(), 1u);
}

TEST_F(AttachmentField, WithoutTheStoreTheFieldIsEmptyAndSaysAttachmentsAreNotAvailable) {
  Open(false);
  EXPECT_EQ(Field(u"pic").attachment_status, 1);
  EXPECT_EQ(Texts(u"pic")[0], u"[Click or drop file to attach]");
  // The file is real, so the message can only be about the absent store and not about the path.
  DBB_Form_HandleFileDrop(session_->form, Field(u"pic").gadget, {MakeFile("a.txt")});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"Attachments are not available in this build.");
  choice_ = DbbAttach_Choose;
  Event(u"pic", Ui::TypeRightClick);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, u"Attachments are not available in this build.");
  EXPECT_EQ(Field(u"pic").attachment_status, 1);
}

}  // namespace
