// The two tables of host procedures that scripts reach the program through.
//
// QVCallbackTable serves editor contexts (document, selection, csv, log, app, fs, plugin),
// DBBCallbackTable serves DB Builder contexts (db, app, globals, record, form, dbb_debug). Both
// are fixed arrays of procedure pointers, 8 bytes a slot, in a slot order that the program and
// the bridge share: the slot comment gives the number, and the layout probes in
// js_host_table_layout.h report it to the guard that compares it at start-up.
//
// Calling convention: the first argument is the calling context's host handle (the editor
// session of a script run, null in a plugin context; the DB Builder script host's own handle),
// except in the fs.readFile and progress slots. Integers are 64-bit, statuses 32-bit. Texts are
// UTF-8 ending in a NUL byte; a text argument is valid only during the call. A text answer is a
// copy the host keeps valid until the bridge has copied it (at once); the bridge never frees it.
// An empty slot is null: the script member throws "Unbound host" or answers its quiet fallback.
#pragma once

#include <cstddef>
#include <cstdint>

struct JsHostContext;

struct QVCallbackTable {
  int64_t (*documentGetLineCount)(void* host);                                       // 0
  const char* (*documentGetLine)(void* host, int64_t line);                          // 1
  const char* (*documentGetText)(void* host);                                        // 2
  int (*documentInsert)(void* host, int64_t line, int64_t column, const char* text);  // 3
  int (*documentDeleteRange)(void* host, int64_t startLine, int64_t startColumn, int64_t endLine,
                             int64_t endColumn);  // 4
  int (*documentReplaceRange)(void* host, int64_t startLine, int64_t startColumn, int64_t endLine,
                              int64_t endColumn, const char* text);  // 5
  const char* (*documentGetEncoding)(void* host);                    // 6
  const char* (*documentGetLineEnding)(void* host);                  // 7
  int (*setEncoding)(void* host, const char* name);                  // 8
  int (*setLineEnding)(void* host, const char* name);                // 9
  void (*selectionGetRange)(void* host, int64_t* startLine, int64_t* startColumn, int64_t* endLine,
                            int64_t* endColumn, int32_t* isRect);  // 10
  void (*selectionSetRange)(void* host, int64_t startLine, int64_t startColumn, int64_t endLine,
                            int64_t endColumn);                              // 11
  const char* (*selectionGetText)(void* host);                               // 12
  int64_t (*csvGetRowCount)(void* host);                                     // 13
  int64_t (*csvGetColumnCount)(void* host);                                  // 14
  const char* (*csvGetColumnName)(void* host, int64_t column);               // 15
  const char* (*csvGetCell)(void* host, int64_t row, int64_t column);        // 16
  int (*csvSetCell)(void* host, int64_t row, int64_t column, const char* value);  // 17
  const char* (*csvQuery)(void* host, const char* sql);                      // 18
  int (*csvIsFilterActive)(void* host);                                      // 19
  const char* (*csvProfile)(void* host, const char* optionsJson);            // 20
  const char* (*csvDiff)(void* host, const char* optionsJson);               // 21
  int64_t (*logGetSeverityCount)(void* host, const char* level);             // 22
  const char* (*logGenerateReport)(void* host, const char* optionsJson);     // 23
  const char* (*getActiveTab)(void* host);                                   // 24
  int (*setStatus)(void* host, const char* text);                            // 25
  int (*showMessage)(void* host, const char* title, const char* message);    // 26
  int (*confirm)(void* host, const char* title, const char* message);        // 27
  const char* (*batchConvert)(void* host, const char* optionsJson);          // 28
  const char* (*exportProjection)(void* host, const char* optionsJson);      // 29
  const char* (*splitFile)(void* host, const char* optionsJson);             // 30
  const char* (*mergeFiles)(void* host, const char* optionsJson);            // 31
  const char* (*fsReadFile)(const char* path);                               // 32: no host handle
  void* reserved33;                                                          // 33
  void* reserved34;                                                          // 34
  // 35: called by the interrupt callback with the table itself, the context and the
  // milliseconds since the previous progress call.
  int (*scriptProgress)(QVCallbackTable* table, JsHostContext* context, uint64_t sincePreviousMs);
  int (*registerHighlightRule)(void* host, const char* optionsJson);                 // 36
  int (*registerExporter)(void* host, const char* descriptionJson, int bridgeSlot);  // 37
};

struct DBBCallbackTable {
  int (*goToRecord)(void* host, const char* target, int64_t recordNumber);  // 0
  int (*newRecord)(void* host, int flag);                                   // 1
  int (*newChildRecord)(void* host, int flag);                              // 2
  int (*duplicateRecord)(void* host);                                       // 3
  int (*deleteRecord)(void* host, int confirm);                             // 4
  int (*setField)(void* host, const char* field, const char* value);        // 5
  int (*clearField)(void* host, const char* field);                         // 6
  int (*find)(void* host, const char* criteria, const char* optionsJson);   // 7
  int (*showAll)(void* host);                                               // 8
  int (*sort)(void* host, const char* field, int32_t direction);            // 9
  int (*goToLayout)(void* host, const char* layout);                        // 10
  int (*showMessage)(void* host, const char* title, const char* message);   // 11
  int (*confirm)(void* host, const char* title, const char* message);       // 12
  int (*runScript)(void* host, const char* name);                           // 13
  int (*exportFoundSet)(void* host, const char* format, const char* path);  // 14
  // 15: progress, as in the editor table (DB Builder leaves it empty).
  int (*progress)(DBBCallbackTable* table, JsHostContext* context, uint64_t sincePreviousMs);
  const char* (*globalsGet)(void* host, const char* name);                                    // 16
  int (*globalsSet)(void* host, const char* name, const char* value, const char* typeName);  // 17
  int (*globalsHas)(void* host, const char* name);                                            // 18
  const char* (*recordGet)(void* host, const char* field);                                    // 19
  int (*recordSet)(void* host, const char* field, const char* value, const char* typeName);  // 20
  int (*recordIsDirty)(void* host);                                                           // 21
  int (*recordCommit)(void* host);                                                            // 22
  int (*recordRevert)(void* host);                                                            // 23
  int64_t (*recordGetId)(void* host);                                                         // 24
  const char* (*formGetName)(void* host);                                                     // 25
  int (*formRefresh)(void* host);                                                             // 26
  int (*formSetFocus)(void* host, const char* field);                                         // 27
  int (*formClose)(void* host);                                                               // 28
  int (*debugStep)(void* host, const char* location);                                         // 29
  // 30: the text of the run's last failed callback ("" after a success).
  const char* (*lastError)(void* host);
};

inline constexpr int kQvCallbackSlotCount = 38;
inline constexpr int kDbbCallbackSlotCount = 31;

// A large ASCII text answer that the bridge takes over instead of copying it: the host asks for a
// buffer of `length` bytes and a NUL, fills it with bytes below 0x80 and answers its address; the
// text member then makes it the characters of the script's string as they are. Engine thread
// only. A buffer never answered is freed by the next request; null when memory is short.
char* JsHostAsciiAnswerBuffer(size_t length);
// A text answer of the editor table that may hold NUL bytes (a line of a file that has them): the
// host names its address and length before answering it, and the text member takes that many
// bytes instead of stopping at the first NUL. The note serves the next text answer at that
// address only. Engine thread only.
void JsHostNoteAnswerLength(const char* text, size_t length);
