/*
 * Reads the command line from left to right into the object's fields, then checks that both file
 * paths were given. The first problem ends the parse with a message in *error, and fields filled
 * before it keep their values. A repeated -o or -b replaces the earlier path, while each "#" adds
 * to a count.
 */
#include "enginearguments.h"

#include <cstring>

namespace Vellum {

bool EngineArguments::parse(int argc, char **argv, std::string *error)
{
    if (argc < 2) {
        *error = "no arguments (usage: Vellumslice [-v] [-p] [-s key=value]... -o <gcode file> "
                 "-b <triangle file> [#]...)";
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option. It is taken
        // as it stands: "-o -v" makes "-v" the output path.
        auto next = [&](const char *what) -> const char * {
            if (i + 1 >= argc) {
                *error = std::string("option ") + arg + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(arg, "-v") == 0) {
            verbose = true;
        } else if (std::strcmp(arg, "-p") == 0) {
            progress = true;
        } else if (std::strcmp(arg, "#") == 0) {
            ++blockCount;
        } else if (std::strcmp(arg, "-s") == 0) {
            const char *pair = next("a key=value setting");
            if (!pair)
                return false;
            // Split at the first "=" only: start and end code contain "=" themselves.
            const char *eq = std::strchr(pair, '=');
            // An empty key such as "=5" is refused, but "key=" passes with an empty value.
            if (!eq || eq == pair) {
                *error = std::string("setting \"") + pair + "\" is not key=value";
                return false;
            }
            // "a=b=c" gives key "a" and value "b=c".
            settings[std::string(pair, size_t(eq - pair))] = std::string(eq + 1);
        } else if (std::strcmp(arg, "-o") == 0) {
            const char *path = next("an output file");
            if (!path)
                return false;
            outputPath = path;
        } else if (std::strcmp(arg, "-b") == 0) {
            const char *path = next("a triangle file");
            if (!path)
                return false;
            trianglePath = path;
        } else {
            *error = std::string("unknown argument \"") + arg + "\"";
            return false;
        }
    }
    // Also catches an empty string passed after -o.
    if (outputPath.empty()) {
        *error = "no output file given (-o)";
        return false;
    }
    if (trianglePath.empty()) {
        *error = "no triangle file given (-b)";
        return false;
    }
    return true;
}

} // namespace Vellum
