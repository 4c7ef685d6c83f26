#pragma once

#include <map>
#include <string>

namespace Vellum {

// The engine's command line: "-v", "-p", "-s key=value" pairs, "-o <gcode>", "-b <triangles>",
// one "#" per triangle block. Values stay raw bytes: start and end code carry CR LF and "=".
class EngineArguments
{
public:
    bool parse(int argc, char **argv, std::string *error);

    bool verbose = false;
    bool progress = false;
    std::map<std::string, std::string> settings;
    std::string outputPath;
    std::string trianglePath;
    int blockCount = 0;
};

} // namespace Vellum
