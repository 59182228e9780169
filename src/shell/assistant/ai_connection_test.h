// "Test Connection / Fetch Models" on the Preferences dialog's AI Assistant page: lists the
// models of the endpoint in the dialog's fields and says how it went in the status line under
// the button. The request runs on a worker; the outcome shows when it arrives (while the dialog
// is still open), and a second test meanwhile is ignored. The key goes only with the request and
// only over https or to this machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HttpRequestOutcome;

// What a "/models" reply comes to: the status line's text and colour, and the model ids found
// (empty unless the reply listed any).
struct ConnectionTestResult {
  std::u16string text;
  int color = 0;
  bool listed = false;  // the reply held a "data" array (possibly without usable ids)
  std::vector<std::u16string> models;
};
ConnectionTestResult ConnectionTestOutcome(const std::u16string& url, const std::u16string& reply,
                                           const HttpRequestOutcome& outcome);

// The button: starts the test from the dialog's Endpoint URL and API Key fields. Nothing when the
// Preferences dialog is not open or a test runs.
void AiTestConnection();
int AiConnectionTestRunning();
