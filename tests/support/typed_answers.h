// A requester hook for the tests of prompts: it records every call and answers with the text the
// test put in *answer, or as Cancel while that text is empty. Header only (needs platform/ui).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_requesters.h"

namespace QuorvexTest {

inline Ui::RequesterHook TypedAnswers(std::vector<Ui::RequesterCall>* calls, const std::u16string* answer) {
  return [calls, answer](const Ui::RequesterCall& call) {
    calls->push_back(call);
    Ui::RequesterAnswer a;
    if (!answer->empty()) {
      a.answer = 1;
      a.texts = {*answer};
    }
    return a;
  };
}

}  // namespace QuorvexTest
