// A chat-completions server for the assistant's tests, run by QuorvexTest::LoopbackServer.
#pragma once

// The first path segment picks the behaviour: ok (one model), none (an empty model list), 404,
// garbage (a 500-character text), hang (no answer for 30 s). Every request is logged as one JSON
// line (method, path, headers, body) to the file named by the first argument.
inline constexpr char kChatServer[] = R"PY(
import http.server, json, socketserver, sys, time
log = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def reply(self, code, body):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        data = self.rfile.read(n).decode("utf-8") if n else ""
        with open(log, "a") as f:
            f.write(json.dumps({"method": self.command, "path": self.path, "body": data,
                                "headers": {k.lower(): v for k, v in self.headers.items()}}) + "\n")
        mode = self.path.split("/")[1]
        if mode == "hang":
            time.sleep(30)
        elif mode == "404":
            self.reply(404, b'{"error":"model not loaded"}')
        elif mode == "garbage":
            self.reply(200, b"g" * 500)
        elif self.path.endswith("/models"):
            self.reply(200, json.dumps({"data": [{"id": "m1"}, {"id": "m2"}] if mode == "ok" else []}).encode())
        else:
            content = "```sql\nSELECT name FROM current;;  ```"
            self.reply(200, json.dumps({"choices": [{"message": {"content": content}}]}).encode())
    do_GET = do_POST = handle_any
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
srv = S(("127.0.0.1", 0), H)
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";

