/* duckdb_direct --lib <libduckdb.so> --sql <file> [--runs N]
 *
 * The analytical engine on its own, for comparison with the program's SQL road: each statement
 * of the file (statements end with ";" at the end of a line) runs in a fresh ":memory:" database,
 * every row of its result is fetched chunk by chunk, best of N runs (default 3). Prints one line
 * per statement: "statement <i>: best <ms> ms, <rows> rows". Exit 0 when every statement ran. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Times SQL statements against a DuckDB library loaded at run time, so the program needs neither
   its header nor a link to it. bind_all must succeed first, because it fills the static function
   pointers through which run_once makes its library calls. main then cuts the file's text in place
   and hands each statement to run_once several times, keeping the smallest time. A failing
   statement doesn't stop the later ones; it only turns the exit code to 1, while bad arguments, a
   failed load or an unreadable file give 2. */
typedef uint64_t idx_t;
typedef enum { DuckDBSuccess = 0, DuckDBError = 1 } duckdb_state;
/* One opaque pointer type stands for databases, connections and chunks alike, so the compiler
   can't catch one passed in place of another. */
typedef struct { void* p; } * duckdb_handle;
/* db_fetch_chunk takes this struct by value, so its size and field order must match the library's
   own result struct. */
typedef struct {
  idx_t cc, rc, rch;
  void* cols;
  char* err;
  void* internal;
} duckdb_result;

typedef duckdb_state (*open_fn)(const char*, duckdb_handle*);
typedef void (*close_fn)(duckdb_handle*);
typedef duckdb_state (*connect_fn)(duckdb_handle, duckdb_handle*);
typedef duckdb_state (*query_fn)(duckdb_handle, const char*, duckdb_result*);
typedef void (*destroy_result_fn)(duckdb_result*);
typedef const char* (*result_error_fn)(duckdb_result*);
typedef duckdb_handle (*fetch_chunk_fn)(duckdb_result);
typedef idx_t (*chunk_size_fn)(duckdb_handle);
typedef void (*destroy_chunk_fn)(duckdb_handle*);

static open_fn db_open;
static close_fn db_close, db_disconnect;
static connect_fn db_connect;
static query_fn db_query;
static destroy_result_fn db_destroy_result;
static result_error_fn db_result_error;
static fetch_chunk_fn db_fetch_chunk;
static chunk_size_fn db_chunk_size;
static destroy_chunk_fn db_destroy_chunk;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int bind_all(const char* lib) {
  /* The library is never unloaded: the pointers taken from it are used until the program exits. */
  void* h = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    fprintf(stderr, "cannot load %s: %s\n", lib, dlerror());
    return 0;
  }
  db_open = (open_fn)dlsym(h, "duckdb_open");
  db_close = (close_fn)dlsym(h, "duckdb_close");
  db_disconnect = (close_fn)dlsym(h, "duckdb_disconnect");
  db_connect = (connect_fn)dlsym(h, "duckdb_connect");
  db_query = (query_fn)dlsym(h, "duckdb_query");
  db_destroy_result = (destroy_result_fn)dlsym(h, "duckdb_destroy_result");
  db_result_error = (result_error_fn)dlsym(h, "duckdb_result_error");
  db_fetch_chunk = (fetch_chunk_fn)dlsym(h, "duckdb_fetch_chunk");
  db_chunk_size = (chunk_size_fn)dlsym(h, "duckdb_data_chunk_get_size");
  db_destroy_chunk = (destroy_chunk_fn)dlsym(h, "duckdb_destroy_data_chunk");
  return db_open && db_close && db_disconnect && db_connect && db_query && db_destroy_result && db_result_error &&
         db_fetch_chunk && db_chunk_size && db_destroy_chunk;
}

/* One run of one statement; the time in ms, or -1 with the message printed. */
static double run_once(const char* sql, idx_t* rows) {
  duckdb_handle db = NULL, con = NULL;
  duckdb_result result;
  double start = now_ms(), took = -1;
  /* db_destroy_result below runs even when the open failed and no query filled the result, so it
     must start zeroed. */
  memset(&result, 0, sizeof result);
  if (db_open(":memory:", &db) != DuckDBSuccess || db_connect(db, &con) != DuckDBSuccess) {
    fprintf(stderr, "cannot open an in-memory database\n");
  } else if (db_query(con, sql, &result) != DuckDBSuccess) {
    /* The message is read before the result is destroyed, since it belongs to the result. */
    fprintf(stderr, "%s\n", db_result_error(&result));
  } else {
    duckdb_handle chunk;
    *rows = 0;
    while ((chunk = db_fetch_chunk(result)) != NULL) {
      *rows += db_chunk_size(chunk);
      db_destroy_chunk(&chunk);
    }
    /* Covers open, connect, query and fetching, but not the teardown below. */
    took = now_ms() - start;
  }
  db_destroy_result(&result);
  if (con) db_disconnect(&con);
  if (db) db_close(&db);
  return took;
}

static char* read_file(const char* path) {
  FILE* f = fopen(path, "rb");
  long n;
  char* text;
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  n = ftell(f);
  fseek(f, 0, SEEK_SET);
  /* One byte more than the file, for the terminating zero that the string searches in main rely
     on. The caller frees the buffer. */
  text = malloc((size_t)n + 1);
  if (text && fread(text, 1, (size_t)n, f) != (size_t)n) {
    free(text);
    text = NULL;
  }
  if (text) text[n] = 0;
  fclose(f);
  return text;
}

int main(int argc, char** argv) {
  const char *lib = NULL, *sqlPath = NULL;
  int runs = 3, i, index = 0, failed = 0;
  char *text, *at;
  /* Options are read in pairs; a last option without a value is ignored. */
  for (i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--lib")) lib = argv[i + 1];
    else if (!strcmp(argv[i], "--sql")) sqlPath = argv[i + 1];
    else if (!strcmp(argv[i], "--runs")) runs = atoi(argv[i + 1]);
  }
  if (!lib || !sqlPath || runs < 1) {
    fprintf(stderr, "usage: duckdb_direct --lib <libduckdb.so> --sql <file> [--runs N]\n");
    return 2;
  }
  if (!bind_all(lib)) return 2;
  text = read_file(sqlPath);
  if (!text) {
    fprintf(stderr, "cannot read %s\n", sqlPath);
    return 2;
  }
  for (at = text; *at;) {
    /* With "SELECT 1;\nSELECT 2;\n" the first match is at offset 8, which becomes the terminator,
       and the next search starts at 10. A last statement without the ending newline gives NULL
       here and runs to the end of the text. */
    char* end = strstr(at, ";\n");
    double best = -1;
    idx_t rows = 0;
    int r;
    if (end) *end = 0;
    while (*at == '\n' || *at == ' ') ++at;
    /* Blank pieces are skipped without using up a statement number. */
    if (*at) {
      for (r = 0; r < runs; ++r) {
        double took = run_once(at, &rows);
        if (took < 0) break;
        if (best < 0 || took < best) best = took;
      }
      if (best < 0) failed = 1;
      /* A statement whose first run fails still gets its number, with -1 ms and 0 rows. */
      printf("statement %d: best %.0f ms, %llu rows\n", ++index, best, (unsigned long long)rows);
    }
    if (!end) break;
    at = end + 2;
  }
  free(text);
  return failed;
}
