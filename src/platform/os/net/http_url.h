// Splitting an http:// or https:// address into host, port, path and a secure flag, the way the
// HTTP client connects. The scheme is case-sensitive; nothing else is accepted.
#pragma once

#include <string>
#include <string_view>

// "https://" gives port 443 and secure 1, "http://" port 80 and secure 0. Up to the first "/" is
// the authority, the rest (query included) the path, "/" when there is none. A host in square
// brackets is an IPv6 literal, kept with its brackets; its port separator is looked for after the
// "]". A port text counts only when it reads as a number from 1 to 65535 (otherwise the colon and
// that text stay in the host). An empty host fails. Each output is written only when given and
// only on success. 1 on success, 0 on failure.
int PlatformHttpParseUrl(std::string_view url, std::string* host, std::string* path, int* port, int* secure);
