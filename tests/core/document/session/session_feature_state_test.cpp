// The per-tab records features keep in a session: one per kind and session, back to their
// defaults at every reset, told of the session's events, shared by name.
#include "core/document/session/session_feature_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"

namespace {

struct ProbeRecord : SessionFeatureState {
  int64_t value = 7;
  std::vector<SessionFeatureEvent> events;
  void OnSessionEvent(EditorSession*, SessionFeatureEvent event) override { events.push_back(event); }
};
ProbeRecord& ProbeOf(EditorSession* s) { return SessionFeature<ProbeRecord>(s, "test.probe"); }

// Another type under the same name (as an accessor compiled into a second library is).
struct ProbeAlias : ProbeRecord {};

class FeatureStates : public ::testing::Test {
 protected:
  void SetUp() override { G_ActiveTab = &tab_; }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
  }
  TabContext tab_;
};

TEST_F(FeatureStates, EachSessionHasItsOwnRecordWithTheDefaultValues) {
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  ASSERT_TRUE(a && b);
  ProbeOf(a).value = 1;
  EXPECT_EQ(ProbeOf(a).value, 1);
  EXPECT_EQ(ProbeOf(b).value, 7);
  EXPECT_NE(&ProbeOf(a), &ProbeOf(b));
}

TEST_F(FeatureStates, AResetGivesTheDefaultValuesBackInTheSameRecord) {
  EditorSession* s = CreateEditorSession(&tab_);
  ProbeRecord* before = &ProbeOf(s);
  before->value = 3;
  before->events.push_back(SessionFeatureEvent::kDocumentLoaded);
  ResetEditorSession(s);
  EXPECT_EQ(&ProbeOf(s), before);  // a reference taken before the reset stays valid
  EXPECT_EQ(ProbeOf(s).value, 7);
  EXPECT_TRUE(ProbeOf(s).events.empty());
}

TEST_F(FeatureStates, NotifyReachesTheRecordsInOrder) {
  EditorSession* s = CreateEditorSession(&tab_);
  ProbeOf(s);  // made now: a record made later starts from its defaults, which each event leaves
  const std::vector<SessionFeatureEvent> sent = {SessionFeatureEvent::kDocumentLoaded,
                                                 SessionFeatureEvent::kDocumentRecovered};
  for (SessionFeatureEvent e : sent) s->features.Notify(s, e);
  EXPECT_EQ(ProbeOf(s).events, sent);
}

TEST_F(FeatureStates, ASessionMadeOnceTheKindIsKnownHasItsRecordFromTheStart) {
  ProbeOf(CreateEditorSession(&tab_));  // the kind is known from here on
  EditorSession* s = CreateEditorSession(&tab_);
  ProbeRecord* made = FindSessionFeature<ProbeRecord>(s, "test.probe");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, &ProbeOf(s));
  EXPECT_EQ(made->value, 7);
}

TEST_F(FeatureStates, OneNameIsOneSlot) {
  EXPECT_EQ(SessionFeatureSlot<ProbeAlias>("test.probe"), SessionFeatureSlot<ProbeRecord>("test.probe"));
}

}  // namespace
