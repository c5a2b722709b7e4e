/* A small client of libparlune.so: compiles a script, runs it over a text,
 * prints every result with its position and tag, shows how a compile error
 * is reported, and gives back every buffer and engine it received.
 *
 * Build (from the repository root, after ./build.sh):
 *   cc -o match docs/examples/match.c -Lbuild -lparlune -Wl,-rpath,"$PWD/build"
 * Run: ./match [settings-file]
 * Without an argument the library uses the default settings file in the
 * user's home folder (and creates it when it is missing).
 */
#include <stdio.h>
#include <string.h>

#include "parlune.h"

enum { UTF8 = 2 };

/* Prints the thread's error message and gives its buffer back. */
static void printError(const char* what) {
    const char* message = NULL;
    int length = 0;
    getErrMsg(&message, &length);
    printf("%s: %.*s\n", what, length, message);
    deletePtr(message);
}

int main(int argc, char** argv) {
    const char* settings = argc > 1 ? argv[1] : "";
    libInit(settings, (int)strlen(settings), UTF8);

    const char* version = NULL;
    int versionLength = 0;
    getVersion(&version, &versionLength);
    printf("parlune %.*s\n", versionLength, version);
    deletePtr(version);

    /* Every word that begins with "a", each tagged "a-word". */
    const char* script = "match find(bow 'a'); ifMatch { tag 'a-word'; matchEnd find(eow); }; loop";
    const char* text = "Find the words apple, ape and award.";
    int id = newCodeObj(script, (int)strlen(script));
    if (id < 0) {
        printError("cannot compile");
        return 1;
    }
    if (!match(id, text, (int)strlen(text)))
        printf("no match\n");

    int count = getResultSize(id);
    printf("%d results\n", count);
    for (int i = 0; i < count; ++i) {
        int begin = 0, end = 0;
        const char* found = NULL;
        const char* tag = NULL;
        int foundLength = 0, tagLength = 0;
        getResultPos(id, i, &begin, &end);
        getResultStr(id, i, &found, &foundLength);
        getResultTag(id, i, &tag, &tagLength);
        printf("%d: [%d, %d] %.*s (%.*s)\n", i, begin, end, foundLength, found, tagLength, tag);
        deletePtr(found);
        deletePtr(tag);
    }

    /* The same results as one JSON document. */
    const char* json = NULL;
    int jsonLength = 0;
    if (getResultJSON(id, &json, &jsonLength)) {
        printf("JSON: %d bytes\n", jsonLength);
        deletePtr(json);
    }
    deleteObj(id);

    /* A script that does not compile gives -1; the reason is the thread's error. */
    const char* broken = "match find('apple'";
    if (newCodeObj(broken, (int)strlen(broken)) < 0)
        printError("cannot compile");
    clearErr();

    libFinalize();
    return 0;
}
