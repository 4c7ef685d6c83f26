#pragma once

#include <string>

namespace Vellum {

// The G-code file. Written to a temporary file beside the target and renamed over it only
// when complete, so a failed run never leaves half a file behind. A target that is not a
// regular file (a device, a pipe) is written directly: a rename would replace the device.
// Errors carry the system's own reason ("No space left on device").
class OutputFile
{
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    // Removes the temporary file of a run that did not commit.
    ~OutputFile();

    bool open(const std::string &path);
    bool write(const char *data, size_t size);
    bool write(const std::string &text) { return write(text.data(), text.size()); }
    // Everything on the disk and the file in its place.
    bool commit();

    // "cannot write <path>: <reason>" after a failure.
    const std::string &error() const { return m_error; }

private:
    bool flush();
    bool fail(int error);
    void discard();

    int m_fd = -1;
    bool m_direct = false;
    std::string m_path; // what the user named
    std::string m_target; // the file the rename replaces (symbolic links resolved)
    std::string m_temp;
    std::string m_buffer;
    std::string m_error;
};

} // namespace Vellum
