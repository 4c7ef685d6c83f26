// Vellumslice: slices the triangle file the application writes into G-code.
// Never reads standard input: the application leaves that pipe open.

#include "console.h"
#include "enginearguments.h"
#include "sliceengine.h"

int main(int argc, char **argv)
{
    Vellum::EngineArguments arguments;
    std::string error;
    if (!arguments.parse(argc, argv, &error)) {
        Vellum::Console(false, false).line("ERROR: " + error);
        return Vellum::SliceEngine::BadInput;
    }
    Vellum::Console console(arguments.verbose, arguments.progress);
    Vellum::SliceEngine engine(arguments, console);
    return engine.run();
}
