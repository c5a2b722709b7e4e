/* A plain C client of libparlune.so that defines globals of its own under
   the plain names the library uses for its data (the program's globals and
   the interface's state). The library must keep to its own: the client's
   globals stay as the client set them, and a full match, on the main thread
   and on a second one, gives the right results.
   Usage: c_client scratch-folder. Exit status 0 when every check holds. */
#include <pthread.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

/* The library's functions, declared as a C program declares them. */
void libInit(const char* path, int length, int encoding);
void getErrMsg(const char** out, int* outLength);
int newCodeObj(const char* script, int length);
bool match(int id, const char* text, int length);
int getResultSize(int id);
bool getResultPos(int id, int index, int* begin, int* end);
bool getResultStr(int id, int index, const char** out, int* outLength);
void deletePtr(const char* buffer);
void deleteObj(int id);

/* The client's globals, named as the library's. Types and sizes differ on
   purpose: any use by the library of one of these would misread it. */
int examples[2];
int iMemory;
long clientTable[8];
char objects[3];
short curId;
double prgOptions;
char obj;
long startIndex, noItems, parluneRun;
int exitStatus, patternDist, matchType, oprType, resultFormat;
char dirRecursive, runArgument, runExample, runMain, runReplace, runSingle, runSplit, runUnitTest, showUsage;
char debugCompile, debugRun, measureTime, showCode, showSource, showText, verboseResult;

/* Every byte of every client global, filled with a pattern and checked. */
struct Area {
    const char* name;
    void* place;
    size_t size;
};
#define AREA(x) \
    { #x, &(x), sizeof(x) }
static struct Area areas[] = {
    AREA(examples),      AREA(iMemory),    AREA(clientTable),  AREA(objects),      AREA(curId),       AREA(prgOptions),
    AREA(obj),           AREA(startIndex), AREA(noItems),      AREA(parluneRun),   AREA(exitStatus),  AREA(patternDist),
    AREA(matchType),     AREA(oprType),    AREA(resultFormat), AREA(dirRecursive), AREA(runArgument), AREA(runExample),
    AREA(runMain),       AREA(runReplace), AREA(runSingle),    AREA(runSplit),     AREA(runUnitTest), AREA(showUsage),
    AREA(debugCompile),  AREA(debugRun),   AREA(measureTime),  AREA(showCode),     AREA(showSource),  AREA(showText),
    AREA(verboseResult),
};
#define AREAS (sizeof areas / sizeof areas[0])

static int failures = 0;

static void fail(const char* what) {
    fprintf(stderr, "FAIL: %s\n", what);
    ++failures;
}

static void fill(void) {
    for (size_t a = 0; a < AREAS; ++a) memset(areas[a].place, 0x5A + (int)a, areas[a].size);
}

static void checkFilled(const char* when) {
    for (size_t a = 0; a < AREAS; ++a) {
        const unsigned char* bytes = areas[a].place;
        for (size_t i = 0; i < areas[a].size; ++i) {
            if (bytes[i] != (unsigned char)(0x5A + a)) {
                fprintf(stderr, "FAIL: %s: the client's %s was changed\n", when, areas[a].name);
                ++failures;
                break;
            }
        }
    }
}

/* The words beginning with "a", with their byte positions. */
static const char* const SCRIPT = "match find(bow 'a'); ifMatch matchEnd find(eow); loop;";
static const char* const TEXT = "Find the words apple, ape and award.";
static const struct {
    const char* word;
    int begin;
    int end;
} WANT[] = {{"apple", 15, 19}, {"ape", 22, 24}, {"and", 26, 28}, {"award", 30, 34}};
#define WANTED ((int)(sizeof WANT / sizeof WANT[0]))

static void fullMatch(const char* when, int wantId) {
    const int id = newCodeObj(SCRIPT, (int)strlen(SCRIPT));
    if (id != wantId) {
        const char* message = NULL;
        int length = 0;
        getErrMsg(&message, &length);
        fprintf(stderr, "FAIL: %s: engine id %d, expected %d (%.*s)\n", when, id, wantId, length,
                message ? message : "");
        ++failures;
        if (message) deletePtr(message);
        return;
    }
    if (!match(id, TEXT, (int)strlen(TEXT))) fail("match found nothing");
    if (getResultSize(id) != WANTED) fail("wrong number of results");
    for (int i = 0; i < WANTED && i < getResultSize(id); ++i) {
        int begin = -1, end = -1;
        const char* word = NULL;
        int length = 0;
        if (!getResultPos(id, i, &begin, &end) || begin != WANT[i].begin || end != WANT[i].end)
            fail("wrong result position");
        if (!getResultStr(id, i, &word, &length) || length != (int)strlen(WANT[i].word) ||
            memcmp(word, WANT[i].word, (size_t)length) != 0)
            fail("wrong result text");
        if (word) deletePtr(word);
    }
    deleteObj(id);
    checkFilled(when);
}

static const char* settings;

static void* secondThread(void* unused) {
    (void)unused;
    libInit(settings, (int)strlen(settings), 2);
    /* Engine ids are per thread: the first engine of this thread is 1 too. */
    fullMatch("second thread", 1);
    fullMatch("second thread, again", 1);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: c_client scratch-folder\n");
        return 2;
    }
    static char path[4096];
    snprintf(path, sizeof path, "%s/parlune.cnf", argv[1]);
    settings = path;
    fill();
    libInit(settings, (int)strlen(settings), 2);
    checkFilled("start-up");
    fullMatch("main thread", 1);
    pthread_t thread;
    if (pthread_create(&thread, NULL, secondThread, NULL) != 0 || pthread_join(thread, NULL) != 0)
        fail("second thread");
    fullMatch("main thread after the second", 1);
    if (failures == 0) printf("C client: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
