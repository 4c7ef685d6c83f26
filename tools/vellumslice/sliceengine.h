#pragma once

#include "console.h"
#include "enginearguments.h"

namespace Vellum {

// One run of the engine: read and check the input, slice all layers in parallel, plan them,
// and write the G-code in layer order to a temporary file that replaces the output file only
// when everything succeeded.
class SliceEngine
{
public:
    enum ExitCode { Success = 0, Failed = 1, BadInput = 2 };

    SliceEngine(const EngineArguments &arguments, Console &console);

    ExitCode run();

private:
    ExitCode fail(ExitCode code, const std::string &reason);

    const EngineArguments &m_args;
    Console &m_console;
};

} // namespace Vellum
