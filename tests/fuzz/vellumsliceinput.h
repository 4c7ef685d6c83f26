#pragma once

// Input layout of the two Vellumslice harnesses: "key=value" lines (each
// becomes a "-s" argument; a line without "=" after one continues its value,
// as start and end code do), then a NUL byte, then the triangle file. The
// first byte says how many "#" block markers the command line carries.

#include "enginearguments.h"
#include "fuzzcommon.h"

#include <cstring>
#include <string>
#include <vector>

namespace Fuzz {

struct EngineInput
{
    std::vector<std::string> args;
    std::vector<char *> argv;
    QByteArray triangles;

    EngineInput(const uint8_t *data, size_t size, const std::string &trianglePath,
                const std::string &outputPath)
    {
        args.push_back("Vellumslice");
        if (size == 0)
            return;
        const int blocks = data[0] % 4;
        const char *b = reinterpret_cast<const char *>(data + 1);
        const char *e = b + size - 1;
        const char *nul = static_cast<const char *>(std::memchr(b, 0, size_t(e - b)));
        const std::string text(b, nul ? nul : e);
        if (nul)
            triangles = QByteArray(nul + 1, int(e - nul - 1));
        size_t at = 0;
        bool setting = false;
        while (at < text.size()) {
            size_t nl = text.find('\n', at);
            if (nl == std::string::npos)
                nl = text.size();
            const std::string line = text.substr(at, nl - at);
            if (setting && line.find('=') == std::string::npos) {
                // Start and end code run over several lines.
                args.back() += '\n' + line;
            } else if (!line.empty()) {
                args.push_back("-s");
                args.push_back(line);
                setting = line.find('=') != std::string::npos;
            }
            at = nl + 1;
        }
        args.push_back("-o");
        args.push_back(outputPath);
        args.push_back("-b");
        args.push_back(trianglePath);
        for (int i = 0; i < blocks; ++i)
            args.push_back("#");
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
    }

    int argc() const { return int(argv.size()) - 1; }
};

} // namespace Fuzz
