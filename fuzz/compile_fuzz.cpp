// Fuzz target: compiles arbitrary bytes as a script. The compiler reads text
// that users and library clients hand in, so no input may crash it, hang it,
// read outside the script or leave the engine in a state that breaks the
// compiler's promises: a compiled program ends with its "null" statement, a
// failed compilation leaves no program and an error message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/startup.h"

namespace {

void broken(const char* what) {
    std::fprintf(stderr, "compile_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Parlune::initBase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Parlune;
    // The script lives in a buffer of its exact size: a read past its end is
    // a read past the allocation.
    const std::string script(reinterpret_cast<const char*>(data), size);
    const std::string settingsBefore = getConfig().toJSON({"all"});
    {
        LxParlune engine;
        LxCompile compiler(script, engine);
        const bool ok = compiler.run();
        if (ok) {
            if (engine.code.empty() || engine.code.back().id != 15) broken("program without its closing statement");
            if (!getErrorMsg().empty()) broken("success with an error message");
            for (const LxOperator& statement : engine.code) {
                if (statement.id > 15 || statement.condition > 5) broken("statement or condition code out of range");
                if (statement.operand.kind > 6) broken("operand kind out of range");
            }
            (void)printCode(engine.code);
        } else {
            if (!engine.code.empty()) broken("failed compilation left a program");
            if (getErrorMsg().empty()) broken("failure without an error message");
        }
    }
    // Inline settings are in force only while compiling.
    if (getConfig().toJSON({"all"}) != settingsBefore) broken("inline settings outlived the compilation");
    // Definitions made by one input must not change how the next one
    // compiles.
    templates.reset();
    clearError();
    return 0;
}
